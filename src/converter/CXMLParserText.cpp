// Text clean-up: HTML descriptions to plain text (collecting their links),
// tag stripping, character references that the XML parser would refuse, and
// the conversion from UTF-8 to the handheld's single-byte character set.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "CUtil.h"
#include "CXMLParser.h"

namespace {

struct CharMapEntry {
  unsigned long code;
  const char* replacement;
};

// Code points above 255 that the handheld's character set (Windows-1252) holds.
const CharMapEntry aCharMap[] = {
    {0x0152, "\x8c"}, {0x0153, "\x9c"}, {0x0160, "\x8a"}, {0x0161, "\x9a"}, {0x0178, "\x9f"},
    {0x0192, "\x83"}, {0x02C6, "\x88"}, {0x02DC, "\x98"}, {0x2013, "\x96"}, {0x2014, "\x97"},
    {0x2018, "\x91"}, {0x2019, "\x92"}, {0x201A, "\x82"}, {0x201E, "\x84"}, {0x201C, "\x93"},
    {0x201D, "\x94"}, {0x2020, "\x86"}, {0x2021, "\x87"}, {0x2022, "\x95"}, {0x2026, "..."},
    {0x2030, "\x89"}, {0x2039, "\x8b"}, {0x203A, "\x9b"}, {0x20AC, "\x80"}, {0x2122, "\x99"},
    {0, nullptr},
};

// HTML's named entities for U+00A0 to U+00FF, in code point order.
const char* const kLatin1Entities[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",
    "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",
    "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot",
    "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest",
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
    "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
    "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

// Further named entities whose characters the handheld's character set holds.
const struct {
  const char* name;
  unsigned long code;
} kOtherEntities[] = {
    {"apos", 0x27},     {"OElig", 0x152},   {"oelig", 0x153},   {"Scaron", 0x160},
    {"scaron", 0x161},  {"Yuml", 0x178},    {"fnof", 0x192},    {"circ", 0x2C6},
    {"tilde", 0x2DC},   {"ndash", 0x2013},  {"mdash", 0x2014},  {"lsquo", 0x2018},
    {"rsquo", 0x2019},  {"sbquo", 0x201A},  {"ldquo", 0x201C},  {"rdquo", 0x201D},
    {"bdquo", 0x201E},  {"dagger", 0x2020}, {"Dagger", 0x2021}, {"bull", 0x2022},
    {"hellip", 0x2026}, {"permil", 0x2030}, {"lsaquo", 0x2039}, {"rsaquo", 0x203A},
    {"euro", 0x20AC},   {"trade", 0x2122},
};

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiAlnum(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads digits of the given base as strtoul does, saturating instead of
// overflowing. `any` tells whether there was a digit; `stop` where reading ended.
unsigned long ReadNumber(const char* p, const char* end, int base, bool& any,
                         const char** stop = nullptr) {
  unsigned long v = 0;
  any = false;
  for (; p < end; ++p) {
    int d = base == 16 ? HexValue(*p) : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
    if (d < 0) break;
    any = true;
    v = v > 0x7fffffffUL ? v : v * unsigned(base) + unsigned(d);
  }
  if (stop) *stop = p;
  return v;
}

// The code point an HTML entity name (without "&" and ";") stands for, or 0.
unsigned long EntityCodePoint(const std::string& name) {
  if (name.size() > 1 && name[0] == '#') {
    bool hex = name[1] == 'x' || name[1] == 'X';
    const char* end = name.c_str() + name.size();
    const char* stop = nullptr;
    bool any = false;
    unsigned long v = ReadNumber(name.c_str() + (hex ? 2 : 1), end, hex ? 16 : 10, any, &stop);
    return any && stop == end ? v : 0;
  }
  for (int i = 0; i < 96; ++i)
    if (name == kLatin1Entities[i]) return 0xA0UL + unsigned(i);
  for (const auto& e : kOtherEntities)
    if (name == e.name) return e.code;
  return 0;
}

// The value of "&amp;" and the like in a link taken from an HTML attribute.
void DecodeAttributeEntities(std::string& value) {
  if (value.find('&') == std::string::npos) return;
  static const struct {
    const char* entity;
    char c;
  } kBasic[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''},
                {"&apos;", '\''}};
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size();) {
    bool replaced = false;
    if (value[i] == '&') {
      for (const auto& b : kBasic) {
        size_t n = std::strlen(b.entity);
        if (value.compare(i, n, b.entity) == 0) {
          out += b.c;
          i += n;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += value[i++];
  }
  value.swap(out);
}

// The index of the first byte at or after i that is not ASCII, or n.
size_t SkipAscii(const char* p, size_t i, size_t n) {
  while (i + 8 <= n) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    if (word & 0x8080808080808080ULL) break;
    i += 8;
  }
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

const char* Replacement(unsigned long value) {
  for (const CharMapEntry* e = aCharMap; e->code; ++e)
    if (e->code == value) return e->replacement;
  return nullptr;
}

// Writes the single-byte form of a code point at p[w]; returns the new w.
size_t PutCodePoint(char* p, size_t w, unsigned long value) {
  if (value <= 255) {
    p[w++] = char(value);
  } else if (const char* r = Replacement(value)) {
    while (*r) p[w++] = *r++;
  }
  return w;
}

}  // namespace

void CXMLParser::AppendCodePoint(std::string& out, unsigned long value) {
  if (value <= 255)
    out += char(value);
  else if (const char* r = Replacement(value))
    out += r;
}

int CXMLParser::IsWhitespace(const std::string& text) {
  for (char c : text)
    if (!CUtil::IsSpace(c)) return 0;
  return 1;
}

void CXMLParser::DecodeUTF8(std::string& text) {
  // Converted in place: no sequence gives more bytes than it is made of.
  char* p = text.data();
  const size_t n = text.size();
  size_t i = SkipAscii(p, 0, n);
  if (i == n) return;
  size_t w = i;
  long long value = 0;
  int pending = 0;
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(p[i++]);
    if (pending) {
      value = value * 64 + b - 128;
      if (--pending) continue;
      if (value >= 0) w = PutCodePoint(p, w, static_cast<unsigned long>(value));
    } else if (b < 0x80) {
      p[w++] = char(b);
      size_t run = SkipAscii(p, i, n);
      if (run > i) {
        std::memmove(p + w, p + i, run - i);
        w += run - i;
        i = run;
      }
    } else if (b < 0xC0) {
      // a continuation byte where a character should begin: dropped
    } else if (b < 0xE0) {
      value = b - 0xC0, pending = 1;
    } else if (b < 0xF0) {
      value = b - 0xE0, pending = 2;
    } else if (b < 0xF8) {
      value = b - 0xF0, pending = 3;
    } else if (b < 0xFC) {
      value = b - 0xF8, pending = 4;
    } else {
      value = b - 0xFC, pending = 5;
    }
  }
  text.resize(w);
}

int CXMLParser::CheckCharVal(const char* ref, size_t len) {
  const char* end = ref + len;
  bool any = false;
  unsigned long v =
      (len > 0 && ref[0] == 'x') ? ReadNumber(ref + 1, end, 16, any) : ReadNumber(ref, end, 10, any);
  return v >= 32 || v == 9 || v == 10 || v == 13;
}

size_t CXMLParser::CleanCharRefs(char* buf, size_t len, std::string& held) {
  const size_t kMaxRefBody = 32;  // "x" and digits, with room for leading zeros
  size_t r = 0, w = 0;
  auto keep = [&](size_t upto) {  // copies buf[r, upto) to the write position
    if (w != r) std::memmove(buf + w, buf + r, upto - r);
    w += upto - r;
    r = upto;
  };
  while (r < len) {
    const char* amp = static_cast<const char*>(std::memchr(buf + r, '&', len - r));
    if (!amp) {
      keep(len);
      break;
    }
    size_t a = size_t(amp - buf);
    keep(a);
    if (a + 1 == len) {  // "&" at the end may start a reference
      held.assign(buf + a, 1);
      r = len;
      break;
    }
    if (buf[a + 1] != '#') {
      keep(a + 1);
      continue;
    }
    size_t body = a + 2, e = body;
    while (e < len && e - body <= kMaxRefBody && IsAsciiAlnum(buf[e])) ++e;
    if (e == len && e - body <= kMaxRefBody) {  // cut by the end of the chunk
      held.assign(buf + a, len - a);
      r = len;
      break;
    }
    if (buf[e] == ';' && e - body <= kMaxRefBody) {
      if (CheckCharVal(buf + body, e - body))
        keep(e + 1);
      else
        r = e + 1;  // a reference to a control character: removed
      continue;
    }
    keep(a + 1);  // not a character reference; the XML parser judges it
  }
  return w;
}

void CXMLParser::StripTags(std::string& text) {
  if (text.find('<') == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  bool inTag = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inTag) {
      if (c == '>') inTag = false;
      continue;
    }
    if (c != '<') {
      out += c;
      continue;
    }
    if (i + 1 == text.size()) break;  // a "<" at the very end is dropped
    char next = text[++i];
    if (next == '/' || IsAsciiLetter(next)) {
      inTag = true;
    } else {
      out += c;
      out += next;
    }
  }
  text.swap(out);
}

void CXMLParser::ExtractURL(const std::string& tagName, const std::string& tagText) {
  const char* attr = tagName == "img" ? "src=" : tagName == "a" ? "href=" : nullptr;
  if (!attr) return;
  std::string t = tagText;
  CUtil::StripWhitespace(t);
  size_t pos = CUtil::Lowercased(t).find(attr);
  if (pos == std::string::npos) return;
  std::string value = t.substr(pos + std::strlen(attr));
  CUtil::StripWhitespace(value);
  char delim = ' ';
  if (!value.empty() && (value[0] == '"' || value[0] == '\'')) {
    delim = value[0];
    value.erase(0, 1);
  }
  size_t cut = value.find(delim);
  if (cut != std::string::npos) value.erase(cut);
  CUtil::StripWhitespace(value);
  DecodeAttributeEntities(value);
  AddLinkToRecord(value);
}

namespace {

enum class Tag { Other, P, Br, Li, EndLi, List, EndList, Table, EndTable, EndRow, EndCell, Pre, EndPre, A, Img };

Tag ClassifyTag(const std::string& n) {
  switch (n.size()) {
    case 1:
      return n[0] == 'p' ? Tag::P : n[0] == 'a' ? Tag::A : Tag::Other;
    case 2:
      if (n == "br") return Tag::Br;
      if (n == "li") return Tag::Li;
      if (n == "ul" || n == "ol") return Tag::List;
      return Tag::Other;
    case 3:
      if (n == "/li") return Tag::EndLi;
      if (n == "/ul" || n == "/ol") return Tag::EndList;
      if (n == "/tr" || n == "/th" || n == "/td") return n[2] == 'r' ? Tag::EndRow : Tag::EndCell;
      if (n == "pre") return Tag::Pre;
      if (n == "img") return Tag::Img;
      return Tag::Other;
    case 4:
      return n == "/pre" ? Tag::EndPre : Tag::Other;
    case 5:
      return n == "table" ? Tag::Table : Tag::Other;
    case 6:
      return n == "/table" ? Tag::EndTable : Tag::Other;
    case 8:
      return n == "/caption" ? Tag::EndRow : Tag::Other;
    default:
      return Tag::Other;
  }
}

// Characters that end a run of plain text in HTMLToText.
struct SpecialChars {
  bool table[256] = {};
  SpecialChars() {
    for (unsigned char c : {'<', '&', ' ', '\t', '\r', '\n'}) table[c] = true;
  }
};
const SpecialChars kSpecial;

}  // namespace

// The output of HTMLToText: written by position into a buffer as long as the
// input, which the text never outgrows (every tag and entity is longer than
// what it turns into); the buffer still grows if it has to.
class TextOut {
 public:
  explicit TextOut(size_t size) : m_s(size, '\0') {}
  void Put(char c) {
    if (m_w == m_s.size()) m_s.resize(m_s.size() * 2 + 16);
    m_s[m_w++] = c;
  }
  void Put(const char* p, size_t n) {
    if (m_w + n > m_s.size()) m_s.resize(std::max(m_s.size() * 2, m_w + n));
    std::memcpy(&m_s[m_w], p, n);
    m_w += n;
  }
  void Put(const std::string& s) { Put(s.data(), s.size()); }
  bool Empty() const { return m_w == 0; }
  bool EndsWithLineEnd() const { return m_w > 0 && m_s[m_w - 1] == '\n'; }
  bool EndsWithBlankLine() const { return m_w > 1 && m_s[m_w - 1] == '\n' && m_s[m_w - 2] == '\n'; }
  std::string Take() {
    m_s.resize(m_w);
    return std::move(m_s);
  }

 private:
  std::string m_s;
  size_t m_w = 0;
};

void CXMLParser::HTMLToText(std::string& text) {
  TextOut out(text.size());
  std::string tagName, tagText, entity;
  bool inTag = false, inTagName = false, inEntity = false;
  bool lastWasSpace = true, inPre = false, inListItem = false;
  const char* p = text.data();
  const size_t n = text.size();

  for (size_t i = 0; i < n; ++i) {
    char c = p[i];
    if (inTag) {
      if (inTagName) {
        if (!CUtil::IsSpace(c) && c != '>') {
          tagName += c;
          continue;
        }
        inTagName = false;
        CUtil::LowercaseString(tagName);
      }
      if (c != '>') {
        // The rest of the tag matters only to the tags that carry a link.
        const char* gt = static_cast<const char*>(std::memchr(p + i, '>', n - i));
        size_t stop = gt ? size_t(gt - p) : n;
        if (tagName == "a" || tagName == "img")
          for (size_t j = i; j < stop; ++j) tagText += CUtil::IsSpace(p[j]) ? ' ' : p[j];
        i = stop - 1;
        continue;
      }
      inTag = false;
      bool open = !out.Empty() && !out.EndsWithBlankLine();
      switch (ClassifyTag(tagName)) {
        case Tag::P:
        case Tag::Table:
          if (open) out.Put("\n\n", 2);
          break;
        case Tag::Br:
        case Tag::List:
        case Tag::EndTable:
          if (open) out.Put('\n');
          break;
        case Tag::Li:
          if (open && inListItem) out.Put('\n');
          out.Put("* ", 2);
          inListItem = true;
          break;
        case Tag::EndLi:
        case Tag::EndList:
          inListItem = false;
          if (open) out.Put('\n');
          break;
        case Tag::EndRow:
          if (!out.EndsWithLineEnd()) out.Put('\n');
          break;
        case Tag::EndCell:
          if (!lastWasSpace) out.Put(' ');
          break;
        case Tag::Pre:
          inPre = true;
          break;
        case Tag::EndPre:
          inPre = false;
          break;
        case Tag::A:
        case Tag::Img:
          ExtractURL(tagName, tagText);
          break;
        case Tag::Other:
          break;
      }
      lastWasSpace = true;
      continue;
    }

    if (inEntity) {
      if (CUtil::IsSpace(c)) {  // no ";": the text stands as it was, the blank goes
        out.Put('&');
        out.Put(entity);
        inEntity = false;
      } else if (c == ';') {
        inEntity = false;
        std::string lower = CUtil::Lowercased(entity);
        if (lower == "nbsp") {
          out.Put(' ');
        } else if (lower == "gt") {
          out.Put('>');
        } else if (lower == "lt") {
          out.Put('<');
        } else if (lower == "quot") {
          out.Put('"');
        } else if (lower == "amp") {
          out.Put('&');
        } else if (unsigned long cp = EntityCodePoint(entity)) {
          if (cp == 9 || cp == 10 || cp == 13) {
            out.Put(' ');
          } else if (cp >= 32 && cp != 127) {  // never a control byte in a record
            std::string ch;
            AppendCodePoint(ch, cp);
            out.Put(ch);
          }
        }
      } else {
        entity += c;
      }
      continue;
    }

    if (c == '<') {
      tagName.clear();
      tagText.clear();
      inTag = inTagName = true;
    } else if (c == '&') {
      entity.clear();
      inEntity = true;
      lastWasSpace = false;
    } else {
      // Plain text up to the next tag or entity: words are copied whole, and
      // whitespace outside "pre" collapses to one blank.
      size_t j = i;
      while (j < n) {
        size_t k = j;
        while (k < n && !kSpecial.table[static_cast<unsigned char>(p[k])]) ++k;
        if (k > j) {
          out.Put(p + j, k - j);
          lastWasSpace = false;
          j = k;
        }
        if (j == n || p[j] == '<' || p[j] == '&') break;
        if (inPre) {
          out.Put(p[j]);
          lastWasSpace = false;
        } else if (!lastWasSpace) {
          out.Put(' ');
          lastWasSpace = true;
        }
        ++j;
      }
      i = j - 1;
    }
  }
  text = out.Take();
}

/*
 * Small string helpers: in-place trimming and ASCII lower-casing, a suffix test, and conversion of
 * text to UTF-8 for the terminal. TerminalText returns a string unchanged when IsValidUTF8 accepts
 * it. Otherwise it reads each byte as Windows-1252 through HandheldToUTF8, which encodes each
 * character with AppendUTF8.
 */
#include "CUtil.h"

#include <cstring>

void CUtil::StripWhitespace(std::string& s) {
  size_t begin = 0;
  while (begin < s.size() && IsSpace(s[begin])) ++begin;
  // The first scan can stop at the string's end. An all-whitespace string then leaves end equal to
  // begin equal to size, and only the second erase runs, emptying it. Example: "  ab\n" gives
  // begin 2, end 4 and "ab".
  size_t end = s.size();
  while (end > begin && IsSpace(s[end - 1])) --end;
  // The tail is erased first because erasing the head first would shift the characters and make
  // end stale.
  if (end != s.size()) s.erase(end);
  if (begin) s.erase(0, begin);
}

void CUtil::LowercaseString(std::string& s) {
  for (char& c : s) c = Lower(c);
}

bool CUtil::EndsWith(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

namespace {

// Windows-1252's characters at 0x80 to 0x9F; the five bytes it leaves
// undefined stand for the C1 code points of the same value.
const char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes one to three bytes. Each caller passes a value below 0x10000, which is all the three-byte
// branch can hold.
void AppendUTF8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string CUtil::HandheldToUTF8(const std::string& s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (char c : s) {
    unsigned char b = static_cast<unsigned char>(c);
    // Bytes 0xA0 to 0xFF are their own code points, so 0xE9 becomes C3 A9. Byte 0x80 goes through
    // the table to U+20AC and becomes E2 82 AC.
    if (b < 0x80)
      out += c;
    else if (b < 0xA0)
      AppendUTF8(out, kWindows1252High[b - 0x80]);
    else
      AppendUTF8(out, b);
  }
  return out;
}

bool CUtil::IsValidUTF8(const std::string& s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    int more;
    unsigned code;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, and leads above 0xF4 would pass
    // U+10FFFF, so these ranges leave them out.
    if (b >= 0xC2 && b <= 0xDF) {
      more = 1, code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2, code = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3, code = b & 0x07;
    } else {
      return false;
    }
    if (i + size_t(more) >= n) return false;  // cut off at the end
    for (int k = 1; k <= more; ++k) {
      unsigned char c = static_cast<unsigned char>(s[i + size_t(k)]);
      if ((c & 0xC0) != 0x80) return false;
      // Example: E2 82 AC gives ((0x2 << 6 | 0x02) << 6) | 0x2C = 0x20AC.
      code = code << 6 | (c & 0x3F);
    }
    // No overlong forms, no surrogates, nothing beyond U+10FFFF.
    if ((more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += size_t(more) + 1;
  }
  return true;
}

std::string CUtil::TerminalText(const std::string& s) {
  return IsValidUTF8(s) ? s : HandheldToUTF8(s);
}

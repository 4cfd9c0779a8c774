// Assembly of the Stowbook record from the field slots of a finished waypoint,
// and of each cache log while the logs are read.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "CUtil.h"
#include "CWPList.h"
#include "CXMLParser.h"

namespace {

constexpr size_t kMaxLogLength = 3072;   // one log; longer ones are cut to 3060 + marker
constexpr size_t kMaxLogsLength = 8192;  // all stored logs of a cache
constexpr size_t kMaxDateLength = 19;
const char kTruncated[] = "\n[truncated]";  // 12 characters
const char kLogTemplate[] = "Took: \nLeft: \nTB: ";

// Drops the time part of an ISO-style timestamp, meaning everything from the first 'T' on; a text
// without 'T' is left whole.
void CutAtT(std::string& s) {
  size_t t = s.find('T');
  if (t != std::string::npos) s.erase(t);
}

// One number of a date: sscanf's %d, with values far out of range refused.
bool ReadDateField(const char*& p, long& value) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(p, &end, 10);
  // end == p means no digit was read, and errno is cleared just before because strtol sets it only
  // on overflow; the bound keeps the later int conversions and tm fields from overflowing.
  if (end == p || errno == ERANGE || v > 1000000 || v < -1000000) return false;
  value = v;
  p = end;
  return true;
}

}  // namespace

void CXMLParser::ConvertCoords(const std::string& lat, const std::string& lon, std::string& target,
                               double& dLat, double& dLon) {
  // The text is cleared first, so an empty or refused pair leaves no stale coordinates; dLat and
  // dLon keep what the caller set, NAN in both callers here.
  target.clear();
  if (lat.empty() || lon.empty()) return;
  double la = std::atof(lat.c_str());
  double lo = std::atof(lon.c_str());
  // Values that are not coordinates give no text and leave the numbers unset.
  if (!std::isfinite(la) || !std::isfinite(lo) || std::fabs(la) > 90.0 || std::fabs(lo) > 180.0)
    return;
  dLat = la;
  dLon = lo;
  // Degrees and minutes come from absolute values and the sign goes into the hemisphere letter:
  // -33.5 and 151.25 give S, 33, 30.000, E, 151, 15.000. %06.3f pads minutes to two integer digits
  // (5.5 gives 05.500) and %03d pads longitude degrees (8 gives 008).
  double alat = std::fabs(la), alon = std::fabs(lo);
  int latDeg = int(alat), lonDeg = int(alon);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%c %d\xb0 %06.3f %c %03d\xb0 %06.3f", la < 0 ? 'S' : 'N', latDeg,
                (alat - latDeg) * 60.0, lo < 0 ? 'W' : 'E', lonDeg, (alon - lonDeg) * 60.0);
  target = buf;
}

void CXMLParser::EncodeRot13(std::string& text) {
  static const char kUpper[] = "NOPQRSTUVWXYZABCDEFGHIJKLM";
  static const char kLower[] = "nopqrstuvwxyzabcdefghijklm";
  bool protect = false;  // text inside [brackets] stays readable
  // Scans from the end so a ']' is met before its '[' and the letters between are left alone: "ab
  // [cd] ef" becomes "no [cd] rs". A '[' with no later ']' protects nothing, and a ']' with no
  // earlier '[' protects everything before it.
  for (size_t i = text.size(); i-- > 0;) {
    char& c = text[i];
    if (c == ']')
      protect = true;
    else if (c == '[')
      protect = false;
    else if (!protect && c >= 'A' && c <= 'Z')
      c = kUpper[c - 'A'];
    else if (!protect && c >= 'a' && c <= 'z')
      c = kLower[c - 'a'];
  }
}

// ROT13 is its own inverse, so the same call both encodes and decodes the slot.
void CXMLParser::EncodeHints(int slot) { EncodeRot13(sFields[slot]); }

void CXMLParser::StripQuotes(std::string& text) {
  size_t removed = 0;
  bool doubleQuote = false;
  while (removed < text.size() && (text[removed] == '"' || text[removed] == '\'')) {
    doubleQuote |= text[removed] == '"';
    ++removed;
  }
  // Without a leading quote nothing is removed, trailing quotes included.
  if (!removed) return;
  text.erase(0, removed);
  // After a leading double quote the first double quote left anywhere in the text goes too, then
  // trailing quotes of either kind are cut: "Name" becomes Name, and 'Joe's' becomes Joe's.
  if (doubleQuote) {
    size_t q = text.find('"');
    if (q != std::string::npos) text.erase(q, 1);
  }
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == '"' || text[end - 1] == '\'')) --end;
  text.erase(end);
}

void CXMLParser::ReformatDate(std::string& text) {
  long f[3] = {0, 0, 0};
  const char* p = text.c_str();
  // Reads up to three '-'-separated numbers as year, month and day; reading stops at the first
  // failed number or missing '-', and the fields not read stay 0.
  for (int i = 0; i < 3; ++i) {
    if (!ReadDateField(p, f[i])) break;
    if (i < 2) {
      if (*p != '-') break;
      ++p;
    }
  }
  // The other tm fields are zeroed, and %x prints the date in the current locale's form.
  struct tm tmv = {};
  tmv.tm_year = int(f[0] - 1900);
  tmv.tm_mon = int(f[1] - 1);
  tmv.tm_mday = int(f[2]);
  char buf[kMaxDateLength + 1];
  size_t n = std::strftime(buf, sizeof buf, "%x", &tmv);
  text.assign(buf, n);  // a date too long for the field is left empty
}

void CXMLParser::AddLinkToRecord(const std::string& link) {
  if (IsWhitespace(link)) return;
  // Only the first link starting with kCacheDetailsURL becomes the cache URL in slot 32; every
  // other link, a later details link included, goes to slot 33.
  if (sFields[32].empty() && link.compare(0, std::strlen(kCacheDetailsURL), kCacheDetailsURL) == 0) {
    sFields[32] = link;
    return;
  }
  // m_links refuses a link already added, so each is listed once, and each stored link ends in a
  // \x01 byte that separates it from the next.
  if (!m_links.insert(link).second) return;
  sFields[33] += link;
  sFields[33] += '\x01';
}

void CXMLParser::AppendOptionLines(std::string& notes) {
  // Each enabled option whose field is not blank adds a line "Label: value"; the block ends with a
  // blank line only if some line was written.
  bool any = false;
  auto line = [&](const char* label, const std::string& value) {
    notes += label;
    notes += value;
    notes += '\n';
    any = true;
  };
  if (bOwner && !IsWhitespace(sFields[19])) line("Owner: ", sFields[19]);
  if (bDate && !IsWhitespace(sFields[18])) {
    std::string date = sFields[18];
    CutAtT(date);
    ReformatDate(date);
    line("Date: ", date);
  }
  if (bLocation && (!IsWhitespace(sFields[20]) || !IsWhitespace(sFields[21]))) {
    std::string where;
    // State and country are joined with ", " when the state is not blank; with a blank state only
    // the country is shown.
    if (!IsWhitespace(sFields[20])) where = sFields[20] + ", ";
    where += sFields[21];
    line("Location: ", where);
  }
  if (bContainer && !IsWhitespace(sFields[22])) line("Container: ", sFields[22]);
  if (bShowBugs && !IsWhitespace(sFields[30])) line("Bugs: ", sFields[30]);
  if (bCacheStatus && !IsWhitespace(sFields[34])) line("Status: ", sFields[34]);
  if (any) notes += '\n';
}

void CXMLParser::FinishWaypointRecord() {
  // Hints in slot 4 lose their tags and outer whitespace and, unless -H set bDecodeHints, get
  // ROT13 with bracketed parts kept.
  StripTags(sFields[4]);
  CUtil::StripWhitespace(sFields[4]);
  if (!bDecodeHints) EncodeHints(4);

  double lat = NAN, lon = NAN;
  // Latitude and longitude text in slots 12 and 13 give the coordinate text of slot 2; lat and lon
  // stay NAN when either is missing or out of range.
  ConvertCoords(sFields[12], sFields[13], sFields[2], lat, lon);

  std::string& notes = sFields[3];
  notes.clear();
  std::string desc;
  const int kDesc[2][2] = {{14, 16}, {15, 17}};  // short, long: text slot, "html" slot
  for (int i = 0; i < 2; ++i) {
    std::string& text = sFields[kDesc[i][0]];
    if (IsWhitespace(text)) continue;
    // HTML is converted once and its flag set to "False" so the slot is not converted again; the
    // blank check repeats because markup alone can leave nothing.
    if (sFields[kDesc[i][1]] == "True") {
      HTMLToText(text);
      sFields[kDesc[i][1]] = "False";
    }
    if (IsWhitespace(text)) continue;
    CUtil::StripWhitespace(text);
    desc += text;
    // A blank line separates the short description from the long one; when only the short one
    // exists, the strip below removes that trailing pair.
    if (i == 0) desc += "\n\n";
  }
  // Option lines go before the description, so a cut below takes the description's end and keeps
  // them.
  AppendOptionLines(notes);
  CUtil::StripWhitespace(desc);
  notes += desc;

  int truncated = 0;
  if (notes.size() > size_t(nMaxDesc)) {
    // The cut leaves room for the 12-character marker so the notes end exactly at nMaxDesc: with
    // nMaxDesc 3090, 5000 characters keep 3078 and grow back to 3090.
    notes.resize(size_t(nMaxDesc) - (sizeof kTruncated - 1));
    notes += kTruncated;
    truncated = 1;
  }

  // A non-empty slot 10 replaces the name in slot 0 and a non-empty slot 11 replaces the type in
  // slot 5; the name is then unquoted with -s, stripped, and falls back to "Geocache" when nothing
  // remains.
  if (!sFields[10].empty()) sFields[0] = sFields[10];
  if (!sFields[11].empty()) sFields[5] = sFields[11];
  if (bStripQuotes) StripQuotes(sFields[0]);
  CUtil::StripWhitespace(sFields[0]);
  if (sFields[0].empty()) sFields[0] = "Geocache";
  // -t puts the empty log form in slot 6, replacing whatever it held.
  if (bLogTemplate) sFields[6] = kLogTemplate;

  CPreparedWP prepared;
  prepared.wp = std::make_unique<CWPData>();
  CWPData& wp = *prepared.wp;
  wp.sWP = sFields[1];
  wp.sTerrain = sFields[7];
  wp.sDifficulty = sFields[8];
  wp.sSymbol = sFields[31];
  wp.sContainer = sFields[22];
  wp.sType = sFields[5];
  wp.sState = sFields[20];
  wp.sCountry = sFields[21];
  wp.sOwner = sFields[19];
  wp.sCacheURL = sFields[32];
  wp.sLinks.swap(sFields[33]);
  wp.bHasBugs = bHasBugs;
  wp.bTruncated = truncated;
  wp.bActive = bActive;
  wp.dLat = lat;
  wp.dLon = lon;
  // Slots 0 to 9 are swapped into the prepared record, not copied, as the links were just above.
  for (int i = 0; i < 10; ++i) prepared.fields[i].swap(sFields[i]);
  wp.BuildRecord(prepared.fields);  // as it stands unless names become notes

  // With a pPrepared list the record waits there for a later CommitWaypointRecord; otherwise it is
  // committed at once.
  if (pPrepared)
    pPrepared->push_back(std::move(prepared));
  else
    CommitWaypointRecord(prepared);
}

void CXMLParser::CommitWaypointRecord(CPreparedWP& prepared) {
  std::string* f = prepared.fields;
  CWPData& wp = *prepared.wp;
  // bNoDesc is cleared by the first waypoint with notes and never set again here; bNonCache is
  // likewise set once any symbol other than geocache or geocache found appears, in any letter
  // case.
  if (!f[3].empty()) bNoDesc = 0;

  std::string sym = CUtil::Lowercased(wp.sSymbol);
  if (sym != "geocache" && sym != "geocache found") bNonCache = 1;
  // A non-cache waypoint with empty notes and a name over 64 characters sets bNameAsNotes for
  // good: it and every later record get the name as notes and the waypoint code as name, and are
  // built again.
  if (bNonCache && f[3].empty() && f[0].size() > 64) bNameAsNotes = 1;
  if (bNameAsNotes) {  // from here to the end of the file
    f[3] = f[0];
    f[0] = f[1];
    wp.BuildRecord(f);
  }
  wp.sName = f[0];
  // The record is moved into the list, so prepared.wp is empty afterwards.
  pWPList->AddWP(std::move(prepared.wp));
}

void CXMLParser::CompileCacheLog() {
  std::string coords;
  double lat = NAN, lon = NAN;
  // Slots 28 and 29 hold the log's coordinates; without them no coordinates line is written.
  ConvertCoords(sFields[28], sFields[29], coords, lat, lon);

  std::string date = sFields[23];
  CutAtT(date);
  ReformatDate(date);

  // The log is laid out as date, a \x02 byte, slot 25, slot 24 in parentheses, an optional
  // coordinates line, a blank line and then the text.
  std::string log;
  log.reserve(sFields[26].size() + 128);
  log += date;
  log += '\x02';
  log += sFields[25];
  log += " (";
  log += sFields[24];
  log += ")\n";
  if (!coords.empty()) {
    log += coords;
    log += '\n';
  }
  log += '\n';

  CUtil::StripWhitespace(sFields[26]);
  // Log text whose slot 27 flag is "True" gets ROT13 unless -H set bDecodeHints, with bracketed
  // parts left as they are.
  if (!bDecodeHints && sFields[27] == "True") EncodeHints(26);
  log += sFields[26];

  if (log.size() > kMaxLogLength) {
    log.resize(kMaxLogLength - (sizeof kTruncated - 1));
    log += kTruncated;
  }

  std::string& logs = sFields[9];
  // A log is stored only while the total stays within kMaxLogsLength and fewer than nMaxLogs are
  // held; a log that does not fit is dropped whole, and a zero or negative nMaxLogs stores none.
  if (logs.size() + log.size() <= kMaxLogsLength && nLogCount < nMaxLogs) {
    StripTags(log);
    CUtil::StripWhitespace(log);
    // Logs are separated by \x02 bytes, with none before the first.
    if (!logs.empty()) logs += '\x02';
    logs += log;
    ++nLogCount;
  }
}

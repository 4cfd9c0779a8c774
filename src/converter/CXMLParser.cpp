/*
 * Turns expat's element events into waypoint field slots. s_PathMap is folded once into kPathTree,
 * and m_nodes tracks the tree node of each open element, so each start or end costs one child
 * lookup. StartElement reads attributes and runs start actions; HandleCharData gathers text only
 * for nodes that want it. EndElement stores that text in its slot and runs end actions such as
 * finishing a waypoint. ParseFile picks a zip or plain reader, tries CParallelParse and can fall
 * back to ParseStream, and parse_xml_file merges the file's list into the main one.
 */
#include "CXMLParser.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "CUtil.h"
#include "CWPList.h"
#include "CParallelParse.h"
#include "CXMLReader.h"
#include "CZIPReader.h"
#include "Options.h"

const char* const kListingSiteName = "Geocaching.com";
const char* const kCacheDetailsURL = "http://www.geocaching.com/seek/cache_details.aspx";

namespace {

// Actions bound to a path. One row can combine several, as /gpx/wpt both starts a waypoint and
// reads its coordinates.
enum : int {
  kFlagCoords = 0x0001,        // start: "lat"/"lon" into slots 12, 13
  kFlagLocId = 0x0002,         // start: "id" into slot 1
  kFlagLongHtml = 0x0004,      // start: "html" into slot 17
  kFlagShortHtml = 0x0008,     // start: "html" into slot 16
  kFlagWaypoint = 0x0010,      // start: clear the waypoint; end: finish it
  kFlagLog = 0x0020,           // start: empty slots 23-29; end: compile the log
  kFlagLogEncoded = 0x0040,    // start: "encoded" into slot 27
  kFlagBug = 0x0080,           // end: append a travel bug name to slot 30
  kFlagLogCoords = 0x0100,     // start: "lat"/"lon" into slots 28, 29
  kFlagLocFile = 0x0200,       // start: the file is a LOC file
  kFlagCacheStatus = 0x0400,   // start: "available"/"archived" into the status
  kFlagTime = 0x0800,          // end: the text becomes the file's time stamp
  kFlagLinkHref = 0x1000,      // start: "href" is a link
  kFlagLinkText = 0x2000,      // end: the text is a link
  kFlagsUsingText = kFlagBug | kFlagTime | kFlagLinkText,
};

// slot is the index into sFields that receives the element's text, or -1 for none.
struct PathMapRow {
  const char* path;
  int slot;
  int flags;
};

// Paths hold local names: namespace prefixes are cut before an element joins the path.
const PathMapRow s_PathMap[] = {
    {"/gpx/metadata/time", -1, kFlagTime},
    {"/gpx/wpt/link", -1, kFlagLinkHref},
    {"/gpx/time", -1, kFlagTime},
    {"/gpx/wpt", -1, kFlagWaypoint | kFlagCoords},
    {"/gpx/wpt/name", 1, 0},
    {"/gpx/wpt/desc", 0, 0},
    {"/gpx/wpt/type", 5, 0},
    {"/gpx/wpt/time", 18, 0},
    {"/gpx/wpt/sym", 31, 0},
    {"/gpx/wpt/url", -1, kFlagLinkText},
    {"/gpx/wpt/cache", -1, kFlagCacheStatus},
    {"/gpx/wpt/cache/name", 10, 0},
    {"/gpx/wpt/cache/type", 11, 0},
    {"/gpx/wpt/cache/owner", 19, 0},
    {"/gpx/wpt/cache/container", 22, 0},
    {"/gpx/wpt/cache/state", 20, 0},
    {"/gpx/wpt/cache/country", 21, 0},
    {"/gpx/wpt/cache/difficulty", 8, 0},
    {"/gpx/wpt/cache/terrain", 7, 0},
    {"/gpx/wpt/cache/short_description", 14, kFlagShortHtml},
    {"/gpx/wpt/cache/long_description", 15, kFlagLongHtml},
    {"/gpx/wpt/cache/encoded_hints", 4, 0},
    {"/gpx/wpt/cache/logs/log", -1, kFlagLog},
    {"/gpx/wpt/cache/logs/log/date", 23, 0},
    {"/gpx/wpt/cache/logs/log/type", 24, 0},
    {"/gpx/wpt/cache/logs/log/finder", 25, 0},
    {"/gpx/wpt/cache/logs/log/text", 26, kFlagLogEncoded},
    {"/gpx/wpt/cache/logs/log/log_wpt", -1, kFlagLogCoords},
    {"/gpx/wpt/cache/travelbugs/travelbug/name", -1, kFlagBug},
    {"/loc/waypoint", -1, kFlagWaypoint | kFlagLocFile},
    {"/loc/waypoint/name", 0, kFlagLocId},
    {"/loc/waypoint/coord", -1, kFlagCoords},
    {"/loc/waypoint/type", 5, 0},
    {nullptr, -1, 0},
};

// s_PathMap as a tree of local names, so that each element event costs one
// short child lookup instead of a lookup of its whole path.
struct PathNode {
  std::string name;
  int row = -1;             // row of s_PathMap, -1 for an inner node only
  bool wantsText = false;   // the row stores or uses the element's text
  std::vector<int> children;
};

// Compares by length and memcmp because name need not end at len.
int FindChild(const std::vector<PathNode>& tree, int node, const char* name, size_t len) {
  for (int child : tree[node].children) {
    const std::string& n = tree[child].name;
    if (n.size() == len && std::memcmp(n.data(), name, len) == 0) return child;
  }
  return -1;
}

// Splits each path at its slashes and reuses nodes already made, so /gpx/wpt/name walks root, gpx,
// wpt, name. The row is set after the walk. This lets a node first made as an inner node (wpt, for
// /gpx/wpt/link) take its row from a later line.
std::vector<PathNode> BuildPathTree() {
  std::vector<PathNode> t(1);
  for (int row = 0; s_PathMap[row].path; ++row) {
    int node = 0;
    const char* p = s_PathMap[row].path;
    while (*p == '/') {
      const char* e = std::strchr(p + 1, '/');
      if (!e) e = p + std::strlen(p);
      int child = FindChild(t, node, p + 1, size_t(e - p - 1));
      if (child < 0) {
        t.push_back(PathNode{std::string(p + 1, e), -1, false, {}});
        child = int(t.size()) - 1;
        t[node].children.push_back(child);
      }
      node = child;
      p = e;
    }
    t[node].row = row;
    t[node].wantsText = s_PathMap[row].slot >= 0 || (s_PathMap[row].flags & kFlagsUsingText);
  }
  return t;
}

const std::vector<PathNode> kPathTree = BuildPathTree();  // node 0 is the document

// Example: groundspeak:cache gives cache; a name without a colon is returned whole.
const char* LocalName(const char* name) {
  const char* colon = std::strchr(name, ':');
  return colon ? colon + 1 : name;
}

bool EndsWithZip(const std::string& path) {
  if (path.size() < 4) return false;
  // The suffix is compared lower-cased, so .ZIP counts too.
  return CUtil::Lowercased(path.substr(path.size() - 4)) == ".zip";
}

constexpr size_t kReadChunk = 64 * 1024;

}  // namespace

// m_nodes starts with the root node 0, so the first element has a parent to look up.
CXMLParser::CXMLParser() { m_nodes.push_back(0); }

void CXMLParser::GetAttribute(const XML_Char** atts, const char* name, std::string& target) {
  target.clear();
  // expat passes attributes as name, value pairs ended by a null name. A missing attribute leaves
  // target empty.
  for (int i = 0; atts && atts[i]; i += 2) {
    if (std::strcmp(atts[i], name) == 0) {
      target = atts[i + 1];
      return;
    }
  }
}

void CXMLParser::StoreCacheStatus(std::string available, std::string archived) {
  CUtil::LowercaseString(available);
  CUtil::LowercaseString(archived);
  std::string& status = sFields[34];
  // archived takes precedence over available. Example: available="True" and archived="false" give
  // Active.
  if (archived == "true")
    status = "Archived";
  else if (available != "true")
    status = "Inactive";
  else
    status = "Active";
  // Only cleared here; ClearWaypoint sets bActive again at each waypoint start.
  if (status != "Active") bActive = 0;
}

void CXMLParser::ClearWaypoint() {
  for (std::string& s : sFields) s.clear();
  m_links.clear();
  nLogCount = 0;
  bHasBugs = 0;
  bActive = 1;
}

void XMLCALL CXMLParser::HandleElemStart(void* userData, const XML_Char* name,
                                         const XML_Char** atts) {
  static_cast<CXMLParser*>(userData)->StartElement(name, atts);
}

void XMLCALL CXMLParser::HandleElemEnd(void* userData, const XML_Char*) {
  static_cast<CXMLParser*>(userData)->EndElement();
}

void XMLCALL CXMLParser::HandleCharData(void* userData, const XML_Char* s, int len) {
  auto* self = static_cast<CXMLParser*>(userData);
  int node = self->m_nodes.back();
  // Text is kept only for an element whose end uses it: any other text would
  // be emptied by the next element event before anything reads it.
  if (node < 0 || !kPathTree[node].wantsText) return;
  std::string& text = self->sCharData;
  // expat may split one element's text over several calls, so the pieces are appended up to
  // kMaxTextSize and the rest is dropped.
  if (text.size() < kMaxTextSize) text.append(s, std::min(size_t(len), kMaxTextSize - text.size()));
}

void CXMLParser::StartElement(const XML_Char* name, const XML_Char** atts) {
  const std::vector<PathNode>& tree = kPathTree;
  const char* local = LocalName(name);
  // Text before a child element is not kept for any slot, so each start begins the text anew.
  sCharData.clear();
  int parent = m_nodes.back();
  // Once an element is off the table, every element inside it is too, so a known name below an
  // unknown parent is not matched.
  int node = parent >= 0 ? FindChild(tree, parent, local, std::strlen(local)) : -1;
  // The node is pushed even when it is -1, so that EndElement's pop stays paired with this start.
  m_nodes.push_back(node);
  if (node < 0 || tree[node].row < 0) return;

  int flags = s_PathMap[tree[node].row].flags;
  // The waypoint is cleared before the coordinates are read: /gpx/wpt carries both flags, and this
  // order keeps lat and lon.
  if (flags & kFlagWaypoint) ClearWaypoint();
  if (flags & kFlagLocId) {
    GetAttribute(atts, "id", sFields[1]);
    DecodeUTF8(sFields[1]);
  }
  if (flags & kFlagLongHtml) GetAttribute(atts, "html", sFields[17]);
  if (flags & kFlagShortHtml) GetAttribute(atts, "html", sFields[16]);
  if (flags & kFlagLinkHref) {
    std::string href;
    GetAttribute(atts, "href", href);
    DecodeUTF8(href);
    AddLinkToRecord(href);
  }
  if (flags & kFlagCoords) {
    GetAttribute(atts, "lat", sFields[12]);
    GetAttribute(atts, "lon", sFields[13]);
  }
  if (flags & kFlagLogCoords) {
    GetAttribute(atts, "lat", sFields[28]);
    GetAttribute(atts, "lon", sFields[29]);
  }
  // A new log empties the previous log's slots, 23 to 29, so fields missing from this log do not
  // carry over.
  if (flags & kFlagLog)
    for (int i = 23; i <= 29; ++i) sFields[i].clear();
  if (flags & kFlagLogEncoded) GetAttribute(atts, "encoded", sFields[27]);
  if (flags & kFlagLocFile) bLocFile = 1;
  if (flags & kFlagCacheStatus) {
    std::string available, archived;
    GetAttribute(atts, "available", available);
    GetAttribute(atts, "archived", archived);
    StoreCacheStatus(available, archived);
  }
}

void CXMLParser::EndElement() {
  const std::vector<PathNode>& tree = kPathTree;
  int node = m_nodes.back();
  if (node >= 0 && tree[node].row >= 0) {
    const PathMapRow& row = s_PathMap[tree[node].row];
    // expat reports every text in UTF-8, whatever the file's declaration.
    DecodeUTF8(sCharData);
    // A row whose end action still reads sCharData gets a copy. Otherwise swap moves the text
    // without copying, and the slot's old content left in sCharData is cleared below.
    if (row.slot >= 0) {
      if (row.flags & kFlagsUsingText)
        sFields[row.slot] = sCharData;
      else
        sFields[row.slot].swap(sCharData);
    }
    if (row.flags & kFlagWaypoint) FinishWaypointRecord();
    if (row.flags & kFlagLog) CompileCacheLog();
    if (row.flags & kFlagLinkText) AddLinkToRecord(sCharData);
    if (row.flags & kFlagBug) {
      if (!sFields[30].empty()) sFields[30] += ", ";
      sFields[30] += sCharData;
      bHasBugs = 1;
    }
    // Each time element replaces the stamp taken from the file's modification time, so the last
    // one in the document counts.
    if (row.flags & kFlagTime) {
      sTimestamp = sCharData;
      ++nTimeCount;
    }
  }
  // Cleared at every end, so text after a child's end never joins the parent's text.
  sCharData.clear();
  m_nodes.pop_back();
}

// Copies only the option members; parse state, pWPList and pPrepared are left as they are.
void CXMLParser::CopyOptions(const CXMLParser& from) {
  bLocation = from.bLocation;
  bContainer = from.bContainer;
  bOwner = from.bOwner;
  bDate = from.bDate;
  bShowBugs = from.bShowBugs;
  bDecodeHints = from.bDecodeHints;
  nMaxLogs = from.nMaxLogs;
  nMaxDesc = from.nMaxDesc;
  bLogTemplate = from.bLogTemplate;
  bQuietMode = from.bQuietMode;
  bCacheStatus = from.bCacheStatus;
  bStripQuotes = from.bStripQuotes;
}

int CXMLParser::BeginParse() {
  // Frees a parser left from an earlier call, so BeginParse can be repeated. m_nodes is reset to
  // the root for the new document.
  EndParse();
  m_parser = XML_ParserCreate(nullptr);
  if (!m_parser) return 0;
  XML_SetUserData(m_parser, this);
  XML_SetElementHandler(m_parser, HandleElemStart, HandleElemEnd);
  XML_SetCharacterDataHandler(m_parser, HandleCharData);
  m_nodes.assign(1, 0);
  return 1;
}

void CXMLParser::EndParse() {
  if (m_parser) XML_ParserFree(m_parser);
  m_parser = nullptr;
}

int CXMLParser::ParseChunk(const char* data, size_t len, int final, int report) {
  const size_t kMaxBite = size_t(1) << 30;  // expat takes an int length
  bool ok = true;
  // Lengths above 1 GiB are fed in 1 GiB pieces that are not final. Only the last call passes
  // final, and the loop stops at the first error.
  while (ok && len > kMaxBite) {
    ok = XML_Parse(m_parser, data, int(kMaxBite), 0) != XML_STATUS_ERROR;
    data += kMaxBite;
    len -= kMaxBite;
  }
  if (ok && XML_Parse(m_parser, data, int(len), final) != XML_STATUS_ERROR) return 1;
  if (report)
    std::printf("Parse error at line %lu:\n%s\n",
                static_cast<unsigned long>(XML_GetCurrentLineNumber(m_parser)),
                XML_ErrorString(XML_GetErrorCode(m_parser)));
  return 0;
}

int CXMLParser::ParseStream(IXMLReader& reader, std::string data) {
  if (!BeginParse()) {
    std::printf("Couldn't allocate parser.\n");
    return 0;
  }
  int ok = 1;
  std::string held;  // a possible character reference cut by the end of a chunk
  for (;;) {
    // New input is read behind any held bytes, so a reference split between reads is joined again.
    // Example: a chunk ending in &#1 is held and parsed together with the next read's first bytes.
    if (data.empty()) {
      data.swap(held);
      size_t base = data.size();
      data.resize(base + kReadChunk);
      long n = reader.Read(&data[base], kReadChunk);
      if (n < 0) {
        std::printf("Error reading input file.\n");
        ok = 0;
        break;
      }
      data.resize(base + size_t(n));
      if (n == 0) {  // the end: a reference still held back is dropped
        ok = ParseChunk(nullptr, 0, 1, 1);
        break;
      }
    } else if (!held.empty()) {
      data.insert(0, held);
      held.clear();
    }
    // CleanCharRefs may shorten the buffer and move a trailing partial reference into held; only
    // the first len bytes are parsed.
    size_t len = CleanCharRefs(data.data(), data.size(), held);
    if (!(ok = ParseChunk(data.data(), len, 0, 1))) break;
    data.clear();
  }
  EndParse();
  return ok;
}

int CXMLParser::ParseFile(const std::string& path) {
  std::unique_ptr<IXMLReader> reader;
  if (EndsWithZip(path))
    reader = std::make_unique<CZIPReader>();
  else
    reader = std::make_unique<CXMLReader>();
  reader->bQuiet = bQuietMode;
  if (!reader->Open(path)) {
    std::printf("Couldn't open file: %s\n", path.c_str());
    return 0;
  }

  // The stamp defaults to the file's modification time in UTC, written in the form ParseTime
  // reads, with a Z zone. A time element in the document replaces it.
  sTimestamp.clear();
  struct stat st;
  struct tm tmv;
  if (stat(path.c_str(), &st) == 0 && gmtime_r(&st.st_mtime, &tmv)) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02dZ", tmv.tm_year + 1900,
                  tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
    sTimestamp = stamp;
  }

  // A large file is parsed in segments on several threads; what was read to
  // decide that is parsed in the ordinary way otherwise.
  std::string first;
  // The first block is kept so that, when CParallelParse finds the file unsuitable, ParseStream
  // starts from it instead of reading it again.
  int ok = CParallelParse::ReadFirstBlock(*reader, first);
  if (!ok) {
    std::printf("Error reading input file.\n");
  } else {
    CParallelParse parallel(*this, *reader);
    switch (parallel.Run(first)) {
      case CParallelParse::kDone:
        break;
      case CParallelParse::kFailed:
        ok = 0;
        break;
      case CParallelParse::kRetry:
        // No segments to be had: read the file again as one stream, which also
        // reports an error with its line.
        reader->Close();
        reader->bQuiet = 1;
        if (!reader->Open(path)) {
          std::printf("Couldn't open file: %s\n", path.c_str());
          ok = 0;
          break;
        }
        ok = ParseStream(*reader, std::string());
        break;
      case CParallelParse::kNotSuitable:
        ok = ParseStream(*reader, std::move(first));
        break;
    }
  }
  reader->Close();

  // bNoDesc stays set only when it was still set, the file is not a LOC file, bNonCache is clear
  // and the file's list holds at least one waypoint.
  bNoDesc = bNoDesc && !bLocFile && !bNonCache && pWPList && !pWPList->empty();
  return ok;
}

int parse_xml_file(const std::string& path, CWPList& mainList) {
  // A failed parse returns before the merge, and fileList frees whatever it had collected.
  CWPList fileList;
  CXMLParser parser;
  // The parser takes its own copy of each global option.
  parser.bLocation = bLocation;
  parser.bContainer = bContainer;
  parser.bOwner = bOwner;
  parser.bDate = bDate;
  parser.bShowBugs = bShowBugs;
  parser.bDecodeHints = bDecodeHints;
  parser.nMaxLogs = nMaxLogs;
  parser.nMaxDesc = nMaxDesc;
  parser.bLogTemplate = bLogTemplate;
  parser.bQuietMode = bQuietMode;
  parser.bCacheStatus = bCacheStatus;
  parser.bStripQuotes = bStripQuotes;
  parser.pWPList = &fileList;

  if (!parser.ParseFile(path)) return 0;

  // Each warning prints once per run, through bLocWarned and bEmptyWarned.
  if (!bQuietMode && parser.bLocFile && !bLocWarned) {
    std::printf(
        "You are converting one or more %s LOC files.  Please be\n"
        "aware that these files only contain the most basic information about\n"
        "caches.  See the Stowbook FAQ for more details.\n",
        kListingSiteName);
    bLocWarned = 1;
  }
  if (!bQuietMode && parser.bNoDesc && !bEmptyWarned) {
    std::printf(
        "WARNING:  This looks like a geocache GPX file, but is missing\n"
        "cache descriptions and other info.  If this file was originally a\n"
        "%s pocket query, try using the original file.\n",
        kListingSiteName);
    bEmptyWarned = 1;
  }
  // With bUseTS clear, the empty stamp fails to parse, so AddList merges by record content.
  mainList.AddList(fileList, bUseTS ? parser.sTimestamp : std::string());
  return 1;
}

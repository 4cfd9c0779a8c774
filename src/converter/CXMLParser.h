// Reads one GPX or LOC file (or the GPX member of a zip archive) into a list
// of waypoints. Expat's events drive the element-path table s_PathMap, which
// says which element text lands in which field slot and which actions run
// when an element starts or ends. At the end of each waypoint element the
// slots are assembled into a Stowbook record.
#pragma once

#include <expat.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "CWPData.h"

class CWPList;
class IXMLReader;

// The listing website whose files carry the geocache extension, and the
// start of its cache-details page address.
extern const char* const kListingSiteName;
extern const char* const kCacheDetailsURL;

// A waypoint whose own fields are finished, waiting for the steps that depend
// on the waypoints before it in the file (names as notes, duplicates).
struct CPreparedWP {
  std::unique_ptr<CWPData> wp;  // every member except sRecord and sName
  std::string fields[10];       // the record's ten fields
};

class CXMLParser {
 public:
  enum { kSlotCount = 35 };
  // The most text kept of one element: no real cache comes near it, and a
  // larger one (a hostile file) is cut so that it cannot exhaust memory.
  static constexpr size_t kMaxTextSize = size_t(10) << 20;

  CXMLParser();
  ~CXMLParser() { EndParse(); }
  CXMLParser(const CXMLParser&) = delete;
  CXMLParser& operator=(const CXMLParser&) = delete;

  CWPList* pWPList = nullptr;  // the file's own list (not owned)
  int bLocFile = 0;
  int bNoDesc = 1;
  std::string sTimestamp;

  // Copies of the option variables.
  int bLocation = 0, bContainer = 0, bOwner = 0, bDate = 0, bShowBugs = 0, bDecodeHints = 0;
  int nMaxLogs = 0, nMaxDesc = 0, bLogTemplate = 0, bQuietMode = 0, bCacheStatus = 0,
      bStripQuotes = 0;

  std::string sCharData;
  std::string sFields[kSlotCount];
  int nLogCount = 0;
  int bHasBugs = 0;
  int bNonCache = 0;
  int bActive = 1;
  int bNameAsNotes = 0;

  // When set, finished waypoints are collected here instead of being committed
  // to pWPList (a segment of a file parsed on another thread).
  std::vector<CPreparedWP>* pPrepared = nullptr;
  int nTimeCount = 0;  // time elements of the document seen so far

  int ParseFile(const std::string& path);
  // Parses `data` and then the rest of the reader's stream as one document.
  int ParseStream(IXMLReader& reader, std::string data);
  int BeginParse();
  // Parses the next stretch of the document; `report` prints a parse error.
  int ParseChunk(const char* data, size_t len, int final, int report);
  void EndParse();
  void CopyOptions(const CXMLParser& from);

  // expat callbacks; the user data is the CXMLParser.
  static void XMLCALL HandleElemStart(void* userData, const XML_Char* name, const XML_Char** atts);
  static void XMLCALL HandleElemEnd(void* userData, const XML_Char* name);
  static void XMLCALL HandleCharData(void* userData, const XML_Char* s, int len);

  static void GetAttribute(const XML_Char** atts, const char* name, std::string& target);
  void StoreCacheStatus(std::string available, std::string archived);
  void ClearWaypoint();

  // Record assembly.
  void FinishWaypointRecord();
  void CommitWaypointRecord(CPreparedWP& prepared);
  void CompileCacheLog();
  void AddLinkToRecord(const std::string& link);
  static void ConvertCoords(const std::string& lat, const std::string& lon, std::string& target,
                            double& dLat, double& dLon);
  void EncodeHints(int slot);
  static void EncodeRot13(std::string& text);
  static void StripQuotes(std::string& text);
  static void ReformatDate(std::string& text);

  // Text clean-up and character conversion.
  void HTMLToText(std::string& text);
  void ExtractURL(const std::string& tagName, const std::string& tagText);
  static void StripTags(std::string& text);
  static int IsWhitespace(const std::string& text);
  static void DecodeUTF8(std::string& text);
  static void AppendCodePoint(std::string& out, unsigned long value);
  // Removes references to control characters from buf[0, len) in place and
  // returns the new length. A possible reference cut off by the end of the
  // buffer is moved into `held` for the next chunk.
  static size_t CleanCharRefs(char* buf, size_t len, std::string& held);
  static int CheckCharVal(const char* ref, size_t len);

 private:
  void StartElement(const XML_Char* name, const XML_Char** atts);
  void EndElement();
  void AppendOptionLines(std::string& notes);

  XML_Parser m_parser = nullptr;
  std::vector<int> m_nodes;  // path-tree node of each open element, -1 off the table
  std::unordered_set<std::string> m_links;  // links of the current waypoint, whole entries
};

// Reads one input file and merges its waypoints into `mainList`. Returns 1 on
// success; on failure the reason has been printed and mainList is unchanged.
int parse_xml_file(const std::string& path, CWPList& mainList);

// One converted waypoint: the finished record text and the fields that the
// filters, the listing and the links page need.
#pragma once

#include <cmath>
#include <cstddef>
#include <string>

class CWPData {
 public:
  std::string sWP;          // waypoint code
  std::string sRecord;      // ten fields, each followed by 0x01
  std::string sTerrain;
  std::string sDifficulty;
  std::string sName;
  std::string sSymbol;
  std::string sContainer;
  std::string sType;
  std::string sState;
  std::string sCountry;
  std::string sOwner;
  std::string sCacheURL;    // cache page link
  std::string sLinks;       // other links, each followed by 0x01
  int bSelected = 0;
  int bHasBugs = 0;
  int bTruncated = 0;
  int bActive = 1;
  double dLat = NAN;        // NaN when the waypoint has no usable coordinates
  double dLon = NAN;
  size_t nRecordHash = 0;   // hash of sRecord, for finding duplicates

  // Makes sRecord of the ten record fields, each followed by 0x01.
  void BuildRecord(const std::string fields[10]);

  bool HasCoords() const { return !std::isnan(dLat) && !std::isnan(dLon); }

  // Takes every member except sWP and bSelected from `other`.
  void Update(const CWPData& other);
};

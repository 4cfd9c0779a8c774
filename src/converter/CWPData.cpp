/*
 * Builds a waypoint's record text and its hash, and copies one waypoint's converted content over
 * another's.
 */
#include "CWPData.h"

#include <functional>
#include <string_view>

void CWPData::BuildRecord(const std::string fields[10]) {
  // Ten separators plus the field lengths, so that the record is allocated once.
  size_t total = 10;
  for (int i = 0; i < 10; ++i) total += fields[i].size();
  sRecord.clear();
  sRecord.reserve(total);
  for (int i = 0; i < 10; ++i) {
    sRecord += fields[i];
    sRecord += '\x01';
  }
  // CWPList looks for duplicates by this hash and then compares the full text.
  nRecordHash = std::hash<std::string_view>()(sRecord);
}

void CWPData::Update(const CWPData& other) {
  sRecord = other.sRecord;
  sTerrain = other.sTerrain;
  sDifficulty = other.sDifficulty;
  sName = other.sName;
  sSymbol = other.sSymbol;
  sContainer = other.sContainer;
  sType = other.sType;
  sState = other.sState;
  sCountry = other.sCountry;
  sOwner = other.sOwner;
  sCacheURL = other.sCacheURL;
  sLinks = other.sLinks;
  bHasBugs = other.bHasBugs;
  bTruncated = other.bTruncated;
  bActive = other.bActive;
  dLat = other.dLat;
  dLon = other.dLon;
  nRecordHash = other.nRecordHash;
}

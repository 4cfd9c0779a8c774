// Writes the selected waypoints as a Palm OS database (type "Impt", creator
// "sTbk") with one record per waypoint: a 78-byte header, the record list,
// two zero bytes, then each record text followed by a NUL byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CWPList;

class CPDBWriter {
 public:
  explicit CPDBWriter(const CWPList& list) : m_list(list) {}

  static constexpr int kMaxRecords = 65535;  // the record count has 16 bits

  int ConvertCount() const;
  static std::string GetBaseName(const std::string& path);
  // The creation and modification time of the database in seconds since
  // 1904: now, or the time SOURCE_DATE_EPOCH gives in seconds since 1970, so
  // that converting the same input again writes the same bytes. 0 after
  // printing why a value that is set cannot be used.
  static int GetStampTime(uint32_t& stamp);
  // 1 when the header is ready; 0 after printing why not.
  int BuildHeader(const std::string& path);
  // 1 when the whole file was written and put in place; 0 otherwise, leaving
  // an earlier file of that name as it was.
  int WriteFile(const std::string& path, int bQuiet);

 private:
  const CWPList& m_list;
  std::vector<unsigned char> m_header;
};

uint32_t pdbLongSwap(uint32_t value);
uint16_t pdbShortSwap(uint16_t value);

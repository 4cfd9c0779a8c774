/*
 * Writes the selected waypoints as a PDB file in two steps. BuildHeader checks the selection and
 * fills m_header with the name, timestamps, type, creator and one offset per record. WriteFile
 * then writes that header and each selected record, with its NUL byte, in the same list order
 * through CSafeFile. BuildHeader must succeed first, and the list and its records must not change
 * in between, because the offsets are computed from the sizes of sRecord.
 */
#include "CPDBWriter.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "CSafeFile.h"
#include "CUtil.h"
#include "CWPList.h"

// htonl and htons give big-endian byte order, which the header's numeric fields use whatever the
// host's order is.
uint32_t pdbLongSwap(uint32_t value) { return htonl(value); }
uint16_t pdbShortSwap(uint16_t value) { return htons(value); }

namespace {

constexpr size_t kHeaderSize = 78;
constexpr uint32_t kPalmEpochOffset = 2082844800U;  // seconds from 1904-01-01 to 1970-01-01

void PutLong(unsigned char* at, uint32_t value) {
  uint32_t be = pdbLongSwap(value);
  std::memcpy(at, &be, 4);
}

void PutShort(unsigned char* at, uint16_t value) {
  uint16_t be = pdbShortSwap(value);
  std::memcpy(at, &be, 2);
}

}  // namespace

int CPDBWriter::GetStampTime(uint32_t& stamp) {
  const char* fixed = std::getenv("SOURCE_DATE_EPOCH");
  if (!fixed) {
    // The sum is cut to 32 bits.
    stamp = uint32_t(uint64_t(std::time(nullptr)) + kPalmEpochOffset);
    return 1;
  }
  // Seconds since 1970 as plain decimal digits, within what 32 bits count from 1904.
  char* end = nullptr;
  errno = 0;
  unsigned long long seconds = std::strtoull(fixed, &end, 10);
  // The first-character check rejects input that strtoull would otherwise accept, such as an empty
  // value, a leading space or "-1". The upper limit is 4294967295 - 2082844800 = 2212122495, so
  // the sum still fits in 32 bits.
  if (*fixed < '0' || *fixed > '9' || *end != '\0' || errno == ERANGE ||
      seconds > UINT32_MAX - kPalmEpochOffset) {
    std::printf("SOURCE_DATE_EPOCH must be a number of seconds from 0 to %u, not \"%s\".\n",
                UINT32_MAX - kPalmEpochOffset, fixed);
    return 0;
  }
  stamp = uint32_t(seconds + kPalmEpochOffset);
  return 1;
}

int CPDBWriter::ConvertCount() const {
  int n = 0;
  for (const auto& wp : m_list) n += wp->bSelected ? 1 : 0;
  return n;
}

std::string CPDBWriter::GetBaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && CUtil::Lowercased(name.substr(dot)) == ".pdb") name.erase(dot);
  return name;
}

int CPDBWriter::BuildHeader(const std::string& path) {
  int n = ConvertCount();
  if (n == 0) {
    std::printf("No waypoints to convert.\n");
    return 0;
  }
  if (n > kMaxRecords) {
    std::printf("Too many waypoints to convert: %d selected, but a database holds at most %d.\n", n,
                kMaxRecords);
    return 0;
  }
  uint32_t stamp;
  if (!GetStampTime(stamp)) return 0;
  // The header holds 8 bytes per record plus 2 padding bytes. For 3 records that is 78 + 24 + 2 =
  // 104, which is also where the first record starts.
  size_t headerLength = kHeaderSize + 8 * size_t(n) + 2;
  // assign fills the buffer with zeros, so every field not set below stays 0.
  m_header.assign(headerLength, 0);
  unsigned char* h = m_header.data();

  std::string name = "sTbk-" + GetBaseName(path);
  // The name field takes 32 bytes, so at most 31 characters keep a terminating zero. For
  // "/x/Caches.pdb" the name is "sTbk-Caches".
  if (name.size() > 31) name.resize(31);
  std::memcpy(h, name.data(), name.size());
  PutShort(h + 32, 0);     // attributes
  PutShort(h + 34, 1);     // version
  PutLong(h + 36, stamp);  // created
  PutLong(h + 40, stamp);  // modified
  PutLong(h + 48, 1);      // modification number
  std::memcpy(h + 60, "Impt", 4);
  std::memcpy(h + 64, "sTbk", 4);
  PutShort(h + 76, uint16_t(n));

  // Each record adds its length plus one NUL byte. For records "AB" and "C", the header is 78 + 16
  // + 2 = 96 bytes, so the records start at 96 and 99.
  uint64_t offset = headerLength;
  unsigned char* entry = h + kHeaderSize;
  for (const auto& wp : m_list) {
    if (!wp->bSelected) continue;
    // Only the start offset of each record is checked against 32 bits.
    if (offset > UINT32_MAX) {
      std::printf("Couldn't build PDB header.\n");  // the records overflow 32-bit offsets
      return 0;
    }
    PutLong(entry, uint32_t(offset));  // attributes and unique ID stay 0
    entry += 8;
    offset += wp->sRecord.size() + 1;
  }
  return 1;
}

int CPDBWriter::WriteFile(const std::string& path, int bQuiet) {
  CSafeFile out;
  // A failed open returns 0 without printing a message.
  if (!out.Open(path)) return 0;
  out.Write(m_header.data(), m_header.size());
  int count = 0;
  for (const auto& wp : m_list) {
    if (!wp->bSelected) continue;
    out.Write(wp->sRecord.c_str(), wp->sRecord.size() + 1);  // with its NUL byte
    ++count;
  }
  if (!out.Commit()) return 0;  // the previous file, if any, is as it was
  if (!bQuiet) std::printf("%d waypoint%s converted.\n", count, count == 1 ? "" : "s");
  return 1;
}

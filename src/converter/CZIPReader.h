// Reads the first GPX member of a zip archive. A member that expands out of
// all proportion (a zip bomb) is refused, by its stated sizes before anything
// is expanded and by the bytes actually expanded while it is read.
#pragma once

#include <zzip/zzip.h>

#include <cstdint>

#include "IXMLReader.h"

class CZIPReader : public IXMLReader {
 public:
  // No geocache file comes near these: a member may expand to at most
  // kMaxExpanded bytes, and beyond kRatioFloor bytes to at most kMaxRatio
  // times its compressed size (GPX text compresses about tenfold).
  static constexpr uint64_t kMaxExpanded = uint64_t(2) << 30;
  static constexpr uint64_t kRatioFloor = uint64_t(16) << 20;
  static constexpr uint64_t kMaxRatio = 100;

  ~CZIPReader() override { Close(); }
  int Open(const std::string& path) override;
  long Read(char* buffer, size_t size) override;
  void Close() override;

 private:
  // Prints why the member is refused when it expands to `expanded` bytes
  // and returns 1; 0 when it may be read.
  int Refuse(uint64_t expanded) const;

  ZZIP_DIR* m_dir = nullptr;
  ZZIP_FILE* m_file = nullptr;
  std::string m_path, m_member;
  uint64_t m_compressed = 0;
  uint64_t m_expanded = 0;  // bytes read from the member so far
  bool m_refused = false;
};

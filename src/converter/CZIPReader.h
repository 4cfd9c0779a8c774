// Reads the first GPX member of a zip archive.
#pragma once

#include <zzip/zzip.h>

#include "IXMLReader.h"

class CZIPReader : public IXMLReader {
 public:
  ~CZIPReader() override { Close(); }
  int Open(const std::string& path) override;
  long Read(char* buffer, size_t size) override;
  void Close() override;

 private:
  ZZIP_DIR* m_dir = nullptr;
  ZZIP_FILE* m_file = nullptr;
};

// Reads a plain GPX or LOC file.
#pragma once

#include "IXMLReader.h"

class CXMLReader : public IXMLReader {
 public:
  ~CXMLReader() override { Close(); }
  int Open(const std::string& path) override;
  long Read(char* buffer, size_t size) override;
  void Close() override;

 private:
  int m_fd = -1;
};

// The source of an input document's bytes: a plain file or a zip member.
#pragma once

#include <cstddef>
#include <string>

class IXMLReader {
 public:
  virtual ~IXMLReader() = default;

  int bQuiet = 0;  // set from -q before Open

  // 1 on success, 0 on failure.
  virtual int Open(const std::string& path) = 0;
  // Bytes read, 0 at the end, negative on error.
  virtual long Read(char* buffer, size_t size) = 0;
  virtual void Close() = 0;
};

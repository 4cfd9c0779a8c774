#include "CZIPReader.h"

#include <cstdio>
#include <cstring>

namespace {

// A member is read when its name (folders included) is longer than ".gpx",
// ends in exactly ".gpx" or ".GPX", and it holds something.
bool IsGpxMember(const ZZIP_DIRENT& entry) {
  if (!entry.d_name) return false;
  size_t n = std::strlen(entry.d_name);
  if (n <= 4) return false;
  const char* ext = entry.d_name + n - 4;
  return (std::strcmp(ext, ".gpx") == 0 || std::strcmp(ext, ".GPX") == 0) && entry.st_size != 0;
}

}  // namespace

int CZIPReader::Open(const std::string& path) {
  Close();
  m_dir = zzip_dir_open(path.c_str(), nullptr);
  if (!m_dir) return 0;
  ZZIP_DIRENT entry;
  while (zzip_dir_read(m_dir, &entry)) {
    if (!IsGpxMember(entry)) continue;
    if (!bQuiet) std::printf("Found \"%s\" in ZIP file: %s\n", entry.d_name, path.c_str());
    m_file = zzip_file_open(m_dir, entry.d_name, 0);
    if (m_file) return 1;
    Close();
    return 0;
  }
  std::printf("Couldn't find GPX file in %s\n", path.c_str());
  Close();
  return 0;
}

long CZIPReader::Read(char* buffer, size_t size) {
  if (!m_file) return -1;
  return long(zzip_file_read(m_file, buffer, size));
}

void CZIPReader::Close() {
  if (m_file) zzip_file_close(m_file);
  m_file = nullptr;
  if (m_dir) zzip_dir_close(m_dir);
  m_dir = nullptr;
}

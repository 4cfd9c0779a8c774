#include "CZIPReader.h"

#include <cstdio>
#include <cstring>

#include "CUtil.h"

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

int CZIPReader::Refuse(uint64_t expanded) const {
  const char* how = nullptr;
  char limit[64];
  if (expanded > kMaxExpanded) {
    std::snprintf(limit, sizeof limit, "%llu MB", static_cast<unsigned long long>(kMaxExpanded >> 20));
    how = limit;
  } else if (expanded > kRatioFloor && expanded > kMaxRatio * m_compressed) {
    std::snprintf(limit, sizeof limit, "%llu times its compressed size",
                  static_cast<unsigned long long>(kMaxRatio));
    how = limit;
  }
  if (!how) return 0;
  std::printf("\"%s\" in ZIP file %s is not read: it expands to more than %s.\n",
              CUtil::TerminalText(m_member).c_str(), m_path.c_str(), how);
  return 1;
}

int CZIPReader::Open(const std::string& path) {
  Close();
  m_dir = zzip_dir_open(path.c_str(), nullptr);
  if (!m_dir) return 0;
  ZZIP_DIRENT entry;
  while (zzip_dir_read(m_dir, &entry)) {
    if (!IsGpxMember(entry)) continue;
    if (!bQuiet)
      std::printf("Found \"%s\" in ZIP file: %s\n", CUtil::TerminalText(entry.d_name).c_str(),
                  path.c_str());
    m_path = path;
    m_member = entry.d_name;
    m_compressed = uint32_t(entry.d_csize);  // the library hands 32-bit sizes over as int
    m_expanded = 0;
    m_refused = false;
    // The sizes the archive states refuse a bomb before anything is expanded.
    if (!Refuse(uint32_t(entry.st_size)))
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
  if (!m_file || m_refused) return -1;
  zzip_ssize_t n = zzip_file_read(m_file, buffer, size);
  if (n <= 0) return long(n);
  // The stated size may understate what the data expands to: count what it does.
  m_expanded += uint64_t(n);
  if (Refuse(m_expanded)) {
    m_refused = true;
    return -1;
  }
  return long(n);
}

void CZIPReader::Close() {
  if (m_file) zzip_file_close(m_file);
  m_file = nullptr;
  if (m_dir) zzip_dir_close(m_dir);
  m_dir = nullptr;
}

/*
 * Reads a file through a POSIX descriptor: Open first closes any open file, and Read retries
 * signal-interrupted reads and gives -1 when closed.
 */
#include "CXMLReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

int CXMLReader::Open(const std::string& path) {
  Close();
  m_fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return m_fd >= 0;
}

long CXMLReader::Read(char* buffer, size_t size) {
  if (m_fd < 0) return -1;
  for (;;) {
    ssize_t n = read(m_fd, buffer, size);
    if (n >= 0 || errno != EINTR) return long(n);
  }
}

void CXMLReader::Close() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
}

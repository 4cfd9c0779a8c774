#include "CSafeFile.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kFlushSize = 1 << 20;
constexpr size_t kMaxTempBase = 200;  // keeps ".name.XXXXXX" within a file name's 255 bytes

// The temporary file being written, for the signal handler to remove.
char g_pending[PATH_MAX + 1];
volatile sig_atomic_t g_hasPending = 0;

void SetPending(const std::string& path) {
  g_hasPending = 0;
  if (path.size() > PATH_MAX) return;
  std::memcpy(g_pending, path.c_str(), path.size() + 1);
  g_hasPending = 1;
}

void ClearPending() { g_hasPending = 0; }

// The user's file-creation mask, read without changing it where the system
// names it (Linux), else set back at once.
mode_t CurrentUmask() {
  if (FILE* status = fopen("/proc/self/status", "re")) {
    char line[256];
    while (fgets(line, sizeof line, status)) {
      unsigned mask = 0;
      if (sscanf(line, "Umask: %o", &mask) == 1) {
        fclose(status);
        return mode_t(mask);
      }
    }
    fclose(status);
  }
  mode_t mask = umask(022);
  umask(mask);
  return mask;
}

void RemovePendingAndDie(int sig) {
  if (g_hasPending) unlink(g_pending);
  signal(sig, SIG_DFL);
  raise(sig);
}

// The file the output replaces: a link is followed to the file it names, as
// writing through it did.
std::string ResolveTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  if (char* real = realpath(path.c_str(), nullptr)) {
    std::string resolved = real;
    free(real);
    return resolved;
  }
  // A link to a file that does not exist yet: the file is made where it points.
  char link[PATH_MAX + 1];
  ssize_t n = readlink(path.c_str(), link, PATH_MAX);
  if (n <= 0) return path;
  std::string to(link, size_t(n));
  if (to[0] == '/') return to;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
}

}  // namespace

void CSafeFile::InstallSignalHandlers() {
  signal(SIGXFSZ, SIG_IGN);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old;
    // A signal the caller chose to ignore stays ignored.
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = RemovePendingAndDie;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
}

bool CSafeFile::Open(const std::string& path) {
  Abandon();
  m_failed = false;
  m_buffer.clear();
  m_target = ResolveTarget(path);

  struct stat st;
  bool exists = stat(m_target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    m_fd = open(m_target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    m_direct = m_fd >= 0;
    return m_fd >= 0;
  }
  // An existing file that may not be written stays as it is, as before.
  if (exists && access(m_target.c_str(), W_OK) != 0) return false;

  size_t slash = m_target.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : m_target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
  if (base.size() > kMaxTempBase) base.resize(kMaxTempBase);
  std::string temporary = folder + "." + base + ".XXXXXX";
  ClearPending();
  m_fd = mkostemp(temporary.data(), O_CLOEXEC);  // mode 0600
  if (m_fd < 0) return false;
  m_temporary = temporary;
  SetPending(m_temporary);
  if (exists) {
    // The new file keeps the old one's access mode and, where allowed, its owner.
    fchmod(m_fd, st.st_mode & 07777);
    if (fchown(m_fd, st.st_uid, st.st_gid) != 0) {
      // Not the owner: the file becomes the writer's own, as any new file does.
    }
  } else {
    // A new file gets the user's usual mode, as any file a program creates
    // (the temporary file was made private).
    fchmod(m_fd, 0666 & ~CurrentUmask());
  }
  m_buffer.reserve(kFlushSize);
  return true;
}

void CSafeFile::Write(const void* data, size_t size) {
  if (m_fd < 0 || m_failed) return;
  if (m_buffer.size() + size > kFlushSize && !Flush()) return;
  if (size >= kFlushSize) {
    WriteAll(static_cast<const char*>(data), size);
    return;
  }
  m_buffer.append(static_cast<const char*>(data), size);
}

bool CSafeFile::Flush() {
  if (!m_failed && !m_buffer.empty()) WriteAll(m_buffer.data(), m_buffer.size());
  m_buffer.clear();
  return !m_failed;
}

bool CSafeFile::WriteAll(const char* p, size_t n) {
  while (n && !m_failed) {
    ssize_t w = ::write(m_fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      m_failed = true;
      break;
    }
    p += w;
    n -= size_t(w);
  }
  return !m_failed;
}

bool CSafeFile::Commit() {
  if (m_fd < 0) return false;
  bool ok = Flush();
  if (ok && !m_direct && fsync(m_fd) != 0) ok = false;
  if (close(m_fd) != 0) ok = false;
  m_fd = -1;
  if (m_direct) {
    m_direct = false;
    return ok;
  }
  if (ok && rename(m_temporary.c_str(), m_target.c_str()) != 0) ok = false;
  if (!ok) {
    unlink(m_temporary.c_str());
  } else {
    // Make the rename itself last across a crash.
    size_t slash = m_target.rfind('/');
    std::string folder = slash == std::string::npos ? "." : m_target.substr(0, slash + 1);
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
  }
  ClearPending();
  m_temporary.clear();
  return ok;
}

void CSafeFile::Abandon() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  if (!m_temporary.empty()) unlink(m_temporary.c_str());
  m_temporary.clear();
  m_direct = false;
  m_buffer.clear();
  ClearPending();
}

// Writes an output file so that a failure never harms the file it replaces:
// the bytes go to a temporary file beside the target, which is flushed to
// disk and renamed over the target only when everything was written. A full
// disk, a file size limit or an interrupted run leave the previous file as it
// was. A target that exists and is not a regular file (a device, a pipe) is
// written directly, as there is no earlier content to keep and it must not be
// replaced.
#pragma once

#include <cstddef>
#include <string>

class CSafeFile {
 public:
  CSafeFile() = default;
  ~CSafeFile() { Abandon(); }
  CSafeFile(const CSafeFile&) = delete;
  CSafeFile& operator=(const CSafeFile&) = delete;

  // Creates the temporary file (or opens the device). False when it cannot.
  bool Open(const std::string& path);
  bool IsOpen() const { return m_fd >= 0; }
  // Buffered; the first failure is kept and later writes do nothing.
  void Write(const void* data, size_t size);
  void Write(const std::string& text) { Write(text.data(), text.size()); }
  // Flushes, syncs and puts the file in place. False on any failure, in
  // which case the temporary file is gone and the target is untouched.
  bool Commit();
  // Drops an unfinished file.
  void Abandon();

  // Makes quillet survive a file size limit (writes then fail with EFBIG) and
  // removes an unfinished temporary file when it is interrupted or ended.
  static void InstallSignalHandlers();

 private:
  bool Flush();
  bool WriteAll(const char* p, size_t n);

  int m_fd = -1;
  bool m_failed = false;
  bool m_direct = false;      // a device or pipe, written in place
  std::string m_target;       // the file the output ends up as
  std::string m_temporary;    // where it is written until then
  std::string m_buffer;
};

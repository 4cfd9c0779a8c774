// Writes the page of cache links beside the database: for each selected cache
// with links collected from its description, its code and name (linked to the
// cache page when there is one) and its other links.
#pragma once

#include <string>

#include "CSafeFile.h"

class CWPData;
class CWPList;

class CHTMLWriter {
 public:
  explicit CHTMLWriter(const CWPList& list) : m_list(list) {}

  // Writes the page when at least one cache has links: 1 when a page was
  // written, 0 when no cache has links (no file is made), -1 when the page
  // could not be written (message printed; an earlier page stays as it was).
  int WriteFile(const std::string& path, int bQuiet);
  void SetFileName(const std::string& path);
  const std::string& FileName() const { return m_fileName; }
  // Writes one cache's entry, opening the page first. 0 when it cannot be opened.
  int WriteCacheRecord(const CWPData& wp);

  static std::string EscapeText(const std::string& s);  // & < > "
  static std::string EscapeHref(const std::string& s);  // & "

 private:
  void Fail();

  const CWPList& m_list;
  CSafeFile m_out;
  std::string m_fileName;
};

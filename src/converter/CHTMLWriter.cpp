/*
 * Builds an HTML definition list of cache links. WriteFile names the page and passes each selected
 * waypoint that has links to WriteCacheRecord. The first such record opens the CSafeFile and
 * writes the opening tags, so no file is created when no waypoint qualifies. WriteFile then closes
 * the list and commits the file. On any failure the temporary file is abandoned.
 */
#include "CHTMLWriter.h"

#include <cstdio>

#include "CUtil.h"
#include "CWPList.h"

namespace {

// Only web and mail links become anchors; a "javascript:" or "data:" link
// from a description is shown as text and cannot run in the page.
bool IsSafeLink(const std::string& link) {
  size_t colon = link.find(':');
  // find_first_of gives npos when none of those characters occurs, and npos is never below the
  // colon. With "page/a:b", '/' is at 4 and ':' is at 6, so the link counts as relative.
  if (colon == std::string::npos || link.find_first_of("/?#") < colon) return true;  // relative
  std::string scheme = CUtil::Lowercased(link.substr(0, colon));
  return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "mailto";
}

}  // namespace

std::string CHTMLWriter::EscapeText(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string CHTMLWriter::EscapeHref(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == '&')
      out += "&amp;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

// "trip.PDB" becomes "trip-Links.html", and "trip.txt" becomes "trip.txt-Links.html". A dot inside
// a folder name is removed only if the rest of the path is exactly ".pdb".
void CHTMLWriter::SetFileName(const std::string& path) {
  m_fileName = path;
  size_t dot = m_fileName.rfind('.');
  if (dot != std::string::npos && CUtil::Lowercased(m_fileName.substr(dot)) == ".pdb")
    m_fileName.erase(dot);
  m_fileName += "-Links.html";
}

// Abandoning deletes the unfinished temporary file, so a page from an earlier run keeps its
// content.
void CHTMLWriter::Fail() {
  std::printf("Error writing links HTML file for writing.\n");
  m_out.Abandon();
}

int CHTMLWriter::WriteCacheRecord(const CWPData& wp) {
  if (!m_out.IsOpen()) {
    if (!m_out.Open(m_fileName)) {
      Fail();
      return 0;
    }
    m_out.Write("<html><body>\n<dl>\n");
  }
  std::string entry = "<dt><b>" + EscapeText(wp.sWP) + " - ";
  if (!wp.sCacheURL.empty())
    entry += "<a href=\"" + EscapeHref(wp.sCacheURL) + "\" target=\"_blank\">";
  entry += EscapeText(wp.sName);
  if (!wp.sCacheURL.empty()) entry += "</a>";
  entry += "</b></dt>\n";
  size_t start = 0, end;
  // Each link ends with a \x01 byte. For example, "a\x01b\x01" yields "a" and "b", and any text
  // after the last \x01 is not read.
  while ((end = wp.sLinks.find('\x01', start)) != std::string::npos) {
    std::string link = wp.sLinks.substr(start, end - start);
    start = end + 1;
    if (IsSafeLink(link))
      entry += "<dd><a href=\"" + EscapeHref(link) + "\" target=\"_blank\">" + EscapeText(link) +
               "</a></dd>\n";
    else
      entry += "<dd>" + EscapeText(link) + "</dd>\n";
  }
  // An empty item leaves a blank line between caches.
  entry += "<dd>&nbsp;</dd>\n";
  m_out.Write(entry);  // a failure shows when the page is put in place
  return 1;
}

int CHTMLWriter::WriteFile(const std::string& path, int bQuiet) {
  SetFileName(path);
  for (const auto& wp : m_list) {
    if (!wp->bSelected || wp->sLinks.empty()) continue;
    // A failed open has already printed its message through Fail.
    if (!WriteCacheRecord(*wp)) return -1;
  }
  // The stream is opened only by a written record, so it is still closed when no waypoint
  // qualified.
  if (!m_out.IsOpen()) return 0;  // no cache with links: no page
  m_out.Write("</dl>\n</body></html>\n");
  if (!m_out.Commit()) {
    Fail();
    return -1;
  }
  if (!bQuiet) std::printf("Cache links written to %s\n", m_fileName.c_str());
  return 1;
}

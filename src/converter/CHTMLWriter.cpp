#include "CHTMLWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include "CUtil.h"
#include "CWPList.h"

namespace {

// Only web and mail links become anchors; a "javascript:" or "data:" link
// from a description is shown as text and cannot run in the page.
bool IsSafeLink(const std::string& link) {
  size_t colon = link.find(':');
  if (colon == std::string::npos || link.find_first_of("/?#") < colon) return true;  // relative
  std::string scheme = CUtil::Lowercased(link.substr(0, colon));
  return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "mailto";
}

}  // namespace

CHTMLWriter::~CHTMLWriter() {
  if (m_out) std::fclose(m_out);
}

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

void CHTMLWriter::SetFileName(const std::string& path) {
  m_fileName = path;
  size_t dot = m_fileName.rfind('.');
  if (dot != std::string::npos && CUtil::Lowercased(m_fileName.substr(dot)) == ".pdb")
    m_fileName.erase(dot);
  m_fileName += "-Links.html";
}

void CHTMLWriter::Fail() {
  std::printf("Error writing links HTML file for writing.\n");
  if (m_out) {
    std::fclose(m_out);
    m_out = nullptr;
    if (m_regular) unlink(m_fileName.c_str());
  }
}

int CHTMLWriter::WriteCacheRecord(const CWPData& wp) {
  if (!m_out) {
    m_out = std::fopen(m_fileName.c_str(), "w");
    if (!m_out) {
      Fail();
      return 0;
    }
    struct stat st;
    m_regular = fstat(fileno(m_out), &st) == 0 && S_ISREG(st.st_mode);
    std::fputs("<html><body>\n<dl>\n", m_out);
  }
  std::string entry = "<dt><b>" + EscapeText(wp.sWP) + " - ";
  if (!wp.sCacheURL.empty())
    entry += "<a href=\"" + EscapeHref(wp.sCacheURL) + "\" target=\"_blank\">";
  entry += EscapeText(wp.sName);
  if (!wp.sCacheURL.empty()) entry += "</a>";
  entry += "</b></dt>\n";
  size_t start = 0, end;
  while ((end = wp.sLinks.find('\x01', start)) != std::string::npos) {
    std::string link = wp.sLinks.substr(start, end - start);
    start = end + 1;
    if (IsSafeLink(link))
      entry += "<dd><a href=\"" + EscapeHref(link) + "\" target=\"_blank\">" + EscapeText(link) +
               "</a></dd>\n";
    else
      entry += "<dd>" + EscapeText(link) + "</dd>\n";
  }
  entry += "<dd>&nbsp;</dd>\n";
  if (std::fwrite(entry.data(), 1, entry.size(), m_out) != entry.size()) {
    Fail();
    return 0;
  }
  return 1;
}

int CHTMLWriter::WriteFile(const std::string& path, int bQuiet) {
  SetFileName(path);
  for (const auto& wp : m_list) {
    if (!wp->bSelected || wp->sLinks.empty()) continue;
    if (!WriteCacheRecord(*wp)) return 0;
  }
  if (!m_out) return 0;  // no cache with links: no page
  std::fputs("</dl>\n</body></html>\n", m_out);
  bool ok = !std::ferror(m_out);
  ok = std::fclose(m_out) == 0 && ok;
  m_out = nullptr;
  if (!ok) {
    std::printf("Error writing links HTML file for writing.\n");
    if (m_regular) unlink(m_fileName.c_str());
    return 0;
  }
  if (!bQuiet) std::printf("Cache links written to %s\n", m_fileName.c_str());
  return 1;
}

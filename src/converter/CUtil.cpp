#include "CUtil.h"

#include <cstring>

void CUtil::StripWhitespace(std::string& s) {
  size_t begin = 0;
  while (begin < s.size() && IsSpace(s[begin])) ++begin;
  size_t end = s.size();
  while (end > begin && IsSpace(s[end - 1])) --end;
  if (end != s.size()) s.erase(end);
  if (begin) s.erase(0, begin);
}

void CUtil::LowercaseString(std::string& s) {
  for (char& c : s) c = Lower(c);
}

bool CUtil::EndsWith(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

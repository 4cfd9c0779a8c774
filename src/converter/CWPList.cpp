/*
 * Keeps waypoints in input order in m_items, which owns them. Append keeps two indexes in step
 * with it: the first waypoint of each code, and every waypoint by record hash. AddList merges
 * another file's list by code when both time stamps parse, or by record text otherwise, and then
 * empties that list. ParseTime and mkgmtime turn the stamps into UTC seconds for that choice.
 */
#include "CWPList.h"

#include <cerrno>
#include <cstdlib>

void CWPList::Append(std::unique_ptr<CWPData> wp) {
  CWPData* p = wp.get();
  m_items.push_back(std::move(wp));
  m_byCode.emplace(p->sWP, p);  // keeps the first waypoint of a code
  m_byRecord.emplace(p->nRecordHash, p);
}

// Removes just the entry that points at wp, since several waypoints can share one hash. It must
// run while wp still holds its old hash, or that entry would stay behind.
void CWPList::Unindex(CWPData* wp) {
  auto range = m_byRecord.equal_range(wp->nRecordHash);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == wp) {
      m_byRecord.erase(it);
      return;
    }
  }
}

int CWPList::AlreadyInList(const CWPData& wp) const {
  // Equal hashes only narrow the search; the full record text decides, so a hash collision is not
  // taken for a duplicate.
  auto range = m_byRecord.equal_range(wp.nRecordHash);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second->sRecord == wp.sRecord) return 1;
  return 0;
}

bool CWPList::AddWP(std::unique_ptr<CWPData> wp) {
  if (AlreadyInList(*wp)) return false;
  Append(std::move(wp));
  return true;
}

CWPData* CWPList::GetByWP(const std::string& code) const {
  auto it = m_byCode.find(code);
  return it == m_byCode.end() ? nullptr : it->second;
}

void CWPList::AddList(CWPList& other, const std::string& timestamp) {
  int bNewer = 0;
  if (CompareTimestamps(timestamp, bNewer))
    MergeByTimestamp(other, bNewer);
  else
    MergeByRecordContent(other);
  other.Clear();
}

int CWPList::CompareTimestamps(const std::string& timestamp, int& bNewer) {
  int z1 = 0, z2 = 0;
  long long t1 = ParseTime(sTimestamp, z1);
  long long t2 = ParseTime(timestamp, z2);
  bNewer = 0;
  // A non-empty list without a usable own stamp, or a missing or unusable new stamp (as when
  // stamps are off), means merging by content. The second case also clears the own stamp, so
  // following files into a non-empty list merge by content too.
  if (t1 == -1 && !empty()) return 0;
  if (t2 == -1) {
    sTimestamp.clear();
    return 0;
  }
  // Example: own stamp 2020-01-01T00:00:00Z against 2020-01-02T00:00:00 without a zone differs by
  // 86400 seconds, too little to count as newer.
  if (sTimestamp.empty())
    bNewer = 1;
  else if (z1 == z2)
    bNewer = t2 - t1 > 0;
  else
    bNewer = t2 - t1 > 1209600;  // stamps with and without a zone: 14 days of slack
  if (bNewer) sTimestamp = timestamp;
  return 1;
}

namespace {

// Reads a decimal integer as sscanf's %d would, refusing values far outside
// any calendar so that the arithmetic below cannot overflow.
bool ReadInt(const char*& p, long long& value) {
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(p, &end, 10);
  if (end == p || errno == ERANGE || v > 100000000 || v < -100000000) return false;
  p = end;
  value = v;
  return true;
}

}  // namespace

long long CWPList::ParseTime(const std::string& timestamp, int& bHasZone) {
  bHasZone = 0;
  if (timestamp.empty()) return -1;
  std::string s = timestamp[0] == '-' ? timestamp.substr(1) : timestamp;
  const char* p = s.c_str();
  long long f[6];
  const char seps[6] = {'-', '-', 'T', ':', ':', '\0'};
  for (int i = 0; i < 6; ++i) {
    if (!ReadInt(p, f[i])) return -1;
    if (i < 5) {
      if (*p != seps[i]) return -1;
      ++p;
    }
  }
  size_t t = s.find('T');
  if (t == std::string::npos) return -1;

  long long offset = 0;
  if (s.back() == 'Z') {
    bHasZone = 1;
  } else {
    // The sign is sought only after the T, so the date's hyphens are never taken for an offset.
    // Example: 12:00:00+02:00 reads hours 2 and gives 10:00 UTC.
    size_t sign = s.find('+', t);
    if (sign == std::string::npos) sign = s.find('-', t);
    if (sign != std::string::npos) {
      bHasZone = 1;
      const char* h = s.c_str() + sign + 1;
      long long hours = 0;
      if (!ReadInt(h, hours)) hours = 0;
      offset = s[sign] == '+' ? hours : -hours;
    }
  }
  struct tm tmv = {};
  tmv.tm_year = int(f[0] - 1900);
  tmv.tm_mon = int(f[1] - 1);
  tmv.tm_mday = int(f[2]);
  tmv.tm_hour = int(f[3]);
  tmv.tm_min = int(f[4]);
  tmv.tm_sec = int(f[5]);
  return mkgmtime(&tmv) - offset * 3600;
}

void CWPList::MergeByTimestamp(CWPList& other, int bNewer) {
  for (auto& wp : other.m_items) {
    CWPData* existing = GetByWP(wp->sWP);
    if (!existing) {
      Append(std::move(wp));
      continue;
    }
    if (bNewer) {
      // Update keeps sWP, so m_byCode stays right, but it can change the hash, so the record index
      // is redone around it.
      Unindex(existing);
      existing->Update(*wp);
      m_byRecord.emplace(existing->nRecordHash, existing);
    }
    wp.reset();
  }
}

void CWPList::MergeByRecordContent(CWPList& other) {
  for (auto& wp : other.m_items) {
    if (AlreadyInList(*wp))
      wp.reset();
    else
      Append(std::move(wp));
  }
}

void CWPList::Clear() {
  m_items.clear();
  m_byCode.clear();
  m_byRecord.clear();
  sTimestamp.clear();
}

long long mkgmtime(const struct tm* t) {
  static const int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  long long year = 1900LL + t->tm_year;
  long long month = t->tm_mon;
  // tm_mon is brought into 0 to 11 by carrying whole years. y is the year before for January and
  // February, so a year's own leap day counts only from March on.
  year += month / 12;
  month %= 12;
  if (month < 0) {
    month += 12;
    --year;
  }
  long long y = month < 2 ? year - 1 : year;
  long long days = year * 365 + kDaysBefore[month] - 719050 + (y - 1968) / 4 - (y - 1900) / 100 +
                   (y - 1600) / 400 + t->tm_mday - 1;
  return ((days * 24 + t->tm_hour) * 60 + t->tm_min) * 60 + t->tm_sec;
}

// An ordered, owning list of waypoints with the time stamp of the newest file
// merged into it. Each input file is read into a list of its own and merged
// into the main list, by time stamp (a newer file updates shared waypoints) or
// by record content (identical records are dropped).
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CWPData.h"

class CWPList {
 public:
  CWPList() = default;
  CWPList(const CWPList&) = delete;
  CWPList& operator=(const CWPList&) = delete;
  ~CWPList() { Clear(); }

  std::string sTimestamp;

  // Appends `wp` (its record built) unless a waypoint with the same record
  // text is already here. Returns true when it was added.
  bool AddWP(std::unique_ptr<CWPData> wp);
  int AlreadyInList(const CWPData& wp) const;
  // The first waypoint whose code equals `code` exactly, or nullptr.
  CWPData* GetByWP(const std::string& code) const;

  // Merges `other` into this list and leaves `other` empty.
  void AddList(CWPList& other, const std::string& timestamp);
  int CompareTimestamps(const std::string& timestamp, int& bNewer);
  static long long ParseTime(const std::string& timestamp, int& bHasZone);
  void MergeByTimestamp(CWPList& other, int bNewer);
  void MergeByRecordContent(CWPList& other);
  void Clear();

  size_t size() const { return m_items.size(); }
  bool empty() const { return m_items.empty(); }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }

 private:
  void Append(std::unique_ptr<CWPData> wp);
  void Unindex(CWPData* wp);

  std::vector<std::unique_ptr<CWPData>> m_items;
  // Lookups that keep merging linear on large inputs: the first waypoint of
  // each code, and every waypoint by the hash of its record text.
  std::unordered_map<std::string, CWPData*> m_byCode;
  std::unordered_multimap<size_t, CWPData*> m_byRecord;
};

// Seconds since 1970-01-01T00:00:00 UTC of a broken-down UTC time (tm_year
// since 1900, tm_mon 0 to 11), in the proleptic Gregorian calendar.
long long mkgmtime(const struct tm* t);

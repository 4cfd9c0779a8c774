// Merging several input files: by time stamp, where a newer file updates the
// caches it shares with the list in place, or by record content.
#include <sys/time.h>

#include "QuilletTestSupport.h"

namespace {

// Builds one waypoint's XML with only its code and name set; the rest of Cache keeps its defaults,
// so two waypoints here differ only in these two values.
std::string Wpt(const std::string& code, const std::string& name) {
  Cache c;
  c.code = code;
  c.name = name;
  return CacheXml(c);
}

class MergeTest : public QuilletTest {
 protected:
  // "code:name" of every record, in order.
  std::vector<std::string> Merge(const std::vector<std::string>& options, const std::string& inputs) {
    std::vector<std::string> args = options;
    // Options come first, and all inputs go as one comma-separated argument, the form the usage
    // text gives for several input files.
    args.insert(args.end(), {"-q", "-o", "out.pdb", inputs});
    RunResult r = Run(args);
    EXPECT_EXIT_CODE(r, 0);
    std::vector<std::string> result;
    // A failed run returns an empty list rather than reading out.pdb, which may be absent or left
    // over from an earlier Merge in the same test.
    if (r.exitCode != 0) return result;
    Pdb pdb = ReadPdb("out.pdb");
    for (size_t i = 0; i < pdb.records.size(); ++i)
      result.push_back(pdb.Field(i, kCode) + ":" + pdb.Field(i, kName));
    return result;
  }
  // Both files hold GC1 and GC2, in different orders, and only the new one holds GC3. The output
  // order then shows whose order was kept, and the names show whose records won. An empty time
  // leaves out the file's time element.
  void WriteOldAndNew(const std::string& oldTime, const std::string& newTime) {
    Write("old.gpx", GpxDoc(Wpt("GC1", "old") + Wpt("GC2", "old"), oldTime));
    Write("new.gpx", GpxDoc(Wpt("GC2", "new") + Wpt("GC3", "new") + Wpt("GC1", "new"), newTime));
  }
};

using Codes = std::vector<std::string>;

TEST_F(MergeTest, ANewerFileUpdatesSharedCachesInPlaceAndAppendsTheRest) {
  WriteOldAndNew("2024-01-01T00:00:00Z", "2024-01-02T00:00:00Z");
  // old then new: the newer file overwrites GC1 and GC2 where old.gpx put them, then appends GC3.
  // new then old: the older file replaces nothing, so new.gpx's own order GC2, GC3, GC1 stays.
  EXPECT_EQ(Merge({}, "old.gpx,new.gpx"), (Codes{"GC1:new", "GC2:new", "GC3:new"}));
  EXPECT_EQ(Merge({}, "new.gpx,old.gpx"), (Codes{"GC2:new", "GC3:new", "GC1:new"}));
}

TEST_F(MergeTest, StampsWithAndWithoutZoneNeedFourteenDays) {
  // A zoned and an unzoned stamp must lie more than fourteen days apart: Jan 14 23:59:59 is one
  // second short of Jan 1 00:00:00Z plus fourteen days, Jan 15 00:00:01 one second past. Two
  // unzoned stamps need only one second. 22:00-03:00 is 01:00Z on Jan 1, so a stamp 1.5 s later
  // counts, and the leap-day stamp is earlier and does not.
  struct Case {
    std::string oldTime, newTime;
    bool newer;
  } cases[] = {
      {"2024-01-01T00:00:00Z", "2024-01-14T23:59:59", false},
      {"2024-01-01T00:00:00Z", "2024-01-15T00:00:01", true},
      {"2024-01-01T00:00:00", "2024-01-01T00:00:01", true},
      {"2024-01-01T10:00:00+05:30", "2024-01-01T05:00:00Z", false},
      {"2024-01-01T10:00:00+05:30", "2024-01-01T05:00:01Z", true},
      {"2023-12-31T22:00:00-03:00", "2024-01-01T01:00:01.5Z", true},
      {"2024-03-01T00:00:00Z", "2024-02-29T23:59:59Z", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.oldTime + " then " + k.newTime);
    WriteOldAndNew(k.oldTime, k.newTime);
    // A newer file updates GC1 and GC2 in place. Otherwise they keep old.gpx's names, and only
    // GC3, which old.gpx lacks, comes from new.gpx.
    Codes expected = k.newer ? Codes{"GC1:new", "GC2:new", "GC3:new"}
                             : Codes{"GC1:old", "GC2:old", "GC3:new"};
    EXPECT_EQ(Merge({}, "old.gpx,new.gpx"), expected);
  }
}

TEST_F(MergeTest, WithoutUsableStampsIdenticalRecordsAloneAreDropped) {
  WriteOldAndNew("2024-01-01T00:00:00Z", "2024-01-02T00:00:00Z");
  Codes both{"GC1:old", "GC2:old", "GC2:new", "GC3:new", "GC1:new"};
  // With -T every record of both files stays, in file order; only records equal in content are
  // dropped, as old.gpx read twice shows.
  EXPECT_EQ(Merge({"-T"}, "old.gpx,new.gpx"), both);
  EXPECT_EQ(Merge({"-T"}, "old.gpx,old.gpx"), (Codes{"GC1:old", "GC2:old"}));

  // "yesterday" is not a valid stamp, so even without -T the files merge by content.
  WriteOldAndNew("2024-01-01T00:00:00Z", "yesterday");
  EXPECT_EQ(Merge({}, "old.gpx,new.gpx"), both);

  // Once a file without a valid stamp is in, later files merge by content too.
  WriteOldAndNew("2024-01-01T00:00:00Z", "2024-01-05T00:00:00Z");
  // new.gpx is four days newer than old.gpx, but because it comes after a file stamped "later" it
  // only adds its records.
  Write("nostamp.gpx", GpxDoc(Wpt("GC9", "x"), "later"));
  EXPECT_EQ(Merge({}, "old.gpx,nostamp.gpx,new.gpx"),
            (Codes{"GC1:old", "GC2:old", "GC9:x", "GC2:new", "GC3:new", "GC1:new"}));
}

TEST_F(MergeTest, FilesWithoutTimeElementsUseTheirModificationTime) {
  // With no time elements the files are ordered by modification time, set a year apart here;
  // utimes takes the access time first, then the modification time.
  WriteOldAndNew("", "");
  struct timeval older[2] = {{1577836800, 0}, {1577836800, 0}};  // 2020-01-01
  struct timeval newer[2] = {{1609459200, 0}, {1609459200, 0}};  // 2021-01-01
  ASSERT_EQ(utimes(Path("old.gpx").c_str(), older), 0);
  ASSERT_EQ(utimes(Path("new.gpx").c_str(), newer), 0);
  EXPECT_EQ(Merge({}, "old.gpx,new.gpx"), (Codes{"GC1:new", "GC2:new", "GC3:new"}));
  EXPECT_EQ(Merge({}, "new.gpx,old.gpx"), (Codes{"GC2:new", "GC3:new", "GC1:new"}));
}

TEST_F(MergeTest, TheLastTimeElementOfAFileSetsItsStamp) {
  // old.gpx's time elements read, in order, 2024-01-20 (from GpxDoc), 2024-01-10 and 2024-01-01.
  // Only the last counts, so new.gpx at 2024-01-05 is newer and its GC1 wins; were the first used,
  // old.gpx would be newer.
  Write("old.gpx", GpxDoc("<metadata><time>2024-01-10T00:00:00Z</time></metadata>\n" +
                              Wpt("GC1", "old") + "<time>2024-01-01T00:00:00Z</time>\n",
                          "2024-01-20T00:00:00Z"));
  Write("new.gpx", GpxDoc(Wpt("GC1", "new"), "2024-01-05T00:00:00Z"));
  EXPECT_EQ(Merge({}, "old.gpx,new.gpx"), (Codes{"GC1:new"}));
}

TEST_F(MergeTest, ACodeTwiceInOneFile) {
  Write("in.gpx", GpxDoc(Wpt("GC1", "first") + Wpt("GC2", "x") + Wpt("GC1", "second"),
                         "2024-01-01T00:00:00Z"));
  // By stamp, the second GC1 replaces the first where it stood. With -T the two differ in content,
  // so all three records stay.
  EXPECT_EQ(Merge({}, "in.gpx"), (Codes{"GC1:second", "GC2:x"}));
  EXPECT_EQ(Merge({"-T"}, "in.gpx"), (Codes{"GC1:first", "GC2:x", "GC1:second"}));
}

}  // namespace

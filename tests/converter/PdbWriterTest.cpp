// The Palm database file: header, record list and records byte by byte, the
// database name, write failures and the 16-bit record count.
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "QuilletTestSupport.h"

namespace {

// Added to a Unix time in seconds, gives the value the database header stores for that moment, as
// before, after and the SOURCE_DATE_EPOCH cases use it.
constexpr uint32_t kPalmEpoch = 2082844800U;

class PdbWriterTest : public QuilletTest {
 protected:
  // `count` minimal waypoints W00000, W00001, ...
  std::string ManyWaypoints(int count) {
    std::string body;
    // About 48 bytes per line, so the string is sized once for all lines instead of growing as
    // they are added.
    body.reserve(size_t(count) * 48);
    char line[96];
    for (int i = 0; i < count; ++i) {
      // Five digits keep every name up to W65535 distinct and of one length.
      std::snprintf(line, sizeof line, "<wpt lat=\"1\" lon=\"2\"><name>W%05d</name></wpt>\n", i);
      body += line;
    }
    return GpxDoc(body);
  }
};

TEST_F(PdbWriterTest, TheWholeFileByteByByte) {
  Cache c;
  // With the extension off, CacheXml writes a plain waypoint, and the empty sym and type leave
  // those elements out.
  c.extension = false;
  c.code = "W1";
  c.desc = "N";
  c.lat = "1";
  c.lon = "2";
  c.sym = "";
  c.wptType = "";
  // A second waypoint in the same input; naming W1 on the command line selects only the first.
  Cache skipped = c;
  skipped.code = "W2";
  Write("in.gpx", GpxDoc(CacheXml(c) + CacheXml(skipped)));
  // before and after bracket the run, so the creation date taken from the clock can be checked to
  // lie between them.
  uint32_t before = uint32_t(std::time(nullptr)) + kPalmEpoch;
  RunResult r = Run({"-q", "-o", "out.pdb", "in.gpx", "W1"});
  uint32_t after = uint32_t(std::time(nullptr)) + kPalmEpoch;
  ASSERT_EXIT_CODE(r, 0);

  std::string bytes = ReadFile(Path("out.pdb"));
  // Ten fields, each ended by 0x01; the NUL that ends the record is added below.
  const std::string record = "N\x01W1\x01N 1\xb0 00.000 E 002\xb0 00.000\x01\x01\x01\x01\x01\x01\x01\x01";
  // The 32-byte name field: "sTbk-" plus the output name without ".pdb", padded with NULs.
  std::string expected = std::string("sTbk-out") + std::string(24, '\0');
  expected += std::string("\x00\x00", 2) + std::string("\x00\x01", 2);   // attributes, version
  // The dates depend on the clock, so they are copied from the file here and checked against
  // before and after at the end.
  expected += bytes.substr(36, 8);                                         // the two dates
  expected += std::string(4, '\0') + std::string("\x00\x00\x00\x01", 4);  // backup, mod number
  expected += std::string(8, '\0') + "ImptsTbk" + std::string(8, '\0');   // info offsets, seed, next
  expected += std::string("\x00\x01", 2);                                  // one record
  // The one record-list entry: data starts at 88, which is the 78-byte header, 8 bytes for this
  // entry and 2 gap bytes; attributes and id are zero.
  expected += std::string("\x00\x00\x00\x58", 4) + std::string(4, '\0');  // at 88, attributes, id
  expected += std::string(2, '\0') + record + '\0';
  EXPECT_EQ(bytes, expected);

  Pdb pdb = Pdb::Parse(bytes);
  EXPECT_GE(pdb.created, before);
  EXPECT_LE(pdb.created, after);
  EXPECT_EQ(pdb.modified, pdb.created);
}

// SOURCE_DATE_EPOCH (seconds since 1970) stands for now in both dates, so
// that a second run writes the same bytes. A value that is not such a count,
// or one past what the header's 32 bits hold, stops the conversion.
TEST_F(PdbWriterTest, SourceDateEpochFixesBothDates) {
  Write("in.gpx", GpxDoc(CacheXml(Cache())));
  // 0 maps to kPalmEpoch itself, and leading zeros read as decimal (007 is 7). 2212122495 is the
  // largest accepted value, since adding kPalmEpoch gives exactly UINT32_MAX.
  struct Good {
    std::string value;
    uint32_t stamp;
  } good[] = {
      {"0", kPalmEpoch},
      {"1700000000", 1700000000U + kPalmEpoch},
      {"007", 7 + kPalmEpoch},
      {"2212122495", UINT32_MAX},
  };
  for (const Good& k : good) {
    SCOPED_TRACE(k.value);
    ASSERT_EXIT_CODE(Run({"-q", "-o", "out.pdb", "in.gpx"}, {"SOURCE_DATE_EPOCH=" + k.value}), 0);
    Pdb p = ReadPdb("out.pdb");
    EXPECT_EQ(p.created, k.stamp);
    EXPECT_EQ(p.modified, k.stamp);
  }

  const std::string written = ReadFile(Path("out.pdb"));
  // Empty, signed, padded, fractional and exponent forms are refused, as are one past the largest
  // value and a number too long for any integer type.
  for (std::string bad : {"", "-1", "+5", " 5", "5 ", "1.5", "1e9", "x", "2212122496",
                          "99999999999999999999999"}) {
    SCOPED_TRACE("\"" + bad + "\"");
    RunResult r = Run({"-q", "-o", "out.pdb", "in.gpx"}, {"SOURCE_DATE_EPOCH=" + bad});
    EXPECT_EXIT_CODE(r, 1);
    EXPECT_EQ(r.out, "SOURCE_DATE_EPOCH must be a number of seconds from 0 to 2212122495, not \"" +
                         bad + "\".\n");
    // Each refused run leaves out.pdb exactly as the last good run wrote it.
    EXPECT_EQ(ReadFile(Path("out.pdb")), written);
  }
  // No temporary file is left beside out.pdb.
  EXPECT_EQ(Listing(), (std::vector<std::string>{"in.gpx", "out.pdb"}));
}

TEST_F(PdbWriterTest, HeaderFieldsOfALargerDatabase) {
  std::string body;
  for (int i = 0; i < 3; ++i) {
    Cache c;
    c.code = "GC" + std::to_string(100 + i);
    c.longDesc = std::string(size_t(100 * (i + 1)), 'x');
    body += CacheXml(c);
  }
  Conversion conv = Convert(GpxDoc(body), {"-q"});
  ASSERT_EXIT_CODE(conv.run, 0);
  const Pdb& p = conv.pdb;
  EXPECT_EQ(p.name, "sTbk-out");
  EXPECT_EQ(p.attributes, 0);
  EXPECT_EQ(p.version, 1);
  EXPECT_EQ(p.backup, 0u);
  EXPECT_EQ(p.modNumber, 1u);
  EXPECT_EQ(p.appInfo, 0u);
  EXPECT_EQ(p.sortInfo, 0u);
  EXPECT_EQ(p.type, "Impt");
  EXPECT_EQ(p.creator, "sTbk");
  EXPECT_EQ(p.seed, 0u);
  EXPECT_EQ(p.nextList, 0u);
  ASSERT_EQ(p.count, 3);
  // The first record follows the 78-byte header, three 8-byte list entries and 2 gap bytes: 78 +
  // 24 + 2 = 104.
  EXPECT_EQ(p.offsets[0], 80u + 24u);
  EXPECT_EQ(p.Codes(), (std::vector<std::string>{"GC100", "GC101", "GC102"}));
}

TEST_F(PdbWriterTest, DatabaseNameComesFromTheOutputFileName) {
  Write("in.gpx", GpxDoc(CacheXml(Cache())));
  // Only a final ".pdb", in any case, is cut, and only from the last path part. "sTbk-" plus 26
  // characters is 31, which leaves room for the NUL in the 32-byte field.
  struct Case {
    std::string output, name;
  } cases[] = {
      {"out.PDB", "sTbk-out"},
      {"caches.pdb.bak", "sTbk-caches.pdb.bak"},
      {"temp_palm.prc", "sTbk-temp_palm.prc"},
      {"sub.pdb/plain", "sTbk-plain"},
      {".pdb", "sTbk-"},
      {std::string(40, 'n') + ".pdb", "sTbk-" + std::string(26, 'n')},
  };
  // A folder named sub.pdb shows that ".pdb" in a folder name is not cut.
  mkdir(Path("sub.pdb").c_str(), 0700);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.output);
    RunResult r = Run({"-q", "-o", k.output, "in.gpx"});
    ASSERT_EXIT_CODE(r, 0);
    Pdb p = ReadPdb(k.output);
    EXPECT_EQ(p.name, k.name);
    EXPECT_LE(p.name.size(), 31u);
  }
}

TEST_F(PdbWriterTest, AnExistingFileIsReplacedAndANewOneHasTheUsersMode) {
  Write("in.gpx", GpxDoc(CacheXml(Cache())));
  // The 100000 bytes are far more than the new database needs. A count of one, and Parse finding
  // no trailing bytes, show the file was replaced and not overwritten in part.
  Write("old.pdb", std::string(100000, 'j'));
  chmod(Path("old.pdb").c_str(), 0644);
  ASSERT_EXIT_CODE(Run({"-q", "-o", "old.pdb", "in.gpx"}), 0);
  EXPECT_EQ(ReadPdb("old.pdb").count, 1);
  struct stat st;
  ASSERT_EQ(stat(Path("old.pdb").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);  // a replaced file keeps its access mode

  // A new file gets the mode the user's umask gives every new file.
  const mode_t old = umask(022);
  ASSERT_EXIT_CODE(Run({"-q", "-o", "new.pdb", "in.gpx"}), 0);
  ASSERT_EQ(stat(Path("new.pdb").c_str(), &st), 0);
  // The modes match 0666 with the umask's bits cleared: 0644 under 022 here, 0640 under 027 below.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  umask(027);
  ASSERT_EXIT_CODE(Run({"-q", "-o", "other.pdb", "in.gpx"}), 0);
  ASSERT_EQ(stat(Path("other.pdb").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Restores the test process's umask so later tests see it unchanged.
  umask(old);

  // A link is written through: the file it names is replaced, the link stays.
  mkdir(Path("real").c_str(), 0700);
  Write("real/target.pdb", "old");
  // The target is relative, so it resolves against the link's folder, the test folder.
  ASSERT_EQ(symlink("real/target.pdb", Path("link.pdb").c_str()), 0);
  ASSERT_EXIT_CODE(Run({"-q", "-o", "link.pdb", "in.gpx"}), 0);
  ASSERT_EQ(lstat(Path("link.pdb").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadPdb("real/target.pdb").count, 1);
  // No temporary file remains, and the database stays inside real.
  EXPECT_EQ(Listing(), (std::vector<std::string>{"in.gpx", "link.pdb", "new.pdb", "old.pdb", "other.pdb", "real"}));
}

TEST_F(PdbWriterTest, FailuresToWriteAreReportedAndLeaveNoFile) {
  Write("in.gpx", GpxDoc(CacheXml(Cache())));
  mkdir(Path("dir").c_str(), 0700);
  // A missing folder, a path that is a folder, and a device on which every write fails for lack of
  // space.
  for (std::string output : {std::string("missing/out.pdb"), std::string("dir"),
                             std::string("/dev/full")}) {
    SCOPED_TRACE(output);
    RunResult r = Run({"-q", "-o", output, "in.gpx"});
    EXPECT_EXIT_CODE(r, 1);
    EXPECT_EQ(r.out, "Error writing output file: " + output + "\n");
  }
  struct stat st;
  ASSERT_EQ(stat("/dev/full", &st), 0);  // a device is never removed
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A write that fails part way (a full disk, a file size limit) never harms
// the database that was there: quillet writes beside it and renames.
TEST_F(PdbWriterTest, AFailedWriteLeavesThePreviousDatabaseAsItWas) {
  Write("small.gpx", GpxDoc(CacheXml(Cache())));
  ASSERT_EXIT_CODE(Run({"-q", "-o", "out.pdb", "small.gpx"}), 0);
  const std::string previous = ReadFile(Path("out.pdb"));
  Cache c;
  // Twenty caches with 3000-byte descriptions make a database past the 16384-byte limit; the same
  // input fits within the 1 MiB limit below.
  c.html = "False";
  c.longDesc = std::string(3000, 'x');
  std::string body;
  for (int i = 0; i < 20; ++i) {
    c.code = "GC" + std::to_string(2000 + i);
    body += CacheXml(c);
  }
  Write("in.gpx", GpxDoc(body));
  // The run must fail and report the same way whether the file-size signal is ignored or left at
  // its default action, which ends the process.
  for (bool ignoredByCaller : {true, false}) {
    SCOPED_TRACE(ignoredByCaller ? "SIGXFSZ ignored by the caller" : "SIGXFSZ at its default");
    RunResult r = RunWithFileSizeLimit({"-o", "out.pdb", "in.gpx"}, 16384, ignoredByCaller);
    EXPECT_EXIT_CODE(r, 1);
    EXPECT_EQ(r.out, "Error writing output file: out.pdb\n");
    EXPECT_EQ(ReadFile(Path("out.pdb")), previous);
    // No temporary file from the failed attempt is left behind.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"in.gpx", "out.pdb", "small.gpx"}));

    // With no earlier database, a failed write leaves no file at all.
    r = RunWithFileSizeLimit({"-q", "-o", "new.pdb", "in.gpx"}, 16384, ignoredByCaller);
    EXPECT_EXIT_CODE(r, 1);
    EXPECT_FALSE(FileExists(Path("new.pdb")));
  }
  // Within the limit the same run replaces the database.
  ASSERT_EXIT_CODE(RunWithFileSizeLimit({"-q", "-o", "out.pdb", "in.gpx"}, 1 << 20, false), 0);
  EXPECT_EQ(ReadPdb("out.pdb").count, 20);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"in.gpx", "out.pdb", "small.gpx"}));
}

TEST_F(PdbWriterTest, MoreThan65535WaypointsAreRefused) {
  // One more than the header's 16-bit record count can hold.
  Write("in.gpx", ManyWaypoints(65536));
  RunResult r = Run({"-o", "out.pdb", "in.gpx"});
  EXPECT_EXIT_CODE(r, 1);
  EXPECT_EQ(r.out, "Too many waypoints to convert: 65536 selected, but a database holds at most 65535.\n");
  EXPECT_FALSE(FileExists(Path("out.pdb")));

  // Excluding one waypoint brings the count to exactly 65535, the largest accepted; the rest keep
  // their input order from W00001 to W65535.
  r = Run({"-q", "--excl=W00000", "-o", "out.pdb", "in.gpx"});
  ASSERT_EXIT_CODE(r, 0);
  Pdb p = ReadPdb("out.pdb");
  ASSERT_EQ(p.count, 65535);
  EXPECT_EQ(p.Field(0, kCode), "W00001");
  EXPECT_EQ(p.Field(65534, kCode), "W65535");
}

}  // namespace

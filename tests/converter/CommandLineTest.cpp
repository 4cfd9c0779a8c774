// The command line: options, usage, version, exit codes, default output name,
// the listing and what -q silences.
#include "QuilletTestSupport.h"

namespace {

class CommandLineTest : public QuilletTest {
 protected:
  // Two caches: GC1001 in Washington and GC1002 in Texas carrying a travel bug.
  void WriteTwoCaches(const std::string& name = "in.gpx") {
    Cache a;
    a.shortDesc = "First.";
    Cache b = a;
    b.code = "GC1002";
    b.name = "\"Second\" Cache";
    b.state = "Texas";
    b.difficulty = "1.5";
    b.terrain = "4.5";
    b.bugs = "Travel Bug One";
    Write(name, GpxDoc(CacheXml(a) + CacheXml(b)));
  }
};

TEST_F(CommandLineTest, TheApplicationsCommandLineIsSilentAndWritesTheDatabase) {
  WriteTwoCaches();
  RunResult r = Run({"-d", "-O", "-L", "-s", "-S", "-N", "5", "-q", "-o", "out.pdb", "in.gpx"});
  EXPECT_EXIT_CODE(r, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadPdb("out.pdb").count, 2);
}

TEST_F(CommandLineTest, WithoutQuietTheConversionIsCounted) {
  WriteTwoCaches();
  RunResult r = Run({"-o", "out.pdb", "in.gpx"});
  EXPECT_EXIT_CODE(r, 0);
  EXPECT_EQ(r.out, "2 waypoints converted.\n");
  RunResult one = Run({"-o", "out.pdb", "in.gpx", "GC1002"});
  EXPECT_EQ(one.out, "1 waypoint converted.\n");
}

TEST_F(CommandLineTest, FaultyCommandLinesPrintTheUsageAndExitWith2) {
  WriteTwoCaches();
  struct Case {
    std::vector<std::string> args;
    bool diagnostic;  // getopt_long's own message on standard error
  } cases[] = {
      {{}, false},
      {{"-q"}, false},
      {{"-x", "in.gpx"}, true},
      {{"in.gpx", "-o"}, true},
      {{"-N", "5x", "in.gpx"}, false},
      {{"-N", "", "in.gpx"}, false},
      {{"-N", "99999999999999999999", "in.gpx"}, false},
      {{"--state", "in.gpx"}, false},  // "in.gpx" is taken as the state: no operand left
      {{"--bogus=1", "in.gpx"}, true},
      {{"--filter=missing.txt", "in.gpx"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    RunResult r = Run(c.args);
    EXPECT_EXIT_CODE(r, 2);
    EXPECT_NE(r.out.find(UsageText(QUILLET_BIN)), std::string::npos) << r.out;
    EXPECT_EQ(!r.err.empty(), c.diagnostic) << r.err;
    EXPECT_FALSE(FileExists(Path("in.pdb")));
  }
}

TEST_F(CommandLineTest, VersionWinsOverEveryOtherOption) {
  for (auto args : {std::vector<std::string>{"-v"}, {"-v", "-N", "5x", "--bogus"},
                    {"-q", "in.gpx", "-v"}}) {
    RunResult r = Run(args);
    EXPECT_EXIT_CODE(r, 0);
    EXPECT_EQ(r.out.rfind("Quillet 1.8.7+zip", 0), 0u) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  }
}

TEST_F(CommandLineTest, HelpAndVersionAnswerOnStandardOutputAndExitWith0) {
  const std::string version = Run({"-v"}).out;
  for (auto args : {std::vector<std::string>{"--version"}, {"--vers"}, {"-q", "--version", "-N", "5x"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    RunResult r = Run(args);
    EXPECT_EXIT_CODE(r, 0);
    EXPECT_EQ(r.out, version);
    EXPECT_EQ(r.err, "");
  }
  for (auto args : {std::vector<std::string>{"--help"}, {"--he"}, {"--help", "-N", "5x", "in.gpx"},
                    {"-v", "--help"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    RunResult r = Run(args);
    EXPECT_EXIT_CODE(r, 0);
    EXPECT_EQ(r.err, "");
    // The usage text first, then a line for every option saying what it does.
    ASSERT_EQ(r.out.rfind(UsageText(QUILLET_BIN), 0), 0u) << r.out;
    for (const char* option :
         {"-a", "-A", "-b", "-B", "-C", "-d", "-D", "-f", "-F", "-h", "-H", "-l", "-L", "-N max_log_count",
          "-o output_file", "-O", "-q", "-s", "-S", "-t", "-T", "-v, --version", "--help", "--cont=container",
          "--country=country", "--sym=symbol", "--state=state", "--owner=cache_owner", "--type=cache_type",
          "--radius=distance,lat,lon", "--radius=distance,waypoint", "--excl=waypoint_list", "--filter=file"}) {
      const std::string line = std::string("\n  ") + option + " ";
      const std::string alone = std::string("\n  ") + option + "\n";
      EXPECT_TRUE(r.out.find(line) != std::string::npos || r.out.find(alone) != std::string::npos) << option;
    }
    size_t start = UsageText(QUILLET_BIN).size();  // the descriptions fit a terminal's 80 columns
    for (size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
      EXPECT_LE(end - start, 80u) << r.out.substr(start, end - start);
  }
  // The faulty command lines' usage text stays as it was.
  EXPECT_EQ(Run({}).out, UsageText(QUILLET_BIN));
}

TEST_F(CommandLineTest, NegativeLogCountIsAcceptedAndStoresNoLogs) {
  Cache c;
  c.logs = Log("2024-01-02T00:00:00", "Found it", "Finder", "Nice.");
  Conversion conv = Convert(GpxDoc(CacheXml(c)), {"-N", "-3"});
  ASSERT_EXIT_CODE(conv.run, 0);
  EXPECT_EQ(conv.pdb.Field(0, kLogs), "");
  Conversion blanks = Convert(GpxDoc(CacheXml(c)), {"-N", "  +1"});
  ASSERT_EXIT_CODE(blanks.run, 0);
  EXPECT_NE(blanks.pdb.Field(0, kLogs), "");
}

TEST_F(CommandLineTest, DefaultOutputIsNamedAfterTheFirstInput) {
  struct Case {
    std::string input, created;
  } cases[] = {
      {"a.gpx,b.gpx,c.gpx", "a.pdb"},
      {"caches", "caches.pdb"},
      {"old.maps/caches", "old.maps/caches.pdb"},
      {"in/caches.v2.gpx", "in/caches.v2.pdb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    size_t start = 0;
    while (start <= c.input.size()) {  // every named input exists
      size_t comma = c.input.find(',', start);
      Write(c.input.substr(start, comma == std::string::npos ? comma : comma - start),
            GpxDoc(CacheXml(Cache())));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    RunResult r = Run({"-q", c.input});
    EXPECT_EXIT_CODE(r, 0);
    EXPECT_TRUE(FileExists(Path(c.created)));
  }
}

TEST_F(CommandLineTest, ListingPrintsSelectedWaypointsAndWritesNothing) {
  WriteTwoCaches();
  RunResult r = Run({"-l", "-s", "-o", "out.pdb", "in.gpx"});
  EXPECT_EXIT_CODE(r, 0);
  EXPECT_EQ(r.out,
            "WP\tDiff\tTerr\tTB\tName\n"
            "GC1001  \t2  \t3  \t \tTest Cache\n"
            "GC1002  \t1.5\t4.5\t*\tSecond Cache\n");
  EXPECT_FALSE(FileExists(Path("out.pdb")));

  RunResult none = Run({"-l", "--state=ohio", "in.gpx"});
  EXPECT_EXIT_CODE(none, 0);
  EXPECT_EQ(none.out, "WP\tDiff\tTerr\tTB\tName\n");
}

TEST_F(CommandLineTest, OptionsFollowTheGetoptLongConventions) {
  WriteTwoCaches();
  // Options after the operand, an abbreviated long option, an attached argument.
  RunResult r = Run({"in.gpx", "--sta=tex", "-l", "-N5"});
  EXPECT_EXIT_CODE(r, 0);
  EXPECT_EQ(r.out, "WP\tDiff\tTerr\tTB\tName\nGC1002  \t1.5\t4.5\t*\t\"Second\" Cache\n");

  // "--" ends the options: "-l" is then a waypoint code.
  RunResult dashes = Run({"-o", "out.pdb", "--", "in.gpx", "-l"});
  EXPECT_EXIT_CODE(dashes, 1);
  EXPECT_EQ(dashes.out, "No waypoints to convert.\n");

  // With POSIXLY_CORRECT the options end at the first operand.
  RunResult posix = Run({"-o", "out.pdb", "in.gpx", "-l"}, {"POSIXLY_CORRECT=1"});
  EXPECT_EXIT_CODE(posix, 1);
  EXPECT_EQ(posix.out, "No waypoints to convert.\n");
}

TEST_F(CommandLineTest, WaypointOperandsMatchExactly) {
  WriteTwoCaches();
  RunResult r = Run({"-l", "in.gpx", "GC1002", "gc1001", "GC100"});
  EXPECT_EXIT_CODE(r, 0);
  EXPECT_EQ(r.out, "WP\tDiff\tTerr\tTB\tName\nGC1002  \t1.5\t4.5\t*\t\"Second\" Cache\n");
}

TEST_F(CommandLineTest, InputsAreReadInOrderAndEmptyNamesSkipped) {
  WriteTwoCaches("b.gpx");
  Cache c;
  c.code = "GC0001";
  Write("a.gpx", GpxDoc(CacheXml(c)));
  RunResult r = Run({"-q", "-o", "out.pdb", ",a.gpx,,b.gpx,"});
  EXPECT_EXIT_CODE(r, 0);
  EXPECT_EQ(ReadPdb("out.pdb").Codes(), (std::vector<std::string>{"GC0001", "GC1001", "GC1002"}));
}

}  // namespace

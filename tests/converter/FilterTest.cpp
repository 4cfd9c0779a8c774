// Selecting waypoints: flag filters, the text filters of the long options,
// the exclusion list, the filter file and the radius filter.
#include "QuilletTestSupport.h"

namespace {

using Codes = std::vector<std::string>;

class FilterTest : public QuilletTest {
 protected:
  void SetUp() override {
    QuilletTest::SetUp();
    Cache ohio;
    ohio.shortDesc = "Described.";
    ohio.code = "GC12";
    ohio.state = "Ohio";
    ohio.container = "Micro";
    ohio.owner = "Alice";
    ohio.lat = "40.0";
    ohio.lon = "-83.0";
    Cache texas = Cache();
    texas.shortDesc = ohio.shortDesc;
    texas.code = "GC123";
    texas.state = "Texas";
    texas.type = "Multi-cache";
    texas.owner = "Bob";
    texas.bugs = "Bug";
    texas.lat = "40.05";  // 5.55 km north of GC12
    texas.lon = "-83.0";
    Cache found;
    found.shortDesc = ohio.shortDesc;
    found.code = "XGC12Y";
    found.sym = "Geocache Found";
    found.state = "";
    found.country = "Germany";
    found.available = "False";
    found.lat = "40.2";  // 22.2 km north of GC12
    found.lon = "-83.0";
    Cache nowhere;
    nowhere.shortDesc = ohio.shortDesc;
    nowhere.code = "GC999";
    nowhere.state = "Ohio";
    nowhere.lat = "";
    nowhere.lon = "";
    nowhere.archived = "True";
    Write("in.gpx", GpxDoc(CacheXml(ohio) + CacheXml(texas) + CacheXml(found) + CacheXml(nowhere)));
  }

  // The codes of the selected waypoints, from the listing.
  Codes Selected(std::vector<std::string> options) {
    options.insert(options.end(), {"-l", "in.gpx"});
    RunResult r = Run(options);
    EXPECT_EXIT_CODE(r, 0);
    const std::string heading = "WP\tDiff\tTerr\tTB\tName\n";
    size_t pos = r.out.find(heading);
    EXPECT_NE(pos, std::string::npos) << r.out;
    Codes codes;
    if (pos == std::string::npos) return codes;
    for (pos += heading.size(); pos < r.out.size();) {
      codes.push_back(r.out.substr(pos, r.out.find_first_of(" \t", pos) - pos));
      size_t end = r.out.find('\n', pos);
      if (end == std::string::npos) break;
      pos = end + 1;
    }
    return codes;
  }
};

TEST_F(FilterTest, TextAndFlagFilters) {
  struct Case {
    std::vector<std::string> options;
    Codes selected;
  } cases[] = {
      {{}, {"GC12", "GC123", "XGC12Y", "GC999"}},
      {{"--state=tex"}, {"GC123"}},
      {{"--state=OHIO"}, {"GC12", "GC999"}},
      {{"--state=ohio", "--state=texas"}, {"GC12", "GC123", "GC999"}},
      {{"--state=ohio:texas"}, {"GC12", "GC123", "GC999"}},
      {{"--state=ohio:"}, {"GC12", "GC999"}},
      {{"--state=ohio", "--state="}, {"GC12", "GC999"}},
      {{"--state=:ohio"}, {}},
      {{"--country=germ"}, {"XGC12Y"}},
      {{"--cont=micro"}, {"GC12"}},
      {{"--type=multi"}, {"GC123"}},
      {{"--owner=ali"}, {"GC12"}},
      {{"--sym=geocache"}, {"GC12", "GC123", "XGC12Y", "GC999"}},
      {{"--sym=found"}, {"XGC12Y"}},
      {{"-f"}, {"XGC12Y"}},
      {{"-F"}, {"GC12", "GC123", "GC999"}},
      {{"-b"}, {"GC123"}},
      {{"-a"}, {"GC12", "GC123"}},
      {{"-A"}, {"XGC12Y", "GC999"}},
      {{"--excl=GC12"}, {"GC999"}},
      {{"--excl=gc99:123"}, {"GC12", "XGC12Y"}},
      {{"--state=ohio", "--cont=micro"}, {"GC12"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::PrintToString(k.options));
    EXPECT_EQ(Selected(k.options), k.selected);
  }
}

TEST_F(FilterTest, FiltersThatLeaveNothingEndTheRunWithoutAFile) {
  for (auto options : {std::vector<std::string>{"-a", "-A"}, {"-f", "-F"}}) {
    options.insert(options.end(), {"-o", "out.pdb", "in.gpx"});
    RunResult r = Run(options);
    EXPECT_EXIT_CODE(r, 1);
    EXPECT_EQ(r.out, "No waypoints to convert.\n");
    EXPECT_FALSE(FileExists(Path("out.pdb")));
  }
}

TEST_F(FilterTest, RadiusFilter) {
  struct Case {
    std::string radius;
    Codes selected;
  } cases[] = {
      {"6km,GC12", {"GC12", "GC123"}},
      {"5km,GC12", {"GC12"}},
      {"6K,40,-83", {"GC12", "GC123"}},
      {"3.1,40,-83", {"GC12", "GC123"}},  // the default unit is the nautical mile
      {"2.9,40,-83", {"GC12"}},
      {"14mi,GC12", {"GC12", "GC123", "XGC12Y"}},
      {"13mi,GC12", {"GC12", "GC123"}},
      {"0,GC12", {"GC12"}},
      {"1,-90,-180", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.radius);
    EXPECT_EQ(Selected({"-q", "--radius=" + k.radius}), k.selected);
  }
  // The last --radius wins; the centre line names the waypoint.
  EXPECT_EQ(Selected({"--radius=1km,GC12", "--radius=100km,XGC12Y", "-a"}), (Codes{"GC12", "GC123"}));
  RunResult r = Run({"-l", "--radius=1km,XGC12Y", "in.gpx"});
  EXPECT_EQ(r.out.rfind("Filtering by distance from XGC12Y (40.20000, -83.00000)\n", 0), 0u) << r.out;
  r = Run({"-q", "-l", "--radius=1km,XGC12Y", "in.gpx"});
  EXPECT_EQ(r.out.find("Filtering"), std::string::npos) << r.out;
}

TEST_F(FilterTest, InvalidRadiusFiltersExitWith2) {
  struct Case {
    std::string radius, message;
  } cases[] = {
      {"10", ""},
      {",40,-83", ""},
      {"10,40,", ""},
      {"10,,-83", ""},
      {"-1,40,-83", ""},
      {"nan,40,-83", ""},
      {"inf,40,-83", ""},
      {"1,90.5,0", ""},
      {"1,0,180", ""},
      {"1,nan,0", ""},
      {"10,GC1", "Unknown waypoint ID - GC1\n"},
      {"10,gc12", "Unknown waypoint ID - gc12\n"},
      {"10,GC999", ""},  // a waypoint without coordinates is no centre
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.radius);
    for (const char* quiet : {"-q", "-l"}) {
      RunResult r = Run({quiet, "--radius=" + k.radius, "-o", "out.pdb", "in.gpx"});
      EXPECT_EXIT_CODE(r, 2);
      EXPECT_EQ(r.out, k.message + "Invalid radius filter specification.\n");
    }
  }
  EXPECT_EQ(Selected({"--radius=100000km,0,-180"}), (Codes{"GC12", "GC123", "XGC12Y"}));
}

TEST_F(FilterTest, FilterFiles) {
  Write("f.txt",
        "# comment line without equals sign\n"
        "State = Ohio\r\n"
        "radius=2mi,40,-83\n"
        "filter=other.txt\n"
        "colour=red\n"
        "help=yes\n"      // the options that are no filters
        "version=1\n"
        "=\n");
  RunResult r = Run({"--filter=f.txt", "-l", "in.gpx"});
  EXPECT_EXIT_CODE(r, 0);
  EXPECT_EQ(r.out, "2 valid filters read from: f.txt\nWP\tDiff\tTerr\tTB\tName\nGC12    \t2  \t3  \t \tTest Cache\n");

  Write("one.txt", "owner=bob\n");
  EXPECT_EQ(Run({"--filter", "one.txt", "-l", "in.gpx"}).out.rfind("1 valid filter read from: one.txt\n", 0), 0u);
  // -q silences the count only when it comes before --filter.
  EXPECT_EQ(Run({"-q", "--filter=one.txt", "-l", "in.gpx"}).out.find("valid filter"), std::string::npos);
  EXPECT_NE(Run({"--filter=one.txt", "-q", "-l", "in.gpx"}).out.find("1 valid filter read"), std::string::npos);

  RunResult missing = Run({"-q", "--filter=missing.txt", "in.gpx"});
  EXPECT_EXIT_CODE(missing, 2);
  EXPECT_EQ(missing.out.rfind("Can't open filter file: missing.txt\nUsage: ", 0), 0u) << missing.out;
}

TEST_F(FilterTest, LongFilterFileLinesAreReadWhole) {
  std::string codes;
  for (int i = 0; i < 100; ++i) codes += "ZZ" + std::to_string(1000 + i) + ":";
  Write("excl.txt", "excl=" + codes + "GC12\n");  // GC12 stands after byte 511
  ASSERT_GT(codes.size(), 520u);
  EXPECT_EQ(Selected({"--filter=excl.txt"}), (Codes{"GC999"}));
}

}  // namespace

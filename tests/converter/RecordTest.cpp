// How a waypoint becomes a Stowbook record: the ten fields, the notes with
// their option lines and limit, coordinates, hints, names and logs.
#include "QuilletTestSupport.h"

namespace {

class RecordTest : public QuilletTest {};

TEST_F(RecordTest, EveryFieldOfACacheWithAllNoteOptions) {
  Cache c;
  c.bugs = "Bug A,Bug B";
  c.shortDesc = "<p>Short one.</p>";
  c.longDesc = "<p>Long <b>two</b>.</p>";
  c.hints = "Look [under] the rock";
  // The log_wpt element adds a coordinate line to the log: 47.6 becomes N 47° 36.000 and -122.3
  // becomes W 122° 18.000.
  c.logs = Log("2004-05-06T07:08:09", "Found it", "Finder", "Great <b>hide</b>", "False",
               "          <groundspeak:log_wpt lat=\"47.6\" lon=\"-122.3\"/>\n");
  // The option lines appear in a fixed order (Owner, Date, Location, Container, Bugs, Status),
  // then a blank line before the descriptions.
  Conversion conv = Convert(GpxDoc(CacheXml(c)), {"-O", "-D", "-L", "-C", "-B", "-S", "-t", "-N", "5"});
  ASSERT_EXIT_CODE(conv.run, 0);
  ASSERT_EQ(conv.pdb.count, 1);
  // Dates print as MM/DD/YY: the waypoint time 2003-06-29 gives 06/29/03 and the log's 2004-05-06
  // gives 05/06/04. Hint letters outside brackets are rotated by 13, so "Look" becomes "Ybbx"
  // while "[under]" stays. Terrain (3) comes before difficulty (2).
  EXPECT_EQ(conv.pdb.Fields(0),
            (std::vector<std::string>{
                "Test Cache",
                "GC1001",
                "N 47\xb0 30.000 W 122\xb0 15.000",
                "Owner: Owner\nDate: 06/29/03\nLocation: Washington, United States\n"
                "Container: Small\nBugs: Bug A, Bug B\nStatus: Active\n\nShort one.\n\nLong two.",
                "Ybbx [under] gur ebpx",
                "Traditional Cache",
                "Took: \nLeft: \nTB: ",
                "3",
                "2",
                "05/06/04\x02" "Finder (Found it)\nN 47\xb0 36.000 W 122\xb0 18.000\n\nGreat hide",
            }));
}

TEST_F(RecordTest, PlainWaypointHasOnlyNameCodeAndCoordinates) {
  Cache c;
  c.extension = false;
  c.desc = "Plain point";
  c.sym = "";
  c.wptType = "";
  c.time = "";
  // Without the cache extension, sym or type, nothing feeds notes, hints, type or logs, so even
  // -O, -L and -S add no lines.
  Conversion conv = Convert(GpxDoc(CacheXml(c)), {"-O", "-L", "-S", "-N", "5"});
  ASSERT_EXIT_CODE(conv.run, 0);
  EXPECT_EQ(conv.pdb.Fields(0),
            (std::vector<std::string>{"Plain point", "GC1001", "N 47\xb0 30.000 W 122\xb0 15.000",
                                      "", "", "", "", "", "", ""}));
}

// Coordinates become degrees and minutes with three decimals: -33.865 gives S 33° and 0.865 × 60 =
// 51.900 minutes. Longitude degrees are padded to three digits, as 008 for 8.1.
TEST_F(RecordTest, CoordinateTexts) {
  struct Case {
    std::string lat, lon, text;
  } cases[] = {
      {"47.5", "-122.25", "N 47\xb0 30.000 W 122\xb0 15.000"},
      {"5.05", "8.1", "N 5\xb0 03.000 E 008\xb0 06.000"},
      {"-33.865", "151.2094", "S 33\xb0 51.900 E 151\xb0 12.564"},
      {"0", "0", "N 0\xb0 00.000 E 000\xb0 00.000"},
      {"-90", "180", "S 90\xb0 00.000 E 180\xb0 00.000"},
      // No coordinates, and values that are none: no text at all.
      {"", "8.1", ""},
      {"91", "0", ""},
      {"0", "-180.5", ""},
      {"nan", "1", ""},
      {"1", "inf", ""},
      {"1e300", "1", ""},
      {"-3e9", "-3e9", ""},
  };
  // A latitude past ±90, a longitude past ±180, NaN, infinity or a missing value gives an empty
  // field rather than an error; every run must still exit with 0.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lat + "," + k.lon);
    Cache c;
    c.lat = k.lat;
    c.lon = k.lon;
    // -q keeps the summary off standard output; only the record is checked.
    Conversion conv = Convert(GpxDoc(CacheXml(c)), {"-q"});
    ASSERT_EXIT_CODE(conv.run, 0);
    EXPECT_EQ(conv.pdb.Field(0, kCoords), k.text);
  }
}

// A state keeps ", " after it even without a country, a country alone stands bare, and a blank
// state counts as none. A blank owner drops the Owner line. Descriptions are trimmed, and the
// blank line between them appears only when both exist. Option lines are followed by a blank line
// even with no description. With html False, markup stays as text.
TEST_F(RecordTest, NotesLayoutAndOptionLines) {
  struct Case {
    std::string name, shortDesc, longDesc, state, country, owner, html;
    std::vector<std::string> options;
    std::string notes;
  } cases[] = {
      {"both", "Short.", "Long.", "Ohio", "US", "O", "True", {}, "Short.\n\nLong."},
      {"short only: no trailing blank line", " Short. ", "", "Ohio", "US", "O", "True", {},
       "Short."},
      {"long only", "", "  Long.", "Ohio", "US", "O", "True", {}, "Long."},
      {"state without country", "S", "", "Texas", "", "O", "True", {"-L"},
       "Location: Texas, \n\nS"},
      {"country without state", "S", "", "", "Germany", "O", "True", {"-L"},
       "Location: Germany\n\nS"},
      {"no place at all", "S", "", " ", "", "O", "True", {"-L"}, "S"},
      {"blank owner", "S", "", "", "", "  ", "True", {"-O"}, "S"},
      {"option lines without descriptions", "", "", "Ohio", "", "Me", "True", {"-O", "-L"},
       "Owner: Me\nLocation: Ohio, \n\n"},
      {"text that is not HTML stays", "<b>bold</b>", "", "", "", "O", "False", {},
       "<b>bold</b>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Cache c;
    c.shortDesc = k.shortDesc;
    c.longDesc = k.longDesc;
    c.state = k.state;
    c.country = k.country;
    c.owner = k.owner;
    c.html = k.html;
    Conversion conv = Convert(GpxDoc(CacheXml(c)), k.options);
    ASSERT_EXIT_CODE(conv.run, 0);
    EXPECT_EQ(conv.pdb.Field(0, kNotes), k.notes);
  }
}

// The limit counts the whole notes, marker included: 3090 by default and 8192 with -d. A text over
// the limit keeps limit - 12 characters, then "\n[truncated]".
TEST_F(RecordTest, NotesAreCutAtTheLimitAndReported) {
  struct Case {
    std::vector<std::string> options;
    size_t length, limit;
  } cases[] = {
      {{}, 3090, 3090},
      {{}, 3091, 3090},
      {{"-d"}, 8192, 8192},
      {{"-d"}, 8193, 8192},
      {{"-d"}, 200000, 8192},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.length);
    Cache c;
    c.html = "False";
    c.longDesc = std::string(k.length, 'a');
    Conversion conv = Convert(GpxDoc(CacheXml(c)), k.options);
    ASSERT_EXIT_CODE(conv.run, 0);
    std::string notes = conv.pdb.Field(0, kNotes);
    // A text exactly at the limit is not cut, as the 3090 and 8192 cases show.
    bool cut = k.length > k.limit;
    if (cut) {
      EXPECT_EQ(notes, std::string(k.limit - 12, 'a') + "\n[truncated]");
      // The report lists each cut record as its name and code, before the count line.
      EXPECT_EQ(conv.run.out,
                "Descriptions were truncated for the following records:\n"
                "  Test Cache (GC1001)\n1 waypoint converted.\n");
    } else {
      EXPECT_EQ(notes, std::string(k.length, 'a'));
      EXPECT_EQ(conv.run.out, "1 waypoint converted.\n");
    }
  }
}

TEST_F(RecordTest, TruncationReportIsSilencedByQuietAndSkipsUnselected) {
  Cache c;
  c.html = "False";
  c.longDesc = std::string(4000, 'a');
  Cache other;
  other.code = "GC2000";
  Write("in.gpx", GpxDoc(CacheXml(c) + CacheXml(other)));
  // -q silences both the truncation report and the count line.
  EXPECT_EQ(Run({"-q", "in.gpx"}).out, "");
  // A code after the file selects only that cache, so the long one is neither converted nor
  // reported.
  EXPECT_EQ(Run({"in.gpx", "GC2000"}).out, "1 waypoint converted.\n");
}

TEST_F(RecordTest, LogsAreLimitedInNumberLengthAndTotal) {
  Cache many;
  for (int i = 1; i <= 20; ++i)
    many.logs += Log("2020-01-01", "Found it", "F", "Log " + std::to_string(i));
  // -N 5 keeps the first five of the twenty logs, in file order.
  Conversion conv = Convert(GpxDoc(CacheXml(many)), {"-N", "5"});
  ASSERT_EXIT_CODE(conv.run, 0);
  std::string expected;
  for (int i = 1; i <= 5; ++i)
    expected += (i > 1 ? "\x02" : "") + std::string("01/01/20\x02" "F (Found it)\n\nLog ") +
                std::to_string(i);
  EXPECT_EQ(conv.pdb.Field(0, kLogs), expected);

  // One log is cut to 3072 characters; all logs of a cache stay within 8192,
  // and a later, shorter log may still fit.
  Cache big;
  big.logs = Log("2020-01-01", "Found it", "F", std::string(5000, 'x')) +
             Log("2020-01-02", "Found it", "F", std::string(3000, 'y')) +
             Log("2020-01-03", "Found it", "F", std::string(3000, 'z')) +
             Log("2020-01-04", "Note", "G", "short");
  conv = Convert(GpxDoc(CacheXml(big)), {"-N", "10"});
  ASSERT_EXIT_CODE(conv.run, 0);
  std::string first = "01/01/20\x02" "F (Found it)\n\n";
  // The header "01/01/20", 0x02, "F (Found it)\n\n" is 23 bytes, so the first entry is 23 + 3037
  // x's + 12 marker bytes = 3072.
  first += std::string(3060 - first.size(), 'x') + "\n[truncated]";
  std::string second = "01/02/20\x02" "F (Found it)\n\n" + std::string(3000, 'y');
  // 3072 + 1 + 3023 = 6096. The third entry of 3023 bytes would pass 8192 and is dropped, but the
  // fourth entry of 24 bytes still fits.
  EXPECT_EQ(conv.pdb.Field(0, kLogs), first + "\x02" + second + "\x02" "01/04/20\x02G (Note)\n\nshort");
}

TEST_F(RecordTest, EncodedLogsAndHintsAreDecodedUnlessAskedNotTo) {
  Cache c;
  c.hints = "<b>Look</b> [under] the rock";
  // Only the exact value "True" marks a log as encoded. "Fpenzoyrq" is rotated back, while "Plain"
  // with "true" stays as written.
  c.logs = Log("2020-01-01", "Found it", "F", "Fpenzoyrq", "True") +
           Log("2020-01-02", "Found it", "F", "Plain", "true");
  Conversion conv = Convert(GpxDoc(CacheXml(c)), {"-N", "5"});
  ASSERT_EXIT_CODE(conv.run, 0);
  // Hint tags are stripped before the letters are rotated.
  EXPECT_EQ(conv.pdb.Field(0, kHints), "Ybbx [under] gur ebpx");
  EXPECT_EQ(conv.pdb.Field(0, kLogs),
            "01/01/20\x02" "F (Found it)\n\nScrambled\x02" "01/02/20\x02" "F (Found it)\n\nPlain");
  // -H turns off the rotation of both hints and logs, but tags are still stripped.
  conv = Convert(GpxDoc(CacheXml(c)), {"-N", "5", "-H"});
  ASSERT_EXIT_CODE(conv.run, 0);
  EXPECT_EQ(conv.pdb.Field(0, kHints), "Look [under] the rock");
  EXPECT_EQ(conv.pdb.Field(0, kLogs),
            "01/01/20\x02" "F (Found it)\n\nFpenzoyrq\x02" "01/02/20\x02" "F (Found it)\n\nPlain");
}

// The cases fix where rotation applies: in "a]b[c" only b and c change, to o and p. Text in
// brackets stays, and an all-blank hint comes out empty.
TEST_F(RecordTest, HintBracketsProtectTheTextInside) {
  struct Case {
    std::string hint, encoded;
  } cases[] = {
      {"a]b[c", "a]o[p"},
      {"[all] in [brackets]", "[all] va [brackets]"},
      {"Zebra zoo AZ", "Mroen mbb NM"},
      {"   ", ""},
  };
  for (const Case& k : cases) {
    Cache c;
    c.hints = k.hint;
    Conversion conv = Convert(GpxDoc(CacheXml(c)));
    ASSERT_EXIT_CODE(conv.run, 0);
    EXPECT_EQ(conv.pdb.Field(0, kHints), k.encoded) << k.hint;
  }
}

// Blanks around a name are trimmed. A name of only quote marks becomes "Geocache". An empty name
// takes the waypoint's desc, and a blank desc also gives "Geocache". Quotes change only with -s.
TEST_F(RecordTest, CacheNames) {
  struct Case {
    std::string name, desc;
    bool strip;
    std::string result;
  } cases[] = {
      {"\"Old Oak\" Cache", "d", true, "Old Oak Cache"},
      {"\"Old Oak\" Cache", "d", false, "\"Old Oak\" Cache"},
      {"'Wrapped'", "d", true, "Wrapped"},
      {"\"\"Double\"\" Trouble", "d", true, "Double\" Trouble"},
      {"It's \"fine\"", "d", true, "It's \"fine\""},
      {"  \"Spaced\"  ", "d", true, "\"Spaced\""},
      {"\"'\"", "d", true, "Geocache"},
      {"", "From the desc", true, "From the desc"},
      {"", "   ", true, "Geocache"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Cache c;
    c.name = k.name;
    c.desc = k.desc;
    Conversion conv = Convert(GpxDoc(CacheXml(c)), k.strip ? std::vector<std::string>{"-s"}
                                                            : std::vector<std::string>{});
    ASSERT_EXIT_CODE(conv.run, 0);
    EXPECT_EQ(conv.pdb.Field(0, kName), k.result);
  }
}

TEST_F(RecordTest, LongNamesOfNonCacheWaypointsBecomeNotesForTheRestOfTheFile) {
  const std::string longName(70, 'L');
  auto point = [](const std::string& code, const std::string& sym, const std::string& desc) {
    Cache c;
    c.extension = false;
    c.code = code;
    c.sym = sym;
    c.desc = desc;
    return CacheXml(c);
  };
  // W2, a non-cache waypoint, has a name over 64 characters, so it takes its code as name and the
  // text as notes. W3 after it does the same, although it is a Geocache with a short name. W1,
  // before that point, keeps its long name.
  Conversion conv = Convert(GpxDoc(point("W1", "Geocache", longName) +
                                   point("W2", "Waypoint", longName) +
                                   point("W3", "Geocache", "Short")));
  ASSERT_EXIT_CODE(conv.run, 0);
  ASSERT_EQ(conv.pdb.count, 3);
  EXPECT_EQ(conv.pdb.Field(0, kName), longName);
  EXPECT_EQ(conv.pdb.Field(0, kNotes), "");
  EXPECT_EQ(conv.pdb.Field(1, kName), "W2");
  EXPECT_EQ(conv.pdb.Field(1, kNotes), longName);
  EXPECT_EQ(conv.pdb.Field(2, kName), "W3");
  EXPECT_EQ(conv.pdb.Field(2, kNotes), "Short");

  // A name of 64 characters stays a name.
  conv = Convert(GpxDoc(point("W1", "Waypoint", std::string(64, 'x'))));
  ASSERT_EXIT_CODE(conv.run, 0);
  EXPECT_EQ(conv.pdb.Field(0, kName), std::string(64, 'x'));
}

// Availability and archival are read without regard to case. An archived cache is Archived
// whatever its availability, and empty values count as Inactive. -S writes the status line and its
// blank line even with no description.
TEST_F(RecordTest, StatusLineAndTypeFromTheCacheExtension) {
  struct Case {
    std::string available, archived, status;
  } cases[] = {
      {"True", "False", "Active"},
      {"TRUE", "false", "Active"},
      {"False", "False", "Inactive"},
      {"True", "True", "Archived"},
      {"", "", "Inactive"},
  };
  for (const Case& k : cases) {
    Cache c;
    c.available = k.available;
    c.archived = k.archived;
    c.type = "Multi-cache";
    Conversion conv = Convert(GpxDoc(CacheXml(c)), {"-S"});
    ASSERT_EXIT_CODE(conv.run, 0);
    EXPECT_EQ(conv.pdb.Field(0, kNotes), "Status: " + k.status + "\n\n");
    EXPECT_EQ(conv.pdb.Field(0, kType), "Multi-cache");
  }
  Cache plain;
  plain.extension = false;
  Conversion conv = Convert(GpxDoc(CacheXml(plain)), {"-S"});
  ASSERT_EXIT_CODE(conv.run, 0);
  EXPECT_EQ(conv.pdb.Field(0, kNotes), "");
  // Without the extension, the type field takes the wpt type text unchanged and no status line is
  // written.
  EXPECT_EQ(conv.pdb.Field(0, kType), "Geocache|Traditional Cache");
}

TEST_F(RecordTest, IdenticalWaypointsInOneFileAreKeptOnce) {
  Cache c;
  Cache changed;
  changed.name = "Changed";
  // Two identical waypoints give one record.
  Conversion conv = Convert(GpxDoc(CacheXml(c) + CacheXml(c)), {"-T"});
  ASSERT_EXIT_CODE(conv.run, 0);
  EXPECT_EQ(conv.pdb.count, 1);
  // A duplicate is found even with another waypoint between the copies, so three waypoints give
  // two records.
  conv = Convert(GpxDoc(CacheXml(c) + CacheXml(changed) + CacheXml(c)), {"-T"});
  ASSERT_EXIT_CODE(conv.run, 0);
  EXPECT_EQ(conv.pdb.count, 2);
}

}  // namespace

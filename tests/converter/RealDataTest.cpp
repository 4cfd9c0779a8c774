// Sample files of this project and real public geocache files, converted the
// way the application converts them.
#include "QuilletTestSupport.h"

namespace {

// Each test appends "-o out.pdb" and its input after these, so the -N flag stays paired with its
// count of 5.
const std::vector<std::string> kAppOptions = {"-d", "-O", "-L", "-s", "-S", "-N", "5", "-q"};

class SampleFileTest : public QuilletTest {
 protected:
  // The options arrive by value, so appending the output and input changes only this call's copy
  // and leaves kAppOptions the same for the next conversion.
  Pdb ConvertFile(const std::string& path, std::vector<std::string> options = kAppOptions) {
    options.insert(options.end(), {"-o", "out.pdb", path});
    RunResult r = Run(options);
    EXPECT_EXIT_CODE(r, 0);
    // A failed run returns an empty Pdb rather than reading an out.pdb that may be absent or left
    // over from an earlier call. Its count of 0 then fails the caller's ASSERT_EQ.
    return r.exitCode == 0 ? ReadPdb("out.pdb") : Pdb();
  }
};

TEST_F(SampleFileTest, PocketQueryWithCacheExtension10) {
  Pdb p = ConvertFile(Fixture("pq_extension_1_0.gpx"));
  ASSERT_EQ(p.count, 2);
  // A record separates logs with 0x02 and also puts a 0x02 between each log's date and its text,
  // so these two logs hold three 0x02 bytes.
  EXPECT_EQ(p.Fields(0),
            (std::vector<std::string>{
                "Old Mill", "GCA001", "N 39\xb0 57.675 W 082\xb0 59.910",
                "Owner: Miller\nLocation: Ohio, United States\nStatus: Active\n\n"
                "Historic mill & pond.\n\nPark at the gate.\nWalk north, see its history.",
                "Haqre gur [big] fgbar", "Traditional Cache", "", "2", "1.5",
                "02/10/24\x02Walker (Found it)\n\nFound it after lunch.\x02"
                "01/05/24\x02Seeker (Didn't find it)\nN 39\xb0 57.690 W 082\xb0 59.940\n\nNo luck today."}));
  EXPECT_EQ(p.Fields(1),
            (std::vector<std::string>{
                "Lake View", "GCA002", "N 41\xb0 29.958 W 081\xb0 41.664",
                "Owner: Shore\nLocation: Ohio, United States\nStatus: Archived\n\n"
                "Two stages along the lake front.",
                "", "Multi-cache", "", "3.5", "3", ""}));

  // The same file inside a zip archive made here.
  Write("pq.zip", MakeZip({{"1234567.gpx", ReadFile(Fixture("pq_extension_1_0.gpx"))}}));
  // The relative name resolves because Run works in the scratch folder where Write put the
  // archive. The zipped file must give the plain file's records byte for byte.
  EXPECT_EQ(ConvertFile("pq.zip").records, p.records);
}

TEST_F(SampleFileTest, FilterFileAndListing) {
  RunResult r = Run({"-l", "-B", "--filter=" + Fixture("filters.txt"), Fixture("pq_extension_1_0.gpx")});
  EXPECT_EXIT_CODE(r, 0);
  // Only GCA001 passes the three filters. The code column is padded to eight characters, and the
  // difficulty and terrain columns to three.
  EXPECT_EQ(r.out, "3 valid filters read from: " + Fixture("filters.txt") +
                       "\nWP\tDiff\tTerr\tTB\tName\nGCA001  \t1.5\t2  \t*\t\"Old Mill\"\n");
}

TEST_F(SampleFileTest, PlainGpxAndLoc) {
  Pdb plain = ConvertFile(Fixture("plain.gpx"));
  ASSERT_EQ(plain.count, 2);
  EXPECT_EQ(plain.Field(0, kName), "P1");
  EXPECT_EQ(plain.Field(0, kNotes),
            "Parking for the old mill, on the left side of the road behind the red barn");
  EXPECT_EQ(plain.Field(1, kName), "P2");
  EXPECT_EQ(plain.Field(1, kNotes), "Trailhead");

  Pdb loc = ConvertFile(Fixture("sample.loc"));
  ASSERT_EQ(loc.count, 2);
  EXPECT_EQ(loc.Fields(0), (std::vector<std::string>{"Mill & Pond by Miller", "GCL001",
                                                     "N 39\xb0 57.675 W 082\xb0 59.910", "", "",
                                                     "Geocache", "", "", "", ""}));
  EXPECT_EQ(loc.Field(1, kCode), "GCL002");
}

using RealDataTest = SampleFileTest;

TEST_F(RealDataTest, EveryFileConverts) {
  SKIP_WITHOUT_REAL_DATA("GC7FA4.gpx", "GCGCA8.gpx", "GCGCA8_nasty.gpx", "gc1bkp3_gpx100.gpx", "gc1bkp3_loc.loc",
                         "geocaching.loc", "tc2012.gpx");
  struct Case {
    std::string file;
    std::vector<std::string> codes;
  } cases[] = {
      {"GC7FA4.gpx", {"GC7FA4"}},
      {"GCGCA8.gpx", {"GCGCA8"}},
      {"GCGCA8_nasty.gpx", {"GCGCA8"}},
      {"gc1bkp3_gpx100.gpx", {"GC1BKP3"}},
      {"gc1bkp3_loc.loc", {"GC1BKP3"}},
      {"geocaching.loc",
       {"GCEBB", "GC1A37", "GC1C2B", "GC25A9", "GC2723", "GC2B71", "GC309F", "GC317A", "GC317D"}},
      {"tc2012.gpx",
       {"Aid3", "E286", "Aid1", "E211", "U017", "Aid2", "M052", "T110", "M038", "T001", "U134", "Aid4"}},
  };
  for (const Case& k : cases) {
    // All cases share one EXPECT_EQ, so SCOPED_TRACE names the file in any failure.
    SCOPED_TRACE(k.file);
    EXPECT_EQ(ConvertFile(RealData(k.file)).Codes(), k.codes);
  }
}

TEST_F(RealDataTest, FieldsOfRealCaches) {
  SKIP_WITHOUT_REAL_DATA("GCGCA8.gpx", "GC7FA4.gpx", "gc1bkp3_gpx100.gpx", "GCGCA8_nasty.gpx", "gc1bkp3_loc.loc",
                         "geocaching.loc");
  Pdb p = ConvertFile(RealData("GCGCA8.gpx"));
  ASSERT_EQ(p.count, 1);
  EXPECT_EQ(p.Field(0, kName), "Oozy rat in a sanitary zoo");
  EXPECT_EQ(p.Field(0, kCoords), "N 35\xb0 55.300 W 086\xb0 51.700");
  EXPECT_EQ(p.Field(0, kNotes).rfind("Owner: robertlipe\nLocation: Tennessee, United States\n"
                                     "Status: Archived\n\nThe cache is not at the coordinates above.", 0), 0u);
  EXPECT_EQ(p.Field(0, kType), "Unknown Cache");
  std::string logs = p.Field(0, kLogs);
  // With -N 5, the five logs each hold one 0x02 between date and text, and four 0x02 separators
  // stand between them: 5 + 4 = 9.
  EXPECT_EQ(std::count(logs.begin(), logs.end(), '\x02'), 9) << "five logs of 25";
  EXPECT_EQ(logs.rfind("11/11/17\x02robertlipe (Archive)\n\nRemoved the container", 0), 0u);

  // French text reaches the single-byte set.
  p = ConvertFile(RealData("GC7FA4.gpx"));
  // The literal is split so the escape ends at \xe9; in "\xe9bec" the letters b, e and c would be
  // read as further hex digits.
  EXPECT_EQ(p.Field(0, kName), "Points g\xe9od\xe9siques du Qu\xe9" "bec");
  EXPECT_EQ(p.Field(0, kType), "Locationless (Reverse) Cache");
  // 3534 is above the default limit of 3090 but under the 8192 that -d allows, so the whole
  // description is kept.
  EXPECT_EQ(p.Field(0, kNotes).size(), 3534u) << "within the -d limit";
  std::string cut = ConvertFile(RealData("GC7FA4.gpx"), {"-q"}).Field(0, kNotes);
  // Without -d the notes are cut to 3090 bytes: 3078 bytes of text, then the 12 bytes of
  // "\n[truncated]".
  EXPECT_EQ(cut.size(), 3090u);
  EXPECT_EQ(cut.substr(3078), "\n[truncated]");

  // German hints: letters with diaereses stay as they are.
  p = ConvertFile(RealData("gc1bkp3_gpx100.gpx"));
  // The split again stops the escape before the hex digit e. The hint is encoded here, and the
  // non-ASCII byte 0xfc passes through it unchanged.
  EXPECT_NE(p.Field(0, kHints).find("qns\xfc" "e"), std::string::npos) << p.Field(0, kHints);
  logs = p.Field(0, kLogs);
  EXPECT_EQ(std::count(logs.begin(), logs.end(), '\x02'), 9) << "five logs of 20";

  // Hostile HTML loses its tags; a hint of blanks is empty.
  p = ConvertFile(RealData("GCGCA8_nasty.gpx"));
  EXPECT_EQ(p.Field(0, kNotes).find('<'), std::string::npos);
  // A hint made only of blanks gives an empty field, not blanks.
  EXPECT_EQ(p.Field(0, kHints), "");

  // A LOC name longer than 64 characters becomes the notes.
  p = ConvertFile(RealData("gc1bkp3_loc.loc"));
  EXPECT_EQ(p.Field(0, kName), "GC1BKP3");
  EXPECT_EQ(p.Field(0, kNotes), "Die Schatzinsel / treasure island by Die unbesiegbaren Geo - Geparden");

  p = ConvertFile(RealData("geocaching.loc"));
  EXPECT_EQ(p.Field(1, kName), "The Troll by a182pilot & Family");
}

TEST_F(RealDataTest, FilesWithTheSameStampKeepTheFirstFilesCache) {
  SKIP_WITHOUT_REAL_DATA("GCGCA8.gpx", "GCGCA8_nasty.gpx");
  // Both files go in one argument, separated by a comma. They hold the same cache.
  Pdb p = ConvertFile(RealData("GCGCA8.gpx") + "," + RealData("GCGCA8_nasty.gpx"));
  ASSERT_EQ(p.count, 1);
  // When GCGCA8.gpx comes first, its wording is the one kept.
  EXPECT_NE(p.Field(0, kNotes).find("The cache is not at"), std::string::npos);
  p = ConvertFile(RealData("GCGCA8_nasty.gpx") + "," + RealData("GCGCA8.gpx"));
  ASSERT_EQ(p.count, 1);
  // With the order reversed, the nasty file's own text is kept instead, recognisable by the
  // missing space in "notat".
  EXPECT_NE(p.Field(0, kNotes).find("The cache is notat"), std::string::npos);
}

}  // namespace

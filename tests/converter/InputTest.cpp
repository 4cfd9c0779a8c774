// Reading the inputs: zip archives, LOC files, broken and hostile input,
// character references, large files parsed in segments, and the warnings.
#include <sys/stat.h>

#include <fstream>

#include "QuilletTestSupport.h"
#include "ZipBomb.h"

namespace {

class InputTest : public QuilletTest {
 protected:
  std::string OneCache(const std::string& code = "GC1") {
    Cache c;
    c.code = code;
    c.shortDesc = "Desc";
    return GpxDoc(CacheXml(c));
  }
};

// The archive holds a text file, an empty a.gpx, then b.GPX and c.gpx. The expected output names
// b.GPX, so an empty member is passed over, an all-upper-case extension matches, and members after
// the chosen one (c.gpx) are not read.
TEST_F(InputTest, ZipArchivesAreReadFromTheirFirstGpxMember) {
  Write("pq.zip", MakeZip({{"readme.txt", "hello"}, {"a.gpx", ""}, {"b.GPX", OneCache("GCB")},
                           {"c.gpx", OneCache("GCC")}}));
  RunResult r = Run({"-o", "out.pdb", "pq.zip"});
  EXPECT_EXIT_CODE(r, 0);
  EXPECT_EQ(r.out, "Found \"b.GPX\" in ZIP file: pq.zip\n1 waypoint converted.\n");
  EXPECT_EQ(ReadPdb("out.pdb").Codes(), (std::vector<std::string>{"GCB"}));
  // With -q both the "Found" line and the waypoint count are suppressed.
  EXPECT_EQ(Run({"-q", "-o", "out.pdb", "pq.zip"}).out, "");

  // Each case changes one property of the archive: a member inside a folder, a stored
  // (uncompressed) member, and an upper-case archive extension.
  struct Case {
    std::string archive, member;
    bool deflate;
  } cases[] = {
      {"folder.zip", "pq/1234.gpx", true},
      {"stored.zip", "x.gpx", false},
      {"UPPER.ZIP", "x.gpx", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.archive);
    Write(k.archive, MakeZip({{k.member, OneCache(), k.deflate}}));
    RunResult z = Run({"-o", "out.pdb", k.archive});
    EXPECT_EXIT_CODE(z, 0);
    // The message gives the member's full path inside the archive, e.g. "pq/1234.gpx", not just
    // its base name.
    EXPECT_EQ(z.out, "Found \"" + k.member + "\" in ZIP file: " + k.archive + "\n1 waypoint converted.\n");
  }
  // A GPX file whose name merely contains ".zip" is a plain file.
  Write("caches.zip.gpx", OneCache());
  EXPECT_EXIT_CODE(Run({"-q", "-o", "out.pdb", "caches.zip.gpx"}), 0);
}

// A member named only ".gpx", a mixed-case "x.Gpx" and "y.gpx.txt" are all refused, so the
// extension needs a base name before it, must end the name, and must be all lower or all upper
// case.
TEST_F(InputTest, ArchivesWithoutASuitableMemberOrBrokenAreRefused) {
  Write("none.zip", MakeZip({{".gpx", OneCache()}, {"x.Gpx", OneCache()}, {"y.gpx.txt", "z"}}));
  // Unlike the normal output, neither -q nor -l silences these two error lines.
  for (const char* quiet : {"-q", "-l"}) {
    RunResult r = Run({quiet, "-o", "out.pdb", "none.zip"});
    EXPECT_EXIT_CODE(r, 1);
    EXPECT_EQ(r.out, "Couldn't find GPX file in none.zip\nCouldn't open file: none.zip\n");
  }

  // The 5000 spaces lengthen the archive so that keeping only its first half drops the directory
  // at the end of the zip file.
  std::string zip = MakeZip({{"a.gpx", OneCache() + std::string(5000, ' ')}});
  Write("cut.zip", zip.substr(0, zip.size() / 2));
  // A GPX document saved under a .zip name is taken as an archive and refused, not read as plain
  // XML.
  Write("notzip.zip", OneCache());
  for (const char* name : {"cut.zip", "notzip.zip"}) {
    RunResult r = Run({"-o", "out.pdb", name});
    EXPECT_EXIT_CODE(r, 1);
    EXPECT_EQ(r.out, std::string("Couldn't open file: ") + name + "\n");
  }

  // Damaged compressed data behind an intact directory.
  Cache c;
  // The long description makes the member large enough that the bytes flipped below fall inside
  // its compressed data.
  c.longDesc = std::string(20000, 'q') + "varied text 0123456789";
  std::string damaged = MakeZip({{"a.gpx", GpxDoc(CacheXml(c))}});
  // Every third byte from 60 to 138 is XORed with 0x5a, 27 bytes in all, while the directory at
  // the end stays intact.
  for (size_t i = 60; i < 140; i += 3) damaged[i] = char(damaged[i] ^ 0x5a);
  Write("damaged.zip", damaged);
  RunResult r = Run({"-q", "-o", "out.pdb", "damaged.zip"});
  EXPECT_EXIT_CODE(r, 1);
  // A member that fails to expand leaves no out.pdb behind.
  EXPECT_FALSE(FileExists(Path("out.pdb")));
}

TEST_F(InputTest, LocFiles) {
  // The first waypoint's name sits in CDATA with a raw "&", the second's uses "&amp;". Both must
  // come out as a plain "&".
  Write("a.loc",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<loc version=\"1.0\" src=\"Groundspeak\">\n"
        "<waypoint><name id=\"GCLOC1\"><![CDATA[Mountain & Friends by Me]]></name>"
        "<coord lat=\"35.5\" lon=\"-87.25\"/><type>Geocache</type>"
        "<link text=\"Cache Details\">http://example.com/1</link></waypoint>\n"
        "<waypoint><name id=\"GCLOC2\">Plain &amp; simple</name><coord lat=\"1\" lon=\"2\"/></waypoint>\n"
        "</loc>\n");
  // An identical second file, so the same two codes are read twice. The count of 2 below shows
  // that the repeated codes are merged.
  Write("b.loc", ReadFile(Path("a.loc")));
  const std::string warning =
      "You are converting one or more Geocaching.com LOC files.  Please be\n"
      "aware that these files only contain the most basic information about\n"
      "caches.  See the Stowbook FAQ for more details.\n";
  // Several inputs can be given as one comma-separated argument.
  RunResult r = Run({"-O", "-L", "-S", "-o", "out.pdb", "a.loc,b.loc"});
  EXPECT_EXIT_CODE(r, 0);
  // The LOC warning is printed once, although two LOC files are read.
  EXPECT_EQ(r.out, warning + "2 waypoints converted.\n");
  Pdb p = ReadPdb("out.pdb");
  ASSERT_EQ(p.count, 2);
  // The coordinates become degrees and decimal minutes: 35.5 gives 35 and 0.5 × 60 = 30.000
  // minutes, and -87.25 gives W, 087 padded to three digits, and 15.000 minutes.
  EXPECT_EQ(p.Fields(0), (std::vector<std::string>{"Mountain & Friends by Me", "GCLOC1",
                                                   "N 35\xb0 30.000 W 087\xb0 15.000", "", "",
                                                   "Geocache", "", "", "", ""}));
  EXPECT_EQ(p.Field(1, kName), "Plain & simple");
  EXPECT_EQ(Run({"-q", "-o", "out.pdb", "a.loc"}).out, "");
}

TEST_F(InputTest, MissingDescriptionsWarning) {
  const std::string warning =
      "WARNING:  This looks like a geocache GPX file, but is missing\n"
      "cache descriptions and other info.  If this file was originally a\n"
      "Geocaching.com pocket query, try using the original file.\n";
  // A default Cache has no descriptions, which triggers the warning. Two such files give the
  // warning once and, holding the same code, a single waypoint.
  Cache bare;
  Write("bare.gpx", GpxDoc(CacheXml(bare)));
  Write("bare2.gpx", GpxDoc(CacheXml(bare)));
  EXPECT_EQ(Run({"-o", "out.pdb", "bare.gpx,bare2.gpx"}).out, warning + "1 waypoint converted.\n");
  EXPECT_EQ(Run({"-q", "-o", "out.pdb", "bare.gpx"}).out, "");

  Cache point = bare;
  // A second entry with its own code and a plain Waypoint symbol, placed beside the bare cache.
  point.code = "GC2002";
  point.sym = "Waypoint";
  Write("mixed.gpx", GpxDoc(CacheXml(bare) + CacheXml(point)));
  EXPECT_EQ(Run({"-T", "-o", "out.pdb", "mixed.gpx"}).out, "2 waypoints converted.\n");
  // A short description alone is enough to avoid the warning.
  Write("described.gpx", OneCache());
  EXPECT_EQ(Run({"-o", "out.pdb", "described.gpx"}).out, "1 waypoint converted.\n");
}

TEST_F(InputTest, UnreadableInputsStopTheRunBeforeAnythingIsWritten) {
  Write("good.gpx", OneCache());
  Write("bad.gpx", "<gpx>\n<wpt>\n</gpx>\n");
  // A directory given as input yields "Error reading input file." instead of the open error for a
  // missing file.
  mkdir(Path("folder").c_str(), 0700);
  struct Case {
    std::string inputs, message;
  } cases[] = {
      {"nope.gpx", "Couldn't open file: nope.gpx\n"},
      {"good.gpx,nope.gpx,good.gpx", "Couldn't open file: nope.gpx\n"},
      {"folder", "Error reading input file.\n"},
      {"good.gpx,bad.gpx,nope.gpx", "Parse error at line 3:\nmismatched tag\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.inputs);
    // Both -q and -d still print the error, and no failure leaves an out.pdb.
    for (const char* quiet : {"-q", "-d"}) {
      RunResult r = Run({quiet, "-o", "out.pdb", k.inputs});
      EXPECT_EXIT_CODE(r, 1);
      EXPECT_EQ(r.out, k.message);
      EXPECT_FALSE(FileExists(Path("out.pdb")));
    }
  }
}

TEST_F(InputTest, MalformedDocumentsAreReportedWithTheirLine) {
  struct Case {
    std::string name, document, message;
  } cases[] = {
      {"empty file", "", "Parse error at line 1:\nno element found\n"},
      {"cut short", "<gpx>\n<wpt lat=\"1\" lon=\"2\">\n<name>GC1</name>",
       "Parse error at line 3:\nno element found\n"},
      {"NUL byte", std::string("<gpx>\n<wpt>\0</wpt></gpx>", 24),
       "Parse error at line 2:\nnot well-formed (invalid token)\n"},
      {"invalid UTF-8", "<gpx>\n\n<wpt><name>\xff\xfe</name></wpt></gpx>",
       "Parse error at line 3:\nnot well-formed (invalid token)\n"},
      {"bare ampersand", "<gpx><wpt><name>A & B</name></wpt></gpx>",
       "Parse error at line 1:\nnot well-formed (invalid token)\n"},
      {"junk after the root", "<gpx/>\n<gpx/>", "Parse error at line 2:\njunk after document element\n"},
      {"undefined entity", "<gpx><wpt><name>&eacute;</name></wpt></gpx>",
       "Parse error at line 1:\nundefined entity\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Write("in.gpx", k.document);
    RunResult r = Run({"-o", "out.pdb", "in.gpx"});
    EXPECT_EXIT_CODE(r, 1);
    EXPECT_EQ(r.out, k.message);
  }
}

TEST_F(InputTest, ElementsAreMatchedByLocalNameAndLetterCase) {
  // Elements with any prefix ("g:", "x:", "y:") are matched by the part after the colon. The cache
  // element's name, "Named", becomes the name field rather than g:name.
  Write("prefixed.gpx",
        "<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/0\"><g:wpt lat=\"1\" lon=\"2\">"
        "<g:name>GC1</g:name><g:desc>Prefixed</g:desc><x:cache available=\"True\"><y:name>Named"
        "</y:name></x:cache></g:wpt></g:gpx>");
  RunResult r = Run({"-q", "-o", "out.pdb", "prefixed.gpx"});
  ASSERT_EXIT_CODE(r, 0);
  EXPECT_EQ(ReadPdb("out.pdb").Field(0, kName), "Named");

  // Matching is case-sensitive. The upper-case WPT is not a waypoint at all, and only the
  // lower-case wpt is listed. Its NAME goes unread, so its code column is blank.
  Write("upper.gpx", "<gpx><WPT lat=\"1\" lon=\"2\"><name>GC1</name></WPT><wpt><NAME>GC2</NAME></wpt></gpx>");
  r = Run({"-l", "upper.gpx"});
  EXPECT_EXIT_CODE(r, 0);
  EXPECT_EQ(r.out, "WP\tDiff\tTerr\tTB\tName\n        \t   \t   \t \tGeocache\n");
}

TEST_F(InputTest, CharacterReferencesToControlCharactersAreRemoved) {
  Cache c;
  // Without the cache extension, the waypoint's desc is what reaches the name field checked below.
  c.extension = false;
  c.desc = "@";  // replaced below by references the escaping would spoil
  std::string doc = GpxDoc(CacheXml(c));
  // Trace: &#12;, &#x7; and &#0; are control characters and vanish. &#65; and &#x41; each give
  // "A", and &#9; is kept as a tab. &#X41;, &#;, &#x; and &#1a; vanish too, leaving
  // "abcdAA\tefghi".
  doc.replace(doc.find('@'), 1, "a&#12;b&#x7;c&#X41;d&#65;&#x41;&#9;e&#0;f&#;g&#x;h&#1a;i&#1");
  Conversion conv = Convert(doc);
  ASSERT_EXIT_CODE(conv.run, 1);  // "&#1" without ";" is left to the XML parser, which refuses it
  // Deletes the trailing "&#1", found by the "<" of the closing tag that follows it.
  doc.replace(doc.find("&#1<"), 3, "");
  conv = Convert(doc);
  ASSERT_EXIT_CODE(conv.run, 0);
  EXPECT_EQ(conv.pdb.Field(0, kName), "abcdAA\tefghi");
}

TEST_F(InputTest, CharacterReferencesAcrossEveryReadBoundary) {
  // References back to back, so that read boundaries fall at every position within one.
  for (int reps : {80000, 200000}) {  // the larger file is split into segments
    SCOPED_TRACE(reps);
    std::string refs;
    // Each pair is 11 bytes ("&#233;" is 6, "&#12;" is 5). That makes about 880 KB for 80000
    // repetitions and 2.2 MB for 200000.
    refs.reserve(size_t(reps) * 11);
    for (int i = 0; i < reps; ++i) refs += "&#233;&#12;";
    Cache c;
    c.extension = false;
    c.desc = "@";
    std::string doc = GpxDoc(CacheXml(c));
    doc.replace(doc.find('@'), 1, refs);
    Conversion conv = Convert(doc, {"-q"});
    ASSERT_EXIT_CODE(conv.run, 0);
    // Each pair leaves a single 0xE9 byte and drops the control reference, so the name is exactly
    // reps bytes long.
    EXPECT_EQ(conv.pdb.Field(0, kName), std::string(size_t(reps), '\xe9'));
  }
}

TEST_F(InputTest, HugeFieldsAreCutOrCarried) {
  Cache c;
  // The name is 1 MiB, and hints, description and log text are 3 MiB each. The URL holds 1 MiB of
  // path.
  c.name = std::string(1 << 20, 'n');
  c.hints = std::string(3 << 20, 'h');
  c.longDesc = "<p>" + std::string(3 << 20, 'd') + "</p>";
  c.logs = Log("2020-01-01", "Found it", "F", std::string(3 << 20, 'l'));
  c.url = "http://example.com/" + std::string(1 << 20, 'u');
  Conversion conv = Convert(GpxDoc(CacheXml(c)), {"-q", "-d", "-H", "-N", "5", "-h"});
  ASSERT_EXIT_CODE(conv.run, 0);
  // Name and hints survive whole. The notes are cut to 8192 bytes and the logs to 3072, while the
  // links page still carries the full URL.
  EXPECT_EQ(conv.pdb.Field(0, kName), c.name);
  EXPECT_EQ(conv.pdb.Field(0, kHints), c.hints);
  EXPECT_EQ(conv.pdb.Field(0, kNotes).size(), 8192u);
  EXPECT_EQ(conv.pdb.Field(0, kLogs).size(), 3072u);
  EXPECT_GT(ReadFile(Path("out-Links.html")).size(), size_t(1 << 20));
}

// A zip member that expands out of all proportion is refused by the sizes the
// archive states, before anything is expanded: the run fails as for any
// unreadable input and the earlier database stays. A member that states less
// than it holds is read only as far as it states.
TEST_F(InputTest, ZipBombsAreRefusedBeforeTheyExpand) {
  // A first good run leaves a database, so the refused cases below can check it stays byte for
  // byte the same.
  ASSERT_EXIT_CODE(Convert(OneCache(), {"-q"}).run, 0);
  const std::string previous = ReadFile(Path("out.pdb"));
  struct Case {
    const char* what;
    uint64_t megabytes;
    int64_t stated;
    const char* refusal;  // null: not refused
  } cases[] = {
      {"1 GiB from 1 MB", 1024, -1, "100 times its compressed size"},
      {"states 3 GiB", 4, int64_t(3) << 30, "2048 MB"},
      {"below the ratio's floor", 15, -1, nullptr},
      {"states less than it holds", 1024, 4096, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    zipbomb::Member m;
    // The empty GPX document up to "</gpx>", followed by an open waypoint whose desc holds count
    // repetitions of a 1 MiB unit.
    m.head = GpxDoc("").substr(0, GpxDoc("").find("</gpx>")) +
             "<wpt lat=\"1\" lon=\"2\"><name>GCBOMB</name><desc>";
    m.unit = std::string(1 << 20, 'a');
    m.count = k.megabytes;
    m.tail = "</desc></wpt></gpx>\n";
    m.statedSize = k.stated;
    Write("bomb.zip", zipbomb::Make(m));
    RunResult r = Run({"-o", "out.pdb", "bomb.zip"});
    if (!kSanitized) {
      // Staying below 128 MiB even for the 1 GiB member shows nothing is expanded whole. The check
      // is skipped when kSanitized is set.
      EXPECT_LT(r.peakMemoryKb, 128 * 1024);
    }
    if (k.refusal) {
      EXPECT_EXIT_CODE(r, 1);
      EXPECT_EQ(r.out, "Found \"bomb.gpx\" in ZIP file: bomb.zip\n"
                       "\"bomb.gpx\" in ZIP file bomb.zip is not read: it expands to more than " +
                           std::string(k.refusal) + ".\nCouldn't open file: bomb.zip\n");
      EXPECT_EQ(ReadFile(Path("out.pdb")), previous);
    } else if (k.stated < 0) {
      EXPECT_EXIT_CODE(r, 0);  // a large but plausible member converts, its text cut
      EXPECT_EQ(ReadPdb("out.pdb").Codes(), (std::vector<std::string>{"GCBOMB"}));
    } else {
      EXPECT_EXIT_CODE(r, 1);  // the document ends where the stated size does
      EXPECT_NE(r.out.find("Parse error"), std::string::npos) << r.out;
    }
  }
}

// One text larger than any real cache's is cut, and the rest of the cache is
// kept; memory stays far below the text's size.
TEST_F(InputTest, AHugeTextIsCutAndTheRestOfTheCacheKept) {
  Cache c;
  c.code = "GCHUGE";
  c.html = "False";
  c.longDesc = "@";
  c.hints = "Under the rock";
  c.logs = Log("2020-01-01", "Found it", "Finder", "TFTC");
  c.bugs = "Bug One";
  // A default cache follows, to show reading resumes after the huge text. Its code is GC1001, as
  // in the expected codes.
  std::string doc = GpxDoc(CacheXml(c) + CacheXml(Cache()));
  size_t at = doc.find('@');
  {
    std::ofstream out(Path("in.gpx"), std::ios::binary);
    out << doc.substr(0, at);
    const std::string mb(1 << 20, 'z');
    for (int i = 0; i < 100; ++i) out << mb;
    out << doc.substr(at + 1);
  }
  RunResult r = Run({"-q", "-d", "-B", "-H", "-N", "5", "-o", "out.pdb", "in.gpx"});
  ASSERT_EXIT_CODE(r, 0);
  if (!kSanitized) {
    // A 96 MiB bound for a 100 MiB text, so the text is never held in full.
    EXPECT_LT(r.peakMemoryKb, 96 * 1024);
  }
  Pdb pdb = ReadPdb("out.pdb");
  ASSERT_EQ(pdb.Codes(), (std::vector<std::string>{"GCHUGE", "GC1001"}));
  // The notes are cut yet keep "Bug One", and the hints and logs stay whole.
  EXPECT_EQ(pdb.Field(0, kNotes).size(), 8192u);
  EXPECT_EQ(pdb.Field(0, kHints), "Under the rock");
  EXPECT_NE(pdb.Field(0, kLogs).find("TFTC"), std::string::npos);
  EXPECT_NE(pdb.Field(0, kNotes).find("Bug One"), std::string::npos) << pdb.Field(0, kNotes).substr(0, 200);
}

// Large files are parsed in segments on several threads. The records must be
// the same as those of the same document read as one stream.
class LargeFileTest : public QuilletTest {
 protected:
  // Compares record lists without printing megabytes.
  static void ExpectSameRecords(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // The loop still compares the common prefix when the sizes differ.
    EXPECT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      if (a[i] == b[i]) continue;
      // Finds the first differing byte and prints 120 bytes starting up to 40 before it. Only the
      // first differing record is reported.
      size_t at = 0;
      while (at < a[i].size() && at < b[i].size() && a[i][at] == b[i][at]) ++at;
      ADD_FAILURE() << "records " << i << " differ at byte " << at << ": \""
                    << a[i].substr(at > 40 ? at - 40 : 0, 120) << "\" vs \""
                    << b[i].substr(at > 40 ? at - 40 : 0, 120) << "\"";
      return;
    }
  }
  // The same document with a document type declaration, which keeps it in one stream.
  static std::string OneStream(std::string doc) {
    // The declaration goes after the first line. With no newline, npos + 1 wraps to 0 and it goes
    // first.
    return doc.insert(doc.find('\n') + 1, "<!DOCTYPE gpx>\n");
  }
  static std::string Caches(int from, int count) {
    std::string body;
    for (int i = from; i < from + count; ++i) {
      Cache c;
      // Codes are "GC" plus 10000 + i, e.g. i = 5 gives GC10005, which keeps the codes unique and
      // equally long.
      c.code = "GC" + std::to_string(10000 + i);
      c.name = "Cache " + std::to_string(i);
      c.shortDesc = "<p>Short &amp; sweet " + std::to_string(i) + "</p>";
      // Descriptions run from 500 to 1199 bytes with one of 50 links, so records vary in size.
      // Each cache also gets three 200-byte logs.
      c.longDesc = std::string(size_t(500 + i % 700), 'x') + " caf\xc3\xa9 <a href=\"http://e.com/" +
                   std::to_string(i % 50) + "\">link</a>";
      c.hints = "Hint [" + std::to_string(i) + "]";
      // Every third cache, where i is a multiple of 3, is in Texas.
      c.state = i % 3 ? "Ohio" : "Texas";
      for (int l = 0; l < 3; ++l)
        c.logs += Log("2020-02-0" + std::to_string(l + 1), "Found it", "F", std::string(200, 'w'));
      body += CacheXml(c);
    }
    return body;
  }
  std::vector<std::string> Records(const std::string& doc, const std::string& name,
                                   const std::vector<std::string>& extra = {}) {
    Write(name, doc);
    // A fixed option set, then extra, with the input always last.
    std::vector<std::string> args{"-d", "-O", "-L", "-s", "-S", "-N", "5", "-q", "-h", "-o", "out.pdb"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(name);
    RunResult r = Run(args);
    EXPECT_EXIT_CODE(r, 0);
    // On failure an empty list is returned instead of reading a database that may be missing or
    // stale.
    return r.exitCode == 0 ? ReadPdb("out.pdb").records : std::vector<std::string>{};
  }
};

TEST_F(LargeFileTest, SegmentsGiveTheSameRecordsAsOneStream) {
  // Cache 5 once more, so a duplicate appears in each half of the file.
  std::string duplicate = Caches(5, 1);
  Cache point;
  point.extension = false;
  point.code = "WPT1";
  point.sym = "Waypoint";
  point.desc = std::string(70, 'L');
  // Waypoints after the long-named one take their names as notes: that must
  // carry across segments. So must duplicate records and the last time element.
  std::string doc = GpxDoc(Caches(0, 1200) + duplicate + CacheXml(point) + Caches(1200, 1500) +
                               duplicate + "<time>2020-01-01T00:00:00Z</time>\n",
                           "2030-01-01T00:00:00Z");
  // Large enough to be parsed in segments.
  ASSERT_GT(doc.size(), size_t(6) << 20);
  std::vector<std::string> segmented = Records(doc, "big.gpx");
  EXPECT_EQ(segmented.size(), 2701u);
  std::string segmentedLinks = ReadFile(Path("out-Links.html"));
  ExpectSameRecords(segmented, Records(OneStream(doc), "whole.gpx"));
  // The links page must match as well as the records.
  EXPECT_EQ(segmentedLinks, ReadFile(Path("out-Links.html")));

  // The file's stamp is its last time element: a file one day newer updates it.
  Cache update;
  update.code = "GC12699";
  update.name = "Updated";
  // Its stamp is one day after the big file's last time element (2020-01-01), not its 2030 header,
  // so the update wins.
  Write("update.gpx", GpxDoc(CacheXml(update), "2020-01-02T00:00:00Z"));
  RunResult r = Run({"-q", "-o", "out.pdb", "big.gpx,update.gpx"});
  ASSERT_EXIT_CODE(r, 0);
  Pdb p = ReadPdb("out.pdb");
  EXPECT_EQ(p.count, 2701);
  EXPECT_EQ(p.Field(2700, kCode), "GC12699");
  EXPECT_EQ(p.Field(2700, kName), "Updated");
  // GC12698 comes after WPT1 in the file, so its name went to the notes and its code stands as the
  // name.
  EXPECT_EQ(p.Field(2699, kName), "GC12698");  // names as notes, after WPT1
}

TEST_F(LargeFileTest, WaypointTagsInCommentsAndCdataAreNoPlaceToCut) {
  std::string fake;
  // 50000 fake waypoints are inside a comment and again inside CDATA. Neither block may count,
  // leaving 900 caches plus the CDATA waypoint, 901.
  for (int i = 0; i < 50000; ++i) fake += "<wpt lat=\"1\" lon=\"1\"><name>FAKE</name></wpt>\n";
  std::string doc = GpxDoc(Caches(0, 300) + "<!-- " + fake + " -->\n" + Caches(300, 300) +
                           "<wpt lat=\"2\" lon=\"2\"><name>CDATA</name><desc><![CDATA[" + fake +
                           "]]></desc></wpt>\n" + Caches(600, 300));
  ASSERT_GT(doc.size(), size_t(6) << 20);
  std::vector<std::string> records = Records(doc, "big.gpx");
  ASSERT_EQ(records.size(), 901u);
  ExpectSameRecords(records, Records(OneStream(doc), "whole.gpx"));
  // The literal is split because "\x01FA" would otherwise read as one hex escape. The check looks
  // for FAKE framed by 0x01 bytes in any record.
  for (const std::string& rec : records) EXPECT_EQ(rec.find("\x01" "FAKE\x01"), std::string::npos);
}

TEST_F(LargeFileTest, ErrorsInLargeFilesAreReportedWithTheirLine) {
  std::string doc = GpxDoc(Caches(0, 1000));
  // The newline count is the expected error line: the extra "</wpt>" goes on the last line, just
  // before "</gpx>".
  size_t line = size_t(std::count(doc.begin(), doc.end(), '\n'));
  doc.replace(doc.rfind("</gpx>"), 6, "</wpt></gpx>");
  Write("big.gpx", doc);
  RunResult r = Run({"-q", "-o", "out.pdb", "big.gpx"});
  EXPECT_EXIT_CODE(r, 1);
  EXPECT_EQ(r.out, "Parse error at line " + std::to_string(line) + ":\nmismatched tag\n");
  // Even a segmented parse that fails leaves no out.pdb.
  EXPECT_FALSE(FileExists(Path("out.pdb")));
}

}  // namespace

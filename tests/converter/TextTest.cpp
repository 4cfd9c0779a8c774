// Text clean-up: HTML descriptions to plain text, tag stripping in hints and
// logs, and the conversion into the handheld's single-byte character set.
#include "QuilletTestSupport.h"

namespace {

class TextTest : public QuilletTest {
 protected:
  // The notes of a cache whose only description is `html`.
  std::string NotesOf(const std::string& html) {
    Cache c;
    c.longDesc = html;
    // -d raises the notes limit to 8192, so no case here is cut.
    Conversion conv = Convert(GpxDoc(CacheXml(c)), {"-d"});
    EXPECT_EXIT_CODE(conv.run, 0);
    // "<failed>" makes a failed run show as a mismatch instead of reading fields of an empty
    // database.
    return conv.run.exitCode == 0 ? conv.pdb.Field(0, kNotes) : "<failed>";
  }
};

// A paragraph tag gives a blank line, but two in a row add no empty paragraph. List items become
// "* ", table cells end with a space and rows with a newline, and pre keeps its whitespace.
TEST_F(TextTest, HtmlDescriptionsBecomePlainText) {
  struct Case {
    std::string html, text;
  } cases[] = {
      {"<p>One</p><p>Two</p>", "One\n\nTwo"},
      {"<p><P>One", "One"},
      {"One<br><p>Two", "One\n\n\nTwo"},
      {"One<BR>Two<br />Three<br/>Four", "One\nTwo\nThreeFour"},
      {"<ul><li>A</li><li>B</li></ul>After", "* A\n* B\n\nAfter"},
      {"<ol><li>A<li>B</ol>", "* A\n* B"},
      {"<table><tr><td>A</td><td>B</td></tr><tr><td>C</td></tr></table>", "A B \nC"},
      {"a  \n\t b", "a b"},
      {"x<pre>a\n\tb  c</pre>y", "xa\n\tb  cy"},
      // Whitespace after a tag goes, as after a block tag.
      {"<b>bold</b> and <i class=\"x\">italic</i>", "boldand italic"},
      {"1 < 2", "1"},
      {"unclosed <b", "unclosed"},
  };
  // "<BR>" and "<br />" break a line, while "<br/>" adds nothing. A '<' with no closing '>' drops
  // the rest of the text, as "1 < 2" shows.
  for (const Case& k : cases) EXPECT_EQ(NotesOf(k.html), k.text) << k.html;
}

// Entity names match without regard to case, and unknown or unterminated entities are dropped.
// &euro; and &#8364; both give 0x80, and a character outside the single-byte set, such as
// &#x4E2D;, vanishes.
TEST_F(TextTest, EntitiesInHtmlDescriptions) {
  struct Case {
    std::string html, text;
  } cases[] = {
      {"a&nbsp;b&NBSP;c", "a b c"},
      {"&lt;b&gt; &quot;q&quot; &amp;", "<b> \"q\" &"},
      {"A & B", "A &B"},
      {"x&unknown;y", "xy"},
      {"end &amp", "end"},
      // Latin-1 names and numeric references reach the single-byte set.
      {"caf&eacute; &Eacute;t&eacute;", "caf\xe9 \xc9t\xe9"},
      {"&#233;&#xE9;&#Xe9;", "\xe9\xe9\xe9"},
      {"&hellip;&euro;&#8364;&trade;&mdash;", "...\x80\x80\x99\x97"},
      {"a&#x4E2D;b", "ab"},
      // Control characters never reach a record: 0x01 and 0x02 separate its fields.
      {"a&#1;b&#2;c&#0;d&#127;e", "abcde"},
      {"a&#10;b", "a b"},
      {"&#233x;&#;&#xZZ;", ""},
  };
  // &#10; becomes a blank like other whitespace, and malformed references such as "&#;" give
  // nothing.
  for (const Case& k : cases) EXPECT_EQ(NotesOf(k.html), k.text) << k.html;
}

// In hints and logs, a '<' before a blank or a digit stays. A '<' at the end, or one with no
// closing '>', cuts the text there, trailing blank included.
TEST_F(TextTest, TagsAreStrippedFromHintsAndLogs) {
  struct Case {
    std::string text, stripped;
  } cases[] = {
      {"<b>bold</b> text", "bold text"},
      {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
      {"a <1 b", "a <1 b"},
      {"ends with <", "ends with"},
      {"open <tag without end", "open"},
  };
  for (const Case& k : cases) {
    Cache c;
    c.hints = k.text;
    c.logs = Log("2020-01-01", "Note", "F", k.text);
    // -H keeps the hint unrotated so it can be compared as written, and -N 1 keeps the single log.
    Conversion conv = Convert(GpxDoc(CacheXml(c)), {"-H", "-N", "1"});
    ASSERT_EXIT_CODE(conv.run, 0);
    EXPECT_EQ(conv.pdb.Field(0, kHints), k.stripped) << k.text;
    EXPECT_EQ(conv.pdb.Field(0, kLogs), "01/01/20\x02" "F (Note)\n\n" + k.stripped) << k.text;
  }
}

// The same string goes into name, owner and description. Characters the handheld set has map to
// single bytes (é to 0xe9, € to 0x80, curly quotes to 0x93 and 0x94), the ellipsis becomes three
// dots, and CJK characters and emoji are dropped.
TEST_F(TextTest, Utf8BecomesTheHandheldCharacterSet) {
  struct Case {
    std::string utf8, single;
  } cases[] = {
      {"caf\xc3\xa9", "caf\xe9"},
      {"\xe2\x82\xac 5", "\x80 5"},
      {"wait\xe2\x80\xa6", "wait..."},
      {"\xc5\x92uvre \xe2\x80\x9cq\xe2\x80\x9d", "\x8cuvre \x93q\x94"},
      {"x\xe4\xb8\xady", "xy"},
      {"\xf0\x9f\x98\x80smile", "smile"},
  };
  for (const Case& k : cases) {
    Cache c;
    c.name = k.utf8;
    c.owner = k.utf8;
    c.shortDesc = k.utf8;
    Conversion conv = Convert(GpxDoc(CacheXml(c)), {"-O"});
    ASSERT_EXIT_CODE(conv.run, 0);
    EXPECT_EQ(conv.pdb.Field(0, kName), k.single);
    EXPECT_EQ(conv.pdb.Field(0, kNotes), "Owner: " + k.single + "\n\n" + k.single);
  }
}

// For UTF-8 text the declaration makes no difference: no declaration, one without encoding, and
// upper-case UTF-8 all read é. ISO-8859-1 bytes are read as declared.
TEST_F(TextTest, TextsAreConvertedWhateverTheDeclarationSays) {
  Cache c;
  c.name = "Caf\xc3\xa9";
  std::string body = CacheXml(c);
  struct Case {
    std::string name, document;
  } cases[] = {
      {"no declaration", GpxDoc(body, "", "")},
      {"declaration without encoding", GpxDoc(body, "", "<?xml version=\"1.0\"?>")},
      {"upper-case UTF-8", GpxDoc(body, "", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>")},
      {"Latin-1", GpxDoc(CacheXml([] {
                           Cache l;
                           l.name = "Caf\xe9";
                           return l;
                         }()),
                         "", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Conversion conv = Convert(k.document);
    ASSERT_EXIT_CODE(conv.run, 0);
    EXPECT_EQ(conv.pdb.Field(0, kName), "Caf\xe9");
  }

  // UTF-16 with a byte order mark is read as well.
  std::string utf8 = GpxDoc(body, "", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
  // FF FE is the little-endian byte order mark.
  std::string utf16 = "\xff\xfe";
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    unsigned code = b;
    // Each byte becomes one 16-bit unit. The body's only non-ASCII character is é, so a 0xc3 lead
    // byte joins its follower: 0xc0 | (0xa9 & 0x3f) = 0xe9.
    if (b == 0xc3) code = 0xc0 | (static_cast<unsigned char>(utf8[++i]) & 0x3f);
    utf16 += char(code & 0xff);
    utf16 += char(code >> 8);
  }
  Conversion conv = Convert(utf16);
  ASSERT_EXIT_CODE(conv.run, 0);
  EXPECT_EQ(conv.pdb.Field(0, kName), "Caf\xe9");
}

// What quillet prints is UTF-8, whatever the records hold: the listing, the
// truncated report and the names of zip members.
class TerminalTextTest : public QuilletTest {};

TEST_F(TerminalTextTest, PrintedTextsAreUtf8WhileRecordsKeepTheHandheldSet) {
  const std::string utf8 = "Caf\xc3\xa9 \xe2\x80\x9cZo\xc3\xab\xe2\x80\x9d \xe2\x82\xac" "5 \xc5\x92uvre";
  const std::string handheld = "Caf\xe9 \x93Zo\xeb\x94 \x80" "5 \x8cuvre";
  Cache c;
  // The listing pads the code column by characters, not bytes: four characters plus four blanks
  // fill the eight columns that GCA001 fills with two.
  c.code = "GC\xc3\x89" "1";  // a code of four characters and five bytes
  c.name = utf8;
  c.longDesc = std::string(4000, 'd');
  Write("in.gpx", GpxDoc(CacheXml(c)));

  RunResult list = Run({"-q", "-l", "in.gpx"});
  EXPECT_EXIT_CODE(list, 0);
  // The escapes are split so that "1" is not read as a hex digit of \x89.
  EXPECT_EQ(list.out, "WP\tDiff\tTerr\tTB\tName\nGC\xc3\x89" "1    \t2  \t3  \t \t" + utf8 + "\n");

  RunResult conv = Run({"-o", "out.pdb", "in.gpx"});
  EXPECT_EXIT_CODE(conv, 0);
  // The 4000-byte description passes the 3090 limit, so truncation is reported. Printed names and
  // codes are UTF-8, while the record holds the handheld bytes.
  EXPECT_EQ(conv.out, "Descriptions were truncated for the following records:\n  " + utf8 +
                          " (GC\xc3\x89" "1)\n1 waypoint converted.\n");
  Pdb pdb = ReadPdb("out.pdb");
  EXPECT_EQ(pdb.Field(0, kName), handheld);
  EXPECT_EQ(pdb.Field(0, kCode), "GC\xc9" "1");

  // A member name in UTF-8 is printed as it is; one in a single-byte set is converted.
  for (auto [stored, shown] : {std::pair<std::string, std::string>{"Caf\xc3\xa9.gpx", "Caf\xc3\xa9.gpx"},
                               {"Caf\xe9 \x80.gpx", "Caf\xc3\xa9 \xe2\x82\xac.gpx"}}) {
    Write("pq.zip", MakeZip({{stored, GpxDoc(CacheXml(c))}}));
    RunResult z = Run({"-o", "out.pdb", "pq.zip"});
    EXPECT_EXIT_CODE(z, 0);
    EXPECT_EQ(z.out, "Found \"" + shown + "\" in ZIP file: pq.zip\n"
                     "Descriptions were truncated for the following records:\n  " + utf8 +
                         " (GC\xc3\x89" "1)\n1 waypoint converted.\n");
  }
}

}  // namespace

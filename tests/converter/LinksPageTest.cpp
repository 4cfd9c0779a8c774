// The HTML page of cache links written beside the database with -h.
#include <sys/stat.h>

#include "QuilletTestSupport.h"

namespace {

// Prefix of the cache page URLs given to caches as their url.
const char kCachePage[] = "http://www.geocaching.com/seek/cache_details.aspx?guid=";

class LinksPageTest : public QuilletTest {};

// Cache A's repeated link appears once, and its img src and its unquoted upper-case HREF are
// listed. Cache B has only its url, so it gets no entry. GCC has no url, so its heading has no
// anchor. Each entry ends with an "&nbsp;" line.
TEST_F(LinksPageTest, PageLayout) {
  Cache a;
  a.code = "GCA";
  a.name = "Cache A";
  a.url = std::string(kCachePage) + "1";
  a.longDesc =
      "<p>See <a href=\"http://a.example/x?y=1&amp;z=2\">this</a>, "
      "<img src='http://img.example/p.jpg' alt=\"x\"> and <A HREF=bare.html>that</A>, "
      "again <a href=\"http://a.example/x?y=1&amp;z=2\">this</a>.</p>";
  Cache b;
  b.code = "GCB";
  b.url = std::string(kCachePage) + "2";
  Cache c;
  c.code = "GCC";
  c.name = "Cache C";
  c.extra = "    <link href=\"http://c.example/\"><text>C</text></link>\n";
  Write("in.gpx", GpxDoc(CacheXml(a) + CacheXml(b) + CacheXml(c)));
  RunResult r = Run({"-h", "-o", "out.pdb", "in.gpx"});
  EXPECT_EXIT_CODE(r, 0);
  EXPECT_EQ(r.out, "3 waypoints converted.\nCache links written to out-Links.html\n");
  EXPECT_EQ(ReadFile(Path("out-Links.html")),
            "<html><body>\n<dl>\n"
            "<dt><b>GCA - <a href=\"http://www.geocaching.com/seek/cache_details.aspx?guid=1\" "
            "target=\"_blank\">Cache A</a></b></dt>\n"
            "<dd><a href=\"http://a.example/x?y=1&amp;z=2\" target=\"_blank\">"
            "http://a.example/x?y=1&amp;z=2</a></dd>\n"
            "<dd><a href=\"http://img.example/p.jpg\" target=\"_blank\">http://img.example/p.jpg</a></dd>\n"
            "<dd><a href=\"bare.html\" target=\"_blank\">bare.html</a></dd>\n"
            "<dd>&nbsp;</dd>\n"
            "<dt><b>GCC - Cache C</b></dt>\n"
            "<dd><a href=\"http://c.example/\" target=\"_blank\">http://c.example/</a></dd>\n"
            "<dd>&nbsp;</dd>\n"
            "</dl>\n</body></html>\n");
  EXPECT_EQ(Run({"-q", "-h", "-o", "out.pdb", "in.gpx"}).out, "");
}

TEST_F(LinksPageTest, LinksAreComparedAsWholeEntries) {
  Cache a;
  a.url = std::string(kCachePage) + "1";
  a.longDesc = "<a href=\"http://x.example/ab\">1</a><a href=\"ab\">2</a><a href=\"ab\">3</a>"
               "<a href=\"" + std::string(kCachePage) + "1\">4</a><a href=\"\">5</a>";
  Conversion conv = Convert(GpxDoc(CacheXml(a)), {"-q", "-h"});
  ASSERT_EXIT_CODE(conv.run, 0);
  std::string page = ReadFile(Path("out-Links.html"));
  EXPECT_NE(page.find(">http://x.example/ab</a></dd>\n<dd><a href=\"ab\" target=\"_blank\">ab</a></dd>\n"
                      "<dd><a href=\"http://www.geocaching.com/seek/cache_details.aspx?guid=1\""),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("href=\"\""), std::string::npos) << page;
}

// Only the cache with code GC1001, named after the input, is converted. Having just its own url,
// it gives no page and no "Cache links written" line.
TEST_F(LinksPageTest, NoPageWithoutACacheThatHasOtherLinks) {
  Cache a;
  a.url = std::string(kCachePage) + "1";
  Cache b;
  b.code = "GC2";
  b.longDesc = "<a href=\"http://b.example/\">b</a>";
  Write("in.gpx", GpxDoc(CacheXml(a) + CacheXml(b)));
  RunResult r = Run({"-h", "-o", "out.pdb", "in.gpx", "GC1001"});
  EXPECT_EXIT_CODE(r, 0);
  EXPECT_EQ(r.out, "1 waypoint converted.\n");
  EXPECT_FALSE(FileExists(Path("out-Links.html")));
}

TEST_F(LinksPageTest, NamesCodesAndLinksCannotBreakThePage) {
  Cache a;
  a.code = "GC<1>";
  a.name = "<b>Tom & \"Jerry\"</b>";
  // Names, codes and URLs are escaped for HTML. The single-quoted href's "&lt;" is decoded and
  // then escaped again in the link text. javascript: and data: links, even with a leading space or
  // mixed case, are shown as plain text with no anchor.
  a.url = std::string(kCachePage) + "1&x=\"2\"";
  a.longDesc = "<a href='http://e.example/\"q\"&lt;'>q</a><a href=\"javascript:alert(1)\">x</a>"
               "<a href=\" JavaScript:alert(2)\">y</a><a href=\"data:text/html,hi\">z</a>";
  Conversion conv = Convert(GpxDoc(CacheXml(a)), {"-q", "-h"});
  ASSERT_EXIT_CODE(conv.run, 0);
  EXPECT_EQ(ReadFile(Path("out-Links.html")),
            "<html><body>\n<dl>\n"
            "<dt><b>GC&lt;1&gt; - <a href=\"http://www.geocaching.com/seek/cache_details.aspx?guid=1&amp;x=&quot;2&quot;\" "
            "target=\"_blank\">&lt;b&gt;Tom &amp; &quot;Jerry&quot;&lt;/b&gt;</a></b></dt>\n"
            "<dd><a href=\"http://e.example/&quot;q&quot;<\" target=\"_blank\">"
            "http://e.example/&quot;q&quot;&lt;</a></dd>\n"
            "<dd>javascript:alert(1)</dd>\n"
            "<dd>JavaScript:alert(2)</dd>\n"
            "<dd>data:text/html,hi</dd>\n"
            "<dd>&nbsp;</dd>\n"
            "</dl>\n</body></html>\n");
}

TEST_F(LinksPageTest, PageNameAndFailureToWriteIt) {
  Cache a;
  a.longDesc = "<a href=\"http://a.example/\">a</a>";
  Write("in.gpx", GpxDoc(CacheXml(a)));
  // Only a .pdb extension, in any case, is replaced by "-Links.html". Other output names keep
  // their extension.
  for (auto [output, page] : {std::pair<std::string, std::string>{"temp_palm.prc", "temp_palm.prc-Links.html"},
                              {"caches.PDB", "caches-Links.html"}}) {
    RunResult r = Run({"-h", "-o", output, "in.gpx"});
    EXPECT_EXIT_CODE(r, 0);
    EXPECT_EQ(r.out, "1 waypoint converted.\nCache links written to " + page + "\n");
    EXPECT_TRUE(FileExists(Path(page)));
  }
  // A page that cannot be written fails the run, as the database would; the
  // database itself is written.
  mkdir(Path("out-Links.html").c_str(), 0700);
  RunResult r = Run({"-q", "-h", "-o", "out.pdb", "in.gpx"});
  EXPECT_EXIT_CODE(r, 1);
  EXPECT_EQ(r.out, "Error writing links HTML file for writing.\n");
  EXPECT_EQ(ReadPdb("out.pdb").count, 1);
}

TEST_F(LinksPageTest, APageCutShortLeavesThePreviousPageAsItWas) {
  Cache a;
  a.longDesc = "<a href=\"http://a.example/\">a</a>";
  Write("in.gpx", GpxDoc(CacheXml(a)));
  ASSERT_EXIT_CODE(Run({"-q", "-h", "-o", "out.pdb", "in.gpx"}), 0);
  const std::string previous = ReadFile(Path("out-Links.html"));

  // Far more links than notes: the database fits in the limit, the page does not.
  for (int i = 0; i < 400; ++i)
    a.longDesc += "<a href=\"http://links.example/page/" + std::to_string(i) + "/" +
                  std::string(40, 'p') + "\">l</a>";
  Write("in.gpx", GpxDoc(CacheXml(a)));
  // The size limit is 16384 bytes: room for the database but not for the longer page.
  RunResult r = RunWithFileSizeLimit({"-h", "-o", "out.pdb", "in.gpx"}, 16384, false);
  EXPECT_EXIT_CODE(r, 1);
  EXPECT_EQ(r.out, "1 waypoint converted.\nError writing links HTML file for writing.\n");
  EXPECT_EQ(ReadFile(Path("out-Links.html")), previous);
  EXPECT_EQ(ReadPdb("out.pdb").count, 1);
  // Nothing else is left in the directory besides the input and the two outputs.
  EXPECT_EQ(Listing(), (std::vector<std::string>{"in.gpx", "out-Links.html", "out.pdb"}));
}

}  // namespace

// The text rules of the exports: tags a text file loses, file names, vCard
// values, and the addresses a page or a card may link to.
#include <utility>

#include "CoreTest.h"
#include "core/export/ExportText.h"

namespace {

TEST(ExportText, StripHtmlRemovesTheListedTagsAndNbsp)
{
    const std::pair<const char *, const char *> cases[] = {
        {"<P class=\"x\">Go&nbsp;north<BR/>then</p>", "Gonorththen"},
        {"<pre>keep</pre><tbody><script>x</script>", "<pre>keep</pre><tbody><script>x</script>"},
        {"<b>bold</b> <body bgcolor=red><br>", "bold "},
        {"<bx>not b</bx> <Strong>s</STRONG>", "<bx>not b</bx> s"},
        {"<img src=\"a.jpg\" /><a href='u'>link</a><h6>h</h6><col span=2>", "linkh"},
        {"plain text without tags", "plain text without tags"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ExportText::stripHtml(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(ExportText, FileNamesStaySimpleAndInsideTheirFolder)
{
    EXPECT_EQ(ExportText::stripSymbols("GC1A2-Cleo's Tower: #1?"), "GC1A2-Cleos Tower 1");
    EXPECT_EQ(ExportText::stripSymbols("!@#$%^&*()+=[]{}\\|';:/?.,<>`~\" -_x"), " -_x");
    const std::pair<const char *, const char *> cases[] = {
        {"All_3_7", "All_3_7"},
        {"../../etc/passwd", ".etcpasswd"},
        {"a/b\\c", "abc"},
        {"tab\there\nnew", "tabherenew"},
        {"..", "export"},
        {"", "export"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ExportText::safeFileName(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    EXPECT_LE(ExportText::safeFileName(QString(300, QChar(0x00E9))).toUtf8().size(), 240);

    // A name that ends with the extension keeps it once; a name that is only the extension gets it.
    const std::pair<const char *, const char *> named[] = {
        {"week", "week.gpx"},   {"week.gpx", "week.gpx"}, {"Week.GPX", "Week.GPX"},
        {"week.gpx.zip", "week.gpx.zip.gpx"}, {".gpx", ".gpx.gpx"}, {"../x.gpx", ".x.gpx"},
    };
    for (const auto &[in, out] : named)
        EXPECT_EQ(ExportText::fileNameWithExtension(QString::fromUtf8(in), ".gpx"), QString::fromUtf8(out)) << in;
}

TEST(ExportText, OnlyWebAndMailAddressesAreLinked)
{
    const std::pair<const char *, bool> cases[] = {
        {"http://www.example.com/GC1", true},
        {"HTTPS://www.example.com/GC1", true},
        {"  https://x", true},
        {"mailto:owner@example.com", true},
        {"javascript:alert(1)", false},
        {" JavaScript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"file:///etc/passwd", false},
        {"www.example.com", false},
        {"", false},
    };
    for (const auto &[address, safe] : cases) {
        EXPECT_EQ(ExportText::isSafeAddress(address), safe) << address;
        EXPECT_EQ(ExportText::vCardAddress(address), safe ? QString(address) : QString()) << address;
    }
}

TEST(ExportText, VCardValuesAreEscapedAndFolded)
{
    EXPECT_EQ(ExportText::vCardEscape("a\\b,c;d\r\ne\rf\ng"), "a\\\\b\\,c\\;d\\ne\\nf\\ng");
    const QString line = "NOTE:" + QString(100, 'x');
    const QString folded = ExportText::vCardFold(line);
    for (const QString &l : folded.split('\n'))
        EXPECT_LE(l.toUtf8().size(), 75);
    EXPECT_EQ(QString(folded).replace("\n ", ""), line);
}

} // namespace

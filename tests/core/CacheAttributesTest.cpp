// A cache's attributes and trackables, the site's numbers of cache, owner and
// finders, a log's encoded flag and the favourite points: read in every
// dialect, stored, replaced by a refresh, taken back with an import's undo,
// copied into another library and written back by the GPX export.
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>

#include "CoreTest.h"
#include "core/database/Attributes.h"
#include "core/Library.h"
#include "core/database/tvDatabase.h"
#include "core/edits/EditHistory.h"
#include "core/export/GpxDocument.h"
#include "core/library/LibraryCopy.h"
#include "core/library/ThreadParseGPX.h"

namespace {

// The edit history is cleared before and after each test, so the "Import" undone in the duplicate
// test is that test's own and nothing is left for the next test.
struct CacheAttributes : CoreLibraryTest {
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        EditHistory::of(&lib())->clear();
    }
    void TearDown() override { EditHistory::of(&lib())->clear(); }

    QString fixture() const { return copyFixture(QStringLiteral("library/fidelity/attributes.gpx")); }
    // Joins every notice the recorder holds into one line for assertion messages.
    std::string told() const { return recorder.texts().join(" | ").toStdString(); }

    // "GCAT001 24-": a cache's attribute the cache has (+) or has not (-), in stored order.
    static QStringList attributes()
    {
        // inc 1 gives '+', 0 gives '-', and any other stored value gives '?', so an unexpected
        // value shows up in the comparison; ordering by rowid within each cache keeps the order of
        // insertion, which is the file's order.
        return column("select gcid || ' ' || attrid || case inc when 1 then '+' when 0 then '-' else '?' end "
                      "from cacheattributes order by gcid, rowid");
    }
    static QStringList bugs()
    {
        // Ordering by rowid within each cache keeps the trackables in the order they were stored.
        return column("select gcid || ' ' || tbid || ' ' || ref || ' ' || name from travelbugs order by gcid, rowid");
    }
    // The site's numbers and favourite points of the caches, and the finders' numbers and encoded flags of the logs.
    static QStringList numbers()
    {
        // ifnull writes '-' for a missing value, so a null is told apart from 0: "GCAT002 Kai -/-"
        // is a log with neither a finder number nor an encoded flag. The waypoint rows come first
        // and the log rows follow.
        return column("select gcid || ' ' || ifnull(cacheid, '-') || '/' || ifnull(ownerid, '-') || '/' || "
                      "ifnull(favpoints, '-') from waypoints order by gcid")
               + column("select gcid || ' ' || FoundBy || ' ' || ifnull(finderid, '-') || '/' || ifnull(encoded, '-') "
                        "from logs order by gcid, FoundBy");
    }
    // One string of every row the tests track, used to compare the whole state before and after an
    // import or undo.
    static QString everything() { return (attributes() + bugs() + numbers()).join('\n'); }
};

// Rows expected after the fixture import: attributes in file order (1, 24, 6, not sorted), two
// trackables, and GCAT001 with cache 5001, owner 61 and 17 favourite points. GCAT002 has 0 points,
// Ida's log is not encoded, Jon's is, and Kai's log has no numbers at all.
const QStringList kAttributes = {"GCAT001 1+", "GCAT001 24-", "GCAT001 6+"};
const QStringList kBugs = {"GCAT001 9001 TB1A2B3 Rusty Robot", "GCAT001 9002 TB4C5D6 Coin & Co"};
const QStringList kNumbers = {"GCAT001 5001/61/17", "GCAT002 5002/61/0", "GCAT001 Ida 71/0", "GCAT001 Jon 72/1",
                              "GCAT002 Kai -/-"};

// A later pocket query of the same caches (GCAT001 with other attributes and
// no trackable list, GCAT002 with a trackable), and a new cache before them.
QByteArray laterQuery()
{
    // GCAT002 carries an empty attributes element while GCAT001 has no travelbugs element at all;
    // the Replace round relies on this difference.
    return R"(<?xml version="1.0" encoding="utf-8"?>
<gpx version="1.0" xmlns="http://www.topografix.com/GPX/1/0" xmlns:groundspeak="http://www.groundspeak.com/cache/1/0/1">
<wpt lat="46.3" lon="7.4"><name>GCAT003</name><type>Geocache|Traditional Cache</type>
<groundspeak:cache id="5003"><groundspeak:name>New one</groundspeak:name>
<groundspeak:attributes><groundspeak:attribute id="8" inc="1">Scenic view</groundspeak:attribute></groundspeak:attributes>
<groundspeak:travelbugs><groundspeak:travelbug id="9300" ref="TB9300"><groundspeak:name>Duck</groundspeak:name></groundspeak:travelbug></groundspeak:travelbugs>
</groundspeak:cache></wpt>
<wpt lat="46.2" lon="7.3"><name>GCAT001</name><type>Geocache|Traditional Cache</type>
<groundspeak:cache id="5001"><groundspeak:name>Lake steps</groundspeak:name>
<groundspeak:attributes><groundspeak:attribute id="40" inc="1">Stealth required</groundspeak:attribute></groundspeak:attributes>
</groundspeak:cache></wpt>
<wpt lat="46.21" lon="7.31"><name>GCAT002</name><type>Geocache|Multi-cache</type>
<groundspeak:cache id="5002"><groundspeak:name>Quiet bench</groundspeak:name><groundspeak:attributes/>
<groundspeak:travelbugs><groundspeak:travelbug id="9100" ref="TB9100"><groundspeak:name>Kite</groundspeak:name></groundspeak:travelbug></groundspeak:travelbugs>
</groundspeak:cache></wpt>
</gpx>
)";
}

TEST_F(CacheAttributes, APocketQuerysAttributesTrackablesNumbersAndFavouritesAreStored)
{
    import(fixture());
    // Notices are checked before the rows so that a failed import prints what it told instead of
    // only a row mismatch.
    ASSERT_TRUE(recorder.notices.isEmpty()) << told();
    EXPECT_EQ(attributes(), kAttributes);
    EXPECT_EQ(bugs(), kBugs);
    EXPECT_EQ(numbers(), kNumbers);
}

// What is read is the same whichever dialect carries it: GPX 1.0 with the
// extension in the wpt, GPX 1.1 with it inside <extensions>, the extension's
// three versions, any prefix.
TEST_F(CacheAttributes, EveryDialectGivesTheSameRows)
{
    // Each case changes the root namespace, the cache extension's URI, the element prefix, and
    // whether the extension sits inside <extensions>.
    const struct {
        const char *name;
        const char *gpx;        // the root's namespace
        const char *uri;        // the cache extension's
        const char *prefix;
        bool inExtensions;
    } cases[] = {
        {"1.0 in the wpt", "http://www.topografix.com/GPX/1/0", "http://www.groundspeak.com/cache/1/0/1", "groundspeak", false},
        {"1.1 in extensions", "http://www.topografix.com/GPX/1/1", "http://www.groundspeak.com/cache/1/0/2", "gs", true},
        {"extension 1.0, another prefix", "http://www.topografix.com/GPX/1/0", "http://www.groundspeak.com/cache/1/0", "x",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The four tables are emptied and committed before each case, so no case can pass on rows
        // left by the case before it.
        for (const char *table : {"waypoints", "logs", "cacheattributes", "travelbugs"})
            lib().connection().execute(QStringLiteral("delete from ") + QLatin1String(table));
        ASSERT_TRUE(lib().connection().commit());
        // "P" stands in for the prefix and "URI" for the namespace; the GSAK wptExtension beside
        // the cache carries the 17 favourite points.
        QByteArray cache = R"(<P:cache xmlns:P="URI" id="5001"><P:name>Lake steps</P:name><P:owner id="61">Mo</P:owner>
<P:attributes><P:attribute id="1" inc="1">Dogs</P:attribute><P:attribute id="24" inc="0">Wheelchair</P:attribute></P:attributes>
<P:logs><P:log id="802"><P:date>2024-05-01T12:00:00Z</P:date><P:type>Write note</P:type><P:finder id="72">Jon</P:finder>
<P:text encoded="True">Uv.</P:text></P:log></P:logs>
<P:travelbugs><P:travelbug id="9001" ref="TB1A2B3"><P:name>Rusty Robot</P:name></P:travelbug></P:travelbugs></P:cache>
<g:wptExtension xmlns:g="http://www.gsak.net/xmlv1/6"><g:FavPoints>17</g:FavPoints></g:wptExtension>)";
        cache.replace("P:", QByteArray(c.prefix) + ":").replace("xmlns:P", QByteArray("xmlns:") + c.prefix).replace("URI", c.uri);
        // For GPX 1.1 both the cache element and the GSAK extension go inside <extensions>.
        if (c.inExtensions)
            cache = "<extensions>" + cache + "</extensions>";
        import(writeFile("dialect.gpx", QByteArray("<?xml version=\"1.0\"?>\n<gpx xmlns=\"") + c.gpx
                                            + "\"><wpt lat=\"46.2\" lon=\"7.3\"><name>GCAT001</name>" + cache
                                            + "</wpt></gpx>"));
        ASSERT_TRUE(recorder.notices.isEmpty()) << told();
        EXPECT_EQ(attributes(), QStringList({"GCAT001 1+", "GCAT001 24-"}));
        EXPECT_EQ(bugs(), QStringList{"GCAT001 9001 TB1A2B3 Rusty Robot"});
        // encoded="True" on Jon's text must be stored as 1 whatever the dialect, beside his finder
        // number 72.
        EXPECT_EQ(numbers(), QStringList({"GCAT001 5001/61/17", "GCAT001 Jon 72/1"}));
    }
}

// Cancel takes back a new cache's; Skip leaves a cache's as they are and a
// new cache gets its own; Replace puts the file's in their place (a list the
// file does not carry stays), and undoing that import brings them back; a copy
// under a new code gets the file's.
TEST_F(CacheAttributes, TheDuplicateAnswersTreatThemAsTheRestOfTheCache)
{
    import(fixture());
    ASSERT_EQ(attributes(), kAttributes);
    // The state after the first import, compared against after the cancelled import.
    const QString first = everything();
    const QString later = writeFile("later.gpx", laterQuery());

    // Cancelling keeps nothing, not even GCAT003, which is new and comes before the duplicates in
    // the file.
    recorder.answerDuplicate(DuplicateQuestion::CancelImport);
    import(later);
    EXPECT_EQ(everything(), first);
    EXPECT_EQ(snapshot().count("GCAT003"), 0);

    // Skip leaves GCAT001 and GCAT002 as they were, while the new GCAT003 gets its own attribute
    // and trackable.
    recorder.answerDuplicate(DuplicateQuestion::SkipDuplicates);
    import(later);
    EXPECT_EQ(attributes(), kAttributes + QStringList{"GCAT003 8+"});
    EXPECT_EQ(bugs(), kBugs + QStringList{"GCAT003 9300 TB9300 Duck"});
    const QString skipped = everything();

    // Replace gives GCAT001 only attribute 40 and keeps its two trackables, since the file has no
    // travelbugs element for it. GCAT002 gets Kite, and its empty attributes element leaves it
    // with none.
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(later);
    ASSERT_TRUE(recorder.notices.isEmpty()) << told();
    EXPECT_EQ(attributes(), QStringList({"GCAT001 40+", "GCAT003 8+"}));
    EXPECT_EQ(bugs(), kBugs + QStringList({"GCAT002 9100 TB9100 Kite", "GCAT003 9300 TB9300 Duck"}));
    // The file gives no favourite points: the cache keeps its own.
    EXPECT_EQ(value("select favpoints from waypoints where gcid='GCAT001'"), "17");
    // The Replace import is the newest edit, and undoing it must give back exactly the state after
    // Skip.
    ASSERT_EQ(EditHistory::of(&lib())->undoName(), "Import");
    ASSERT_TRUE(EditHistory::of(&lib())->undo());
    EXPECT_EQ(everything(), skipped);

    // GCAT003 exists since the Skip round, so it is a duplicate too; each copy gets a "-1" code
    // and the file's rows. GCAT002-1 has no attribute row because its attributes element is empty.
    recorder.answerDuplicate(DuplicateQuestion::AddWithNewName);
    import(later);
    EXPECT_EQ(column("select gcid || ' ' || attrid from cacheattributes where gcid like '%-1' order by gcid, rowid"),
              QStringList({"GCAT001-1 40", "GCAT003-1 8"}));
    EXPECT_EQ(column("select gcid || ' ' || tbid from travelbugs where gcid like '%-1' order by gcid, rowid"),
              QStringList({"GCAT002-1 9100", "GCAT003-1 9300"}));
    // The original GCAT001 keeps its own attributes in their first order.
    EXPECT_EQ(column("select attrid from cacheattributes where gcid='GCAT001' order by rowid"),
              QStringList({"1", "24", "6"}));
}

TEST_F(CacheAttributes, AnotherLibraryGetsTheSourcesAttributesAndTrackables)
{
    import(fixture());
    Library &source = lib();
    QDir(home()).mkpath("elsewhere");
    LibrarySettings settings = testSettings();
    settings.name = "Other";
    // A second library in its own directory, opened with the test settings under another name.
    std::unique_ptr<Library> other = Library::open(home() + "/elsewhere/Other.rsd", settings).library;
    ASSERT_TRUE(other) << told();
    // The other library holds GCAT001 with attributes and trackables of its own.
    ThreadParseGPX *job = ThreadParseGPX::of(*other);
    job->queue(ImportRequest{writeFile("later.gpx", laterQuery()), "later.gpx", {}, {}});
    // The wait is capped at 10000 event rounds instead of blocking; the assert after it fails the
    // test if the job is still busy.
    for (int turns = 0; turns < 10000 && job->isBusy(); ++turns)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_FALSE(job->isBusy());
    // Collects each row's concatenated text from the given library's connection.
    const auto rowsOf = [](Library &library, const char *sql) {
        QStringList out;
        for (auto rs = library.connection().select(QString::fromLatin1(sql)); !rs->eof(); rs->moveNext())
            out << rs->idxField(1);
        return out;
    };
    const char *attributesSql = "select gcid || ' ' || attrid || '/' || inc from cacheattributes where gcid in "
                                "('GCAT001','GCAT002') order by gcid, rowid";
    const char *bugsSql = "select gcid || ' ' || tbid || '/' || ref || '/' || name from travelbugs where gcid in "
                          "('GCAT001','GCAT002') order by gcid, rowid";
    // The libraries must differ before the copy; otherwise the equality checked after it would
    // prove nothing.
    ASSERT_NE(rowsOf(*other, attributesSql), rowsOf(source, attributesSql));

    const LibraryCopy::Result r = LibraryCopy::copyCaches(source, *other, {"GCAT001", "GCAT002"});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // Both codes already exist in the other library, so both count as refreshed.
    EXPECT_EQ(r.refreshed, 2);
    EXPECT_EQ(rowsOf(*other, attributesSql), rowsOf(source, attributesSql));
    EXPECT_EQ(rowsOf(*other, bugsSql), rowsOf(source, bugsSql));
    // Cache, owner and favourite numbers are copied as well, taken from the source's fixture
    // values.
    EXPECT_EQ(rowsOf(*other, "select cacheid || '/' || ownerid || '/' || favpoints from waypoints where gcid='GCAT001'"),
              QStringList{"5001/61/17"});
}

// The element names of an element's children, in order.
QStringList childNames(const QDomElement &parent)
{
    QStringList out;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        out << e.localName();
    return out;
}

// The first child of that local name (whatever its prefix).
QDomElement child(const QDomElement &parent, const QString &localName)
{
    // Returns a null element when nothing matches, so chained look-ups on a missing element give
    // null and empty text instead of failing.
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.localName() == localName)
            return e;
    return QDomElement();
}

QDomElement wptOf(const QDomDocument &doc, const QString &code)
{
    // Scans only the root's direct children, matching the local name "wpt" and the text of its
    // name child; returns null if no waypoint has that code.
    for (QDomElement w = doc.documentElement().firstChildElement(); !w.isNull(); w = w.nextSiblingElement())
        if (w.localName() == "wpt" && child(w, "name").text() == code)
            return w;
    return QDomElement();
}

TEST_F(CacheAttributes, TheGpxExportWritesThemWhereTheCacheExtensionHasThem)
{
    import(fixture());
    const QDomDocument doc = GPXhelper::GenerateGPX(lib(), "All", 0, false, false, true);
    // The export writes the cache extension in this namespace and the favourite points in the GSAK
    // one, whatever namespace the imported file used.
    const QString gs = "http://www.groundspeak.com/cache/1/0";
    const QString gsak = "http://www.gsak.net/xmlv1/6";

    const QDomElement first = child(wptOf(doc, "GCAT001"), "cache");
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.attribute("id"), "5001");
    // Attributes sit between container and difficulty, and the travelbugs list comes after the
    // logs.
    EXPECT_EQ(childNames(first),
              QStringList({"name", "placed_by", "owner", "type", "container", "attributes", "difficulty", "terrain",
                           "country", "state", "short_description", "long_description", "encoded_hints", "logs",
                           "travelbugs"}));
    EXPECT_EQ(child(first, "owner").attribute("id"), "61");
    QStringList attributes;
    for (QDomElement a = child(first, "attributes").firstChildElement(); !a.isNull(); a = a.nextSiblingElement())
        attributes << a.attribute("id") + "/" + a.attribute("inc") + "/" + a.text();
    // The attribute text is written from the catalogue's name for each number, in stored order.
    EXPECT_EQ(attributes, QStringList({"1/1/" + Attributes::name(1), "24/0/" + Attributes::name(24),
                                       "6/1/" + Attributes::name(6)}));
    QStringList logs;
    for (QDomElement l = child(first, "logs").firstChildElement(); !l.isNull(); l = l.nextSiblingElement())
        logs << child(l, "finder").attribute("id") + "/" + child(l, "text").attribute("encoded");
    // Ida's unencoded log writes encoded="False" and Jon's writes "True", each with its finder
    // number.
    EXPECT_EQ(logs, QStringList({"71/False", "72/True"}));
    QStringList bugs;
    for (QDomElement b = child(first, "travelbugs").firstChildElement(); !b.isNull(); b = b.nextSiblingElement())
        bugs << b.localName() + " " + b.attribute("id") + "/" + b.attribute("ref") + "/" + child(b, "name").text();
    EXPECT_EQ(bugs, QStringList({"travelbug 9001/TB1A2B3/Rusty Robot", "travelbug 9002/TB4C5D6/Coin & Co"}));
    EXPECT_EQ(child(child(wptOf(doc, "GCAT001"), "wptExtension"), "FavPoints").text(), "17");
    EXPECT_EQ(first.namespaceURI(), gs);
    EXPECT_EQ(child(wptOf(doc, "GCAT001"), "wptExtension").namespaceURI(), gsak);

    // Empty lists and a finder without a number write nothing of them; no favourites is 0, not nothing.
    const QDomElement second = child(wptOf(doc, "GCAT002"), "cache");
    EXPECT_FALSE(childNames(second).contains("attributes"));
    EXPECT_FALSE(childNames(second).contains("travelbugs"));
    const QDomElement kai = child(child(second, "logs"), "log");
    EXPECT_FALSE(child(kai, "finder").hasAttribute("id"));
    EXPECT_FALSE(child(kai, "text").hasAttribute("encoded"));
    // A cache with no favourite points still gets a FavPoints element, with text 0.
    EXPECT_EQ(child(child(wptOf(doc, "GCAT002"), "wptExtension"), "FavPoints").text(), "0");
}

} // namespace

namespace {

// A file that repeats an attribute's number for one cache (with another
// value, or a hundred thousand times): the number is stored once, as its first
// row said, and the GPX export writes it once.
TEST_F(CacheAttributes, ANumberTheFileRepeatsIsStoredOnceAsItsFirstRowSaid)
{
    // 24 comes first with inc 0 and later with 1, 1 comes with 1 and finally with 0, and 6 is
    // repeated 100000 times.
    QByteArray elements = R"(<groundspeak:attribute id="24" inc="0">Wheelchair</groundspeak:attribute>
<groundspeak:attribute id="1" inc="1">Dogs</groundspeak:attribute>
<groundspeak:attribute id="24" inc="1">Wheelchair</groundspeak:attribute>)";
    for (int i = 0; i < 100000; ++i)
        elements += R"(<groundspeak:attribute id="6" inc="1">Kids</groundspeak:attribute>)";
    elements += R"(<groundspeak:attribute id="1" inc="0">Dogs</groundspeak:attribute>)";
    import(writeFile("repeats.gpx",
                     R"(<?xml version="1.0" encoding="utf-8"?>
<gpx version="1.0" xmlns="http://www.topografix.com/GPX/1/0" xmlns:groundspeak="http://www.groundspeak.com/cache/1/0/1">
<wpt lat="46.2" lon="7.3"><name>GCAT001</name><type>Geocache|Traditional Cache</type>
<groundspeak:cache id="5001"><groundspeak:name>Lake steps</groundspeak:name><groundspeak:attributes>)"
                         + elements + R"(</groundspeak:attributes></groundspeak:cache></wpt>
<wpt lat="46.3" lon="7.4"><name>GCAT002</name><type>Geocache|Traditional Cache</type>
<groundspeak:cache id="5002"><groundspeak:name>Other</groundspeak:name><groundspeak:attributes>
<groundspeak:attribute id="24" inc="1">Wheelchair</groundspeak:attribute></groundspeak:attributes></groundspeak:cache></wpt>
</gpx>
)"));
    ASSERT_TRUE(recorder.notices.isEmpty()) << told();
    // Each number is kept once at its first position with its first value, giving 24-, 1+, 6+;
    // GCAT002's 24+ shows that only repeats within one cache are dropped.
    EXPECT_EQ(attributes(), QStringList({"GCAT001 24-", "GCAT001 1+", "GCAT001 6+", "GCAT002 24+"}));

    const QDomDocument doc = GPXhelper::GenerateGPX(lib(), "All", 0, false, false, true);
    QStringList written;
    for (QDomElement a = child(child(wptOf(doc, "GCAT001"), "cache"), "attributes").firstChildElement(); !a.isNull();
         a = a.nextSiblingElement())
        written << a.attribute("id") + "/" + a.attribute("inc");
    // The export writes the same three attributes, once each.
    EXPECT_EQ(written, QStringList({"24/0", "1/1", "6/1"}));
}

} // namespace

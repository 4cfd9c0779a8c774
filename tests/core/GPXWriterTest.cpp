// The GPX writer: the document it makes of a list, its options, and a round
// trip of real files through it, the import and gpsbabel.
#include <QDomDocument>
#include <QFile>
#include <QMap>
#include <QXmlStreamWriter>

#include "CoreTest.h"
#include "RealData.h"
#include "core/export/GpxDocument.h"
#include "core/database/tvDatabase.h"
#include "core/export/GpxExportJob.h"
#include "core/library/GPXhelper.h"
#include "core/library/LibraryManager.h"
#include "core/platform/ChildProcess.h"
#include "core/platform/SpecialFolders.h"

namespace {

// The namespace URI the writer gives the cache extension and its logs.
const QString GS = QStringLiteral("http://www.groundspeak.com/cache/1/0");

// Each test starts from a library that has imported the caches.gpx fixture. The import's messages
// are cleared, so only the test's own messages are counted.
struct GPXWriter : CoreLibraryTest {
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        import(copyFixture("library/caches.gpx"));
        recorder.clear();
    }

    // Finds a waypoint by its code, in name or in desc, because the long-name option moves the
    // code into desc. Returns a null element when nothing matches.
    static QDomElement wptOf(const QDomDocument &doc, const QString &code)
    {
        for (QDomElement w = doc.documentElement().firstChildElement("wpt"); !w.isNull(); w = w.nextSiblingElement("wpt"))
            if (w.firstChildElement("name").text() == code || w.firstChildElement("desc").text() == code)
                return w;
        return QDomElement();
    }
    // The name as written, prefix included.
    static QString qname(const QDomElement &e) { return e.prefix().isEmpty() ? e.tagName() : e.prefix() + ":" + e.tagName(); }
    // The qualified names of the direct child elements, in document order.
    static QStringList childNames(const QDomElement &e)
    {
        QStringList out;
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            out << qname(c);
        return out;
    }
    // The first child element of that name as written.
    static QDomElement child(const QDomElement &e, const QString &name)
    {
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            if (qname(c) == name)
                return c;
        return QDomElement();
    }
    // Counts wpt elements at any depth, by tag name.
    static int wptCount(const QDomDocument &doc) { return doc.documentElement().elementsByTagName("wpt").count(); }
};

TEST_F(GPXWriter, AllHasTheDocumentStructure)
{
    // As the tests use them, the arguments after the list name are a limit (0 for none), stripping
    // "GC", the long name, and whether logs are written.
    const QDomDocument doc = GPXhelper::GenerateGPX(lib(), "All", 0, false, false, true);
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), "gpx");
    EXPECT_EQ(root.namespaceURI(), "http://www.topografix.com/GPX/1/0");
    EXPECT_EQ(root.attribute("version"), "1.0");
    EXPECT_EQ(root.attribute("creator"), "Trovella");
    // The fixture imports five caches.
    EXPECT_EQ(wptCount(doc), 5);

    const QDomElement w = wptOf(doc, "GC1A2B3");
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(w.attribute("lat"), "47.12345");
    EXPECT_EQ(w.attribute("lon"), "8.54321");
    // In the order of GPX 1.0's waypoint, then the extension; the placed time as the file wrote it.
    EXPECT_EQ(childNames(w), QStringList({"time", "name", "desc", "url", "urlname", "sym", "type", "groundspeak:cache"}));
    EXPECT_EQ(w.firstChildElement("time").text(), "2004-08-01T00:00:00");
    EXPECT_EQ(w.firstChildElement("type").text(), "Geocache|Traditional Cache");
    EXPECT_EQ(w.firstChildElement("url").text(), "http://www.example.com/cache/GC1A2B3");
    // urlname repeats the url.
    EXPECT_EQ(w.firstChildElement("urlname").text(), "http://www.example.com/cache/GC1A2B3");

    const QDomElement cache = child(w, "groundspeak:cache");
    EXPECT_EQ(cache.namespaceURI(), GS);
    EXPECT_EQ(cache.attribute("available"), "True");
    EXPECT_EQ(cache.attribute("archived"), "False");
    EXPECT_EQ(childNames(cache),
              QStringList({"groundspeak:name", "groundspeak:placed_by", "groundspeak:owner", "groundspeak:type",
                           "groundspeak:container", "groundspeak:difficulty", "groundspeak:terrain",
                           "groundspeak:country", "groundspeak:state", "groundspeak:short_description",
                           "groundspeak:long_description", "groundspeak:encoded_hints", "groundspeak:logs"}));
    EXPECT_EQ(child(cache, "groundspeak:name").text(), "Bridge & River");
    EXPECT_EQ(child(cache, "groundspeak:encoded_hints").text(), "Under the bridge");   // as stored

    // The newest log first.
    const QDomElement logs = child(cache, "groundspeak:logs");
    const QDomElement newest = child(logs, "groundspeak:log");
    EXPECT_EQ(newest.attribute("id"), "5002");
    const QDomElement log = newest.nextSiblingElement();
    EXPECT_EQ(log.namespaceURI(), GS);
    EXPECT_EQ(log.attribute("id"), "5001");
    EXPECT_EQ(childNames(log),
              QStringList({"groundspeak:date", "groundspeak:type", "groundspeak:finder", "groundspeak:text"}));
    EXPECT_EQ(child(log, "groundspeak:date").text(), "2004-09-12T19:00:00");   // as the file wrote it
    // Counting by namespace and local name finds exactly the two logs.
    EXPECT_EQ(logs.elementsByTagNameNS(GS, "log").count(), 2);

    // A cache with nothing but its code: lat and lon stay, empty; the cache element is always there.
    lib().connection().execute("insert into waypoints (waypointid,gcid) values (99,'GCBARE')");
    const QDomDocument withBare = GPXhelper::GenerateGPX(lib(), "All", 0, false, false, true);
    const QDomElement bare = wptOf(withBare, "GCBARE");
    EXPECT_EQ(childNames(bare), QStringList({"name", "groundspeak:cache"}));
    // Of unknown status (no value stored): counted as available.
    EXPECT_EQ(child(bare, "groundspeak:cache").attribute("available"), "True");
    // The lat attribute is written even when empty, rather than left off.
    EXPECT_TRUE(bare.hasAttribute("lat") && bare.attribute("lat").isEmpty());
    // The cache element carries its attributes but no child element.
    EXPECT_FALSE(child(bare, "groundspeak:cache").hasChildNodes());

    // Without logs there is no logs element.
    QDomDocument noLogs = GPXhelper::GenerateGPX(lib(), "all", 0, false, false, false);
    EXPECT_EQ(noLogs.elementsByTagNameNS(GS, "logs").count(), 0);
    EXPECT_EQ(wptCount(noLogs), 6);
}

TEST_F(GPXWriter, ListsSmartListsAndLimits)
{
    // A list name with an apostrophe, holding two caches.
    ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "Bob's two"));
    LibraryManager::AddWaypointToPlaylist(lib(), "GC1A2B3", "Bob's two");
    LibraryManager::AddWaypointToPlaylist(lib(), "GC77AA", "Bob's two");
    // A smart list selects by rule: here, any cache whose type contains "Multi".
    ASSERT_TRUE(LibraryManager::createPlaylist(lib(), 
        "Multis", true, false,
        "<SmartList><Branch><noun>Type</noun><operation>contains</operation><adj>Multi</adj></Branch></SmartList>"));
    ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "Empty"));

    EXPECT_EQ(wptCount(GPXhelper::GenerateGPX(lib(), "Bob's two", 0, false, false, true)), 2);
    // "caches.gpx" names the list the import made, and a limit of 3 cuts it to three.
    EXPECT_EQ(wptCount(GPXhelper::GenerateGPX(lib(), "caches.gpx", 3, false, false, true)), 3);
    EXPECT_EQ(wptCount(GPXhelper::GenerateGPX(lib(), "All", 2, false, false, true)), 2);
    // A negative limit is no limit, the same as 0.
    EXPECT_EQ(wptCount(GPXhelper::GenerateGPX(lib(), "All", -1, false, false, true)), 5);
    const QDomDocument multis = GPXhelper::GenerateGPX(lib(), "Multis", 0, false, false, true);
    EXPECT_EQ(wptCount(multis), 1);
    EXPECT_FALSE(wptOf(multis, "GC4X5Y6").isNull());

    // The export says it is busy while it writes, and when it is done.
    recorder.events.clear();
    // The empty list still yields a gpx root with no child at all, and the export reports busy and
    // then idle.
    const QDomDocument empty = GPXhelper::GenerateGPX(lib(), "Empty", 0, false, false, true);
    EXPECT_EQ(recorder.events, QStringList({"busy:Exporting", "idle:Exporting"}));
    EXPECT_EQ(empty.documentElement().tagName(), "gpx");
    EXPECT_FALSE(empty.documentElement().hasChildNodes());
    EXPECT_TRUE(recorder.notices.isEmpty()) << recorder.texts().join(" | ").toStdString();
}

TEST_F(GPXWriter, StripGCAndLongName)
{
    // Rows for the stripping: a lower-case prefix, a code that starts with G alone, and a code
    // that is nothing but the prefix.
    lib().connection().execute("insert into waypoints (waypointid,gcid,descstring) values (100,'gc77','GCdesc here')");
    lib().connection().execute("insert into waypoints (waypointid,gcid,descstring) values (101,'G12345','x')");
    lib().connection().execute("insert into waypoints (waypointid,gcid,descstring) values (102,'GC','only prefix')");
    struct Case {
        bool strip, longName;
        const char *code, *name, *desc;
    };
    // Stripping takes "GC" off the start whatever its case, leaves "G12345" as it is, and turns
    // "GC" into an empty name. The long name swaps the fields, so name gets the description and
    // desc the code. With both options, "GC" also comes off the description, so "GCdesc here"
    // becomes "desc here".
    const Case cases[] = {
        {true, false, "GC1A2B3", "1A2B3", "Bridge cache by Bob Example, Traditional Cache (1.5/2)"},
        {true, false, "gc77", "77", "GCdesc here"},
        {true, false, "G12345", "G12345", "x"},
        {true, false, "GC", "", "only prefix"},
        {false, true, "GC1A2B3", "Bridge cache by Bob Example, Traditional Cache (1.5/2)", "GC1A2B3"},
        {true, true, "gc77", "desc here", "gc77"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const QDomDocument doc = GPXhelper::GenerateGPX(lib(), "All", 0, c.strip, c.longName, false);
        QDomElement w;
        for (QDomElement e = doc.documentElement().firstChildElement("wpt"); !e.isNull(); e = e.nextSiblingElement("wpt")) {
            const QString code = c.longName ? e.firstChildElement("desc").text() : e.firstChildElement("desc").text();
            // In long-name mode the waypoint is known by the code in its desc; otherwise it is
            // known by its expected desc.
            if ((c.longName && code == c.code) || (!c.longName && code == c.desc))
                w = e;
        }
        ASSERT_FALSE(w.isNull());
        EXPECT_EQ(w.firstChildElement("name").text(), c.name);
        // An empty name means there is no name element at all, not an empty one.
        EXPECT_EQ(w.firstChildElement("name").isNull(), QString(c.name).isEmpty());
        EXPECT_EQ(w.firstChildElement("desc").text(), c.desc);
    }
}

TEST_F(GPXWriter, CopiesOfACacheCarryItsLogs)
{
    // The second import of the same file answers the duplicate question by adding copies under new
    // names. The codes get "-1", and the list is "caches-1.gpx".
    recorder.answerDuplicate(DuplicateQuestion::AddWithNewName);
    import(copyFixture("library/caches.gpx"));
    const QDomDocument doc = GPXhelper::GenerateGPX(lib(), "caches-1.gpx", 0, false, false, true);
    const QDomElement copy = wptOf(doc, "GC1A2B3-1");
    ASSERT_FALSE(copy.isNull());
    // The copy carries both logs of the original.
    EXPECT_EQ(copy.elementsByTagNameNS(GS, "log").count(), 2);
}

TEST_F(GPXWriter, ExportedRealFilesImportBackColumnByColumnAndGpsbabelReadsThem)
{
    // Skipped unless all four real files are present.
    SKIP_WITHOUT_REAL_DATA("GC7FA4.gpx", "GCGCA8.gpx", "gc1bkp3_gpx100.gpx", "tc2012.gpx");
    // The fixture's caches and the real files' caches, with their statuses,
    // HTML flags and logs, in one library.
    for (const char *name : {"GC7FA4.gpx", "GCGCA8.gpx", "gc1bkp3_gpx100.gpx", "tc2012.gpx"}) {
        const QString copy = home() + "/" + name;
        ASSERT_TRUE(QFile::copy(realDataPath(name), copy));
        import(copy);
    }
    // None of the imports may leave a notice.
    ASSERT_TRUE(recorder.notices.isEmpty()) << recorder.texts().join(" | ").toStdString();
    // That file marks the cache archived and not available, so the joined text reads "TrueFalse".
    EXPECT_EQ(value("select archived||available from waypoints where gcid='GCGCA8'"), "TrueFalse");
    // None of the files has an elevation: one cache gets one here.
    lib().connection().execute("update waypoints set elevation='351.5' where gcid='GC7FA4'");

    const QString path = home() + "/export.gpx";
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // WriteGPX runs inside the block, so the QFile closes and the file is complete before
        // gpsbabel reads it.
        ASSERT_TRUE(GPXhelper::WriteGPX(lib(), &out, "All", 0, false, false, true));
    }
    const QString babel = SpecialFolders::findProgram("gpsbabel");
    ASSERT_FALSE(babel.isEmpty());
    // gpsbabel reads the export and writes it out again as GPX. It must exit with 0 and print
    // nothing, and its copy must keep all 20 waypoints.
    const auto r = ChildProcess::run(babel, {"-i", "gpx", "-f", path, "-o", "gpx", "-F", home() + "/again.gpx"});
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.trimmed().isEmpty()) << r.output.toStdString();
    QFile again(home() + "/again.gpx");
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll().count("<wpt "), 20);

    // Every column the GPX carries, cache by cache: all but the ones the
    // import itself sets (the row's number and the times of the import).
    QStringList columns;
    // Every waypoint column except those the import sets itself.
    for (const QString &c : column("select name from pragma_table_info('waypoints')"))
        if (!QStringList({"waypointid", "lastupdate", "lastsaw", "addedon"}).contains(c))
            columns << c;
    // Guards that the table still has the columns the expression below treats specially.
    ASSERT_TRUE(columns.contains("archived") && columns.contains("longhtml"));
    // A cache without the extension comes back with empty texts instead of
    // none; one of unknown status comes back as available, not archived; an
    // empty description has no element, so no HTML flag either.
    const QString withExtension = "gcid not in ('GCEXT11','GCCAPS1')";
    // Turns each column into text that can be compared. An empty or null status reads as available
    // and not archived. An HTML flag counts only where its description has text. Null becomes
    // empty.
    auto expression = [](const QString &c) {
        if (c == "available")
            return QString("ifnull(nullif(available,''),'True')");
        if (c == "archived")
            return QString("ifnull(nullif(archived,''),'False')");
        if (c == "shorthtml")
            return QString("case when ifnull(shortdesc,'')='' then '' else ifnull(shorthtml,'') end");
        if (c == "longhtml")
            return QString("case when ifnull(longdesc,'')='' then '' else ifnull(longhtml,'') end");
        return "ifnull(" + c + ",'')";
    };
    QMap<QString, QStringList> before;
    for (const QString &c : columns)
        before[c] = column("select gcid||'|'||" + expression(c) + " from waypoints where " + withExtension + " order by gcid");
    const QStringList logsBefore = column("select logid||'|'||gcid||'|'||foundType||'|'||FoundBy||'|'||FoundDate||'|'||"
                                          "FoundNote||'|'||ifnull(FoundDateTime,'') from logs order by logid");

    // A second library, opened under another name, takes the exported file alone.
    testSettings().name = "second";
    ASSERT_TRUE(TestLibrary::open());
    import(path);
    // The export brings back all 20 codes.
    EXPECT_EQ(codes().size(), 20);
    for (const QString &c : columns) {
        SCOPED_TRACE(c.toStdString());
        EXPECT_EQ(column("select gcid||'|'||" + expression(c) + " from waypoints where " + withExtension + " order by gcid"),
                  before[c]);
    }
    EXPECT_EQ(column("select logid||'|'||gcid||'|'||foundType||'|'||FoundBy||'|'||FoundDate||'|'||FoundNote||'|'||"
                     "ifnull(FoundDateTime,'') from logs order by logid"),
              logsBefore);
}

TEST_F(GPXWriter, CarriageReturnsComeBackAndCharactersXmlCannotCarryAreLeftOutAndTold)
{
    // A cache whose name and hint hold carriage returns, both alone and before a newline, and
    // whose long description holds control characters and U+FFFF.
    auto insert = lib().connection().prepare("insert into waypoints (waypointid,gcid,name,hint,longdesc,latitude,longitude) "
                                          "values (200,'GCCR1',?1,?2,?3,'1.5','2.5')");
    insert->bindText(1, "Two\r\nlines\rand one");
    insert->bindText(2, "Up\rDown");
    insert->bindText(3, QString("bell") + QChar(0x07) + " and esc" + QChar(0x1B) + " here " + QChar(0xFFFF));
    ASSERT_TRUE(insert->exec());
    // A log whose finder and note hold a carriage return; the note also holds U+0001.
    auto log = lib().connection().prepare("insert into logs (logid,gcid,foundType,FoundBy,FoundDate,FoundNote) "
                                       "values (9001,'GCCR1','Found it','Ann\rB','2024-01-02 00:00:00',?1)");
    log->bindText(1, QString("a\rb") + QChar(0x01) + "cd");
    ASSERT_TRUE(log->exec());
    insert.reset();
    log.reset();
    lib().connection().commit();

    const QString path = home() + "/cr.gpx";
    // Writes through the export job directly, with the same list name, limit, strip, long-name and
    // logs options as GenerateGPX.
    const GpxExportJob::Result r = GpxExportJob::writeNow(lib(), {"All", 0, false, false, true}, path);
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Each carriage return is written as &#13;, which XML's line-end handling leaves alone, while
    // the newline after it stays a raw byte.
    EXPECT_TRUE(bytes.contains("<groundspeak:name>Two&#13;\nlines&#13;and one</groundspeak:name>"));
    EXPECT_TRUE(bytes.contains("<groundspeak:encoded_hints>Up&#13;Down</groundspeak:encoded_hints>"));
    // No raw control byte or carriage return appears anywhere in the file.
    for (const char c : {'\x01', '\x07', '\x1B', '\r'})
        EXPECT_FALSE(bytes.contains(c)) << int(c);
    EXPECT_FALSE(bytes.contains("\xEF\xBF\xBF"));   // U+FFFF
    QDomDocument doc;
    // The file parses as XML.
    EXPECT_TRUE(doc.setContent(bytes));
    // Told once: how many texts, which characters.
    EXPECT_EQ(recorder.texts(), QStringList{"2 texts held characters that a GPX file cannot carry (U+0007, U+001B, "
                                            "U+FFFF, U+0001). They were left out of the file."});
    // The job's result carries the same text as the notice.
    EXPECT_EQ(r.lostCharacters, recorder.lastText());

    // Read back, the texts are as they were, less what XML cannot carry.
    testSettings().name = "second";
    ASSERT_TRUE(TestLibrary::open());
    import(path);
    // Read back in a fresh library, the carriage returns survive, and the long description has
    // lost only its three characters.
    EXPECT_EQ(value("select name from waypoints where gcid='GCCR1'"), "Two\r\nlines\rand one");
    EXPECT_EQ(value("select hint from waypoints where gcid='GCCR1'"), "Up\rDown");
    EXPECT_EQ(value("select longdesc from waypoints where gcid='GCCR1'"), "bell and esc here ");
    EXPECT_EQ(value("select FoundNote from logs where gcid='GCCR1'"), "a\rbcd");
    EXPECT_EQ(value("select FoundBy from logs where gcid='GCCR1'"), "Ann\rB");
}

TEST(GPXText, PairsStayLoneHalvesAndControlCharactersGo)
{
    struct Case {
        QString in;
        QByteArray out;
        int lost;
    };
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // writeCharacters escapes &, < and >, keeps tab and newline raw, and writes a carriage return
    // as &#13;. It keeps a whole surrogate pair but drops lone halves, 0B, 0C and U+FFFE. The
    // count is of texts, so a text that loses three characters counts once. An empty result leaves
    // the element empty, written as <t/>.
    const Case cases[] = {
        {"plain & <text>", "plain &amp; &lt;text&gt;", 0},
        {"tab\tand\nline", "tab\tand\nline", 0},
        {"cr\r", "cr&#13;", 0},
        {emoji + "ok", "\xF0\x9F\x98\x80ok", 0},
        {QString("a") + QChar(0xD83D) + "b" + QChar(0xDE00), "ab", 1},
        {QString(QChar(0x0B)) + QChar(0x0C) + QChar(0xFFFE), "", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.out.toStdString());
        GPXhelper::LostCharacters lost;
        // lostCharacters is a shared pointer the writer reports into. It is set only around the
        // write and reset to null afterwards, so no later write reports into this local.
        GPXhelper::lostCharacters = &lost;
        QByteArray bytes;
        QXmlStreamWriter xml(&bytes);
        xml.writeStartElement("t");
        GPXhelper::writeCharacters(xml, c.in);
        xml.writeEndElement();
        GPXhelper::lostCharacters = nullptr;
        EXPECT_EQ(bytes, c.out.isEmpty() ? QByteArray("<t/>") : "<t>" + c.out + "</t>");
        EXPECT_EQ(lost.texts, c.lost);
    }
}

// The library's dates as the file writes them: its own forms read at once,
// anything else as the date and time parsers read it.
TEST(GPXText, StoredDatesBecomeIsoDateTimes)
{
    // The date-only and "date time" forms become ISO date-times; blanks around the value are
    // trimmed, and two spaces between the parts are allowed. An impossible day or month, or
    // another separator, gives "". A time that does not read, such as 24:00:00 or one without
    // seconds, leaves the date at midnight. A value already in ISO form comes back unchanged, zone
    // included.
    const struct {
        const char *stored, *written;
    } cases[] = {
        {"2024-04-01", "2024-04-01T00:00:00"},
        {"2024-04-01 13:05:09", "2024-04-01T13:05:09"},
        {" 2024-02-29 23:59:59 ", "2024-02-29T23:59:59"},
        {"2023-02-29 10:00:00", ""},                       // no such day
        {"2024-13-01", ""},
        {"2024-04-01 24:00:00", "2024-04-01T00:00:00"},    // no such time: midnight
        {"2024-04-01 10:00", "2024-04-01T00:00:00"},
        {"2024-04-01  13:05:09", "2024-04-01T13:05:09"},   // two spaces
        {"2024-04-01T10:00:00Z", "2024-04-01T10:00:00Z"},  // a date-time already
        {"2024/04/01", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GPXhelper::isoDateTime(QString::fromLatin1(c.stored)), QString::fromLatin1(c.written)) << c.stored;
}

TEST(Rot13, LettersTurnAndEverythingElseStays)
{
    EXPECT_EQ(GPXhelper::Rot13("ANMZanmz"), "NAZMnazm");
    EXPECT_EQ(GPXhelper::Rot13(""), "");
    // Only the ASCII letters turn. In "Zürich", Z, r, i, c and h become M, e, v, p and u, while ü,
    // É, «, ß and € stay as they are. So applying it twice gives back the text, and the length
    // never changes.
    const QString mixed = QString::fromUtf8("Zürich 12, «Été»!\nÄ ß €");
    EXPECT_EQ(GPXhelper::Rot13(mixed), QString::fromUtf8("Müevpu 12, «Égé»!\nÄ ß €"));
    EXPECT_EQ(GPXhelper::Rot13(GPXhelper::Rot13(mixed)), mixed);
    EXPECT_EQ(GPXhelper::Rot13(mixed).size(), mixed.size());
}

} // namespace

// The GPX writer for the geocacher's week: companion waypoints after the
// caches, corrected caches with their posted coordinates, the user's note,
// descriptions as the file wrote them, logs with their date and time, and the
// found symbol. The written bytes are compared with a golden file
// (TROVELLA_UPDATE_GOLDEN=1 writes it anew).
#include <QBuffer>
#include <QDomDocument>
#include <QFile>

#include "CoreTest.h"
#include "core/export/GpxDocument.h"
#include "core/database/tvDatabase.h"
#include "core/export/GpxExportJob.h"
#include "core/export/GpxWriter.h"
#include "core/library/GPXhelper.h"
#include "core/library/LibraryManager.h"
#include "core/platform/ChildProcess.h"
#include "core/platform/SpecialFolders.h"
#include "core/platform/SqlDatabase.h"

namespace {

// The GSAK extension namespace, for finding the extension elements in the parsed files.
const QString GSAK = QStringLiteral("http://www.gsak.net/xmlv1/6");

struct GpxWeekExport : CoreLibraryTest {
    // Three caches: GC100A corrected and found, with an HTML short description, a plain long one,
    // a note and two logs; GC100B not found and not corrected though old coordinates are set;
    // GC100C outside the Week list.
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        insert("waypoints",
               {{"waypointid", "1"}, {"gcid", "GC100A"}, {"name", "Oak Riddle"}, {"descstring", "Oak Riddle by Ann"},
                {"latitude", "47.5"}, {"longitude", "8.25"}, {"corrected", "1"}, {"oldlatitude", "47.4"},
                {"oldlongitude", "8.2"}, {"type", "Mystery Cache"}, {"size", "Small"}, {"difficulty", "3"},
                {"terrain", "2"}, {"URL", "https://www.example.com/GC100A"}, {"symbol", "Geocache"},
                {"foundstatus", "Found"}, {"date", "2010-05-01 00:00:00"}, {"available", "True"},
                {"archived", "False"}, {"shortdesc", "Solve it"}, {"shortdeschtml", "<b>Solve</b> it"},
                {"shorthtml", "True"}, {"longdesc", "Step one\nStep two"}, {"longdeschtml", ""},
                {"longhtml", "False"}, {"hint", "Oak"}, {"usernote", "Final at the oak.\r\nBring a pen & <tape>."}});
        insert("waypoints", {{"waypointid", "2"}, {"gcid", "GC100B"}, {"name", "Mill"}, {"latitude", "46.1"},
                             {"longitude", "7.9"}, {"type", "Traditional Cache"}, {"symbol", "Geocache"},
                             {"foundstatus", "Not Found"}, {"shortdesc", "By the mill"}, {"shorthtml", "True"},
                             {"corrected", "0"}, {"oldlatitude", "1"}, {"oldlongitude", "2"}});
        insert("waypoints", {{"waypointid", "3"}, {"gcid", "GC100C"}, {"name", "Elsewhere"}, {"latitude", "1"},
                             {"longitude", "2"}});
        // Log 71 has a FoundDateTime and log 72 only a FoundDate, so both ways of writing a log
        // date are covered.
        insert("logs", {{"logid", "71"}, {"gcid", "GC100A"}, {"foundType", "Found it"}, {"FoundBy", "Ann"},
                        {"FoundDate", "2011-06-18 00:00:00"}, {"FoundDateTime", "2011-06-18T19:00:00Z"},
                        {"FoundNote", "TFTC"}});
        insert("logs", {{"logid", "72"}, {"gcid", "GC100A"}, {"foundType", "Write note"}, {"FoundBy", "Bob"},
                        {"FoundDate", "2011-07-02 00:00:00"}, {"FoundNote", "Checked"}});
        // Companions: two of GC100A, a user-made one of GC100B, one of GC100C, and PK9999 whose
        // parent GC9999 is not in the library.
        insert("childwaypoints", {{"code", "PK100A"}, {"parent", "GC100A"}, {"name", "Parking"},
                                  {"type", "Waypoint|Parking Area"}, {"symbol", "Parking Area"},
                                  {"latitude", "47.45"}, {"longitude", "8.21"}, {"comment", "Free on Sundays"},
                                  {"usermade", "0"}});
        insert("childwaypoints", {{"code", "FN100B"}, {"parent", "GC100B"}, {"name", "Final"},
                                  {"type", "Waypoint|Final Location"}, {"symbol", "Final Location"},
                                  {"latitude", "46.11"}, {"longitude", "7.91"}, {"usermade", "1"}});
        insert("childwaypoints", {{"code", "S1100A"}, {"parent", "GC100A"}, {"name", "Stage 1"},
                                  {"type", "Waypoint|Stages of a Multicache"}, {"symbol", "Stages of a Multicache"},
                                  {"latitude", "47.46"}, {"longitude", "8.22"}, {"comment", ""}, {"usermade", "0"}});
        insert("childwaypoints", {{"code", "PK100C"}, {"parent", "GC100C"}, {"name", "Other parking"},
                                  {"latitude", "1.1"}, {"longitude", "2.1"}});
        insert("childwaypoints", {{"code", "PK9999"}, {"parent", "GC9999"}, {"name", "Orphan"},
                                  {"latitude", "3"}, {"longitude", "4"}});
        // Week holds GC100A and GC100B.
        ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "Week"));
        LibraryManager::AddWaypointToPlaylist(lib(), "GC100A", "Week");
        LibraryManager::AddWaypointToPlaylist(lib(), "GC100B", "Week");
        lib().connection().commit();
        recorder.clear();
    }
    // Builds "insert into <table> (a,b,...) values (?,?,...)" from the pairs and binds every value
    // as text; two pairs give two placeholders, bound at 1 and 2.
    static void insert(const QString &table, const QList<QPair<QString, QString>> &values)
    {
        QStringList names, marks;
        for (const auto &v : values) {
            names << v.first;
            marks << "?";
        }
        auto st = lib().connection().prepare("insert into " + table + " (" + names.join(',') + ") values (" + marks.join(',') + ")");
        ASSERT_TRUE(st && st->isValid()) << lib().connection().errorMessage().toStdString();
        for (int i = 0; i < values.size(); ++i)
            st->bindText(i + 1, values.at(i).second);
        ASSERT_TRUE(st->exec()) << lib().connection().errorMessage().toStdString();
    }
    // The list as GPXhelper::WriteGPX writes it into memory.
    static QByteArray written(const QString &list)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(GPXhelper::WriteGPX(lib(), &buffer, list, 0, false, false, true));
        return buffer.data();
    }
    // The wpt elements directly under the root, in file order.
    static QList<QDomElement> wpts(const QDomDocument &doc)
    {
        QList<QDomElement> out;
        for (QDomElement w = doc.documentElement().firstChildElement("wpt"); !w.isNull(); w = w.nextSiblingElement("wpt"))
            out << w;
        return out;
    }
    // The name of each wpt, which in these files is the cache or waypoint code.
    static QStringList names(const QDomDocument &doc)
    {
        QStringList out;
        for (const QDomElement &w : wpts(doc))
            out << w.firstChildElement("name").text();
        return out;
    }
};

TEST_F(GpxWeekExport, TheListsBytesAsTheGoldenFile)
{
    const QByteArray bytes = written("Week");
    const QString golden = testDataPath("export/week.gpx");
    // With TROVELLA_UPDATE_GOLDEN=1 the golden file is rewritten and then read back, so that run
    // compares equal.
    if (qEnvironmentVariableIntValue("TROVELLA_UPDATE_GOLDEN") == 1) {
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QFile in(golden);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // Compared as std::string, so a failure prints both texts.
    EXPECT_EQ(bytes.toStdString(), in.readAll().toStdString());
    // The GSAK extension is declared once, on the root.
    EXPECT_EQ(bytes.count("xmlns:gsak="), 1);
    EXPECT_TRUE(bytes.contains("<gpx xmlns=\"http://www.topografix.com/GPX/1/0\" "
                               "xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0\" "
                               "xmlns:gsak=\"http://www.gsak.net/xmlv1/6\" creator=\"Trovella\" version=\"1.0\">"));
}

TEST_F(GpxWeekExport, CachesThenTheirCompanionsWithWhatTheUserAdded)
{
    QDomDocument doc;
    // Parsed with namespace processing on, so the lookups below can match by namespace.
    ASSERT_TRUE(doc.setContent(written("Week"), true));
    // The caches first, then the companion waypoints of those caches (and no others).
    EXPECT_EQ(names(doc), QStringList({"GC100A", "GC100B", "PK100A", "S1100A", "FN100B"}));

    const QList<QDomElement> w = wpts(doc);
    // A corrected cache: the corrected coordinates on the wpt, the posted ones in the extension.
    EXPECT_EQ(w[0].attribute("lat"), "47.5");
    EXPECT_EQ(w[0].attribute("lon"), "8.25");
    const QDomElement gsak = w[0].elementsByTagNameNS(GSAK, "wptExtension").at(0).toElement();
    EXPECT_EQ(gsak.elementsByTagNameNS(GSAK, "LatBeforeCorrect").at(0).toElement().text(), "47.4");
    EXPECT_EQ(gsak.elementsByTagNameNS(GSAK, "LonBeforeCorrect").at(0).toElement().text(), "8.2");
    EXPECT_EQ(gsak.elementsByTagNameNS(GSAK, "UserNote").at(0).toElement().text(), "Final at the oak.\r\nBring a pen & <tape>.");
    // Found: the found symbol; placed: the time; the type as pocket queries write it.
    EXPECT_EQ(w[0].firstChildElement("sym").text(), "Geocache Found");
    EXPECT_EQ(w[0].firstChildElement("time").text(), "2010-05-01T00:00:00");
    EXPECT_EQ(w[0].firstChildElement("type").text(), "Geocache|Mystery Cache");
    // The descriptions: the HTML as the file wrote it, else the text kept.
    const QString GS = GPXhelper::GroundspeakNamespace;
    const QDomElement shortDesc = w[0].elementsByTagNameNS(GS, "short_description").at(0).toElement();
    EXPECT_EQ(shortDesc.text(), "<b>Solve</b> it");
    EXPECT_EQ(shortDesc.attribute("html"), "True");
    const QDomElement longDesc = w[0].elementsByTagNameNS(GS, "long_description").at(0).toElement();
    EXPECT_EQ(longDesc.text(), "Step one\nStep two");
    EXPECT_EQ(longDesc.attribute("html"), "False");
    // Log dates: as the file wrote them, else the stored date as a date and time; the newest log first.
    const QDomNodeList dates = w[0].elementsByTagNameNS(GS, "date");
    ASSERT_EQ(dates.count(), 2);
    // Log 72 comes first and has no time of its own, so its stored date becomes a date and time:
    // 2011-07-02 00:00:00 gives 2011-07-02T00:00:00; log 71 keeps the time it was stored with.
    EXPECT_EQ(dates.at(0).toElement().text(), "2011-07-02T00:00:00");
    EXPECT_EQ(dates.at(1).toElement().text(), "2011-06-18T19:00:00Z");

    // Not found, not corrected (whatever old coordinates linger), no note: no extension at all.
    EXPECT_EQ(w[1].firstChildElement("sym").text(), "Geocache");
    // GC100B's lingering old coordinates are not written, because corrected is 0.
    EXPECT_EQ(w[1].elementsByTagNameNS(GSAK, "wptExtension").count(), 0);

    // A companion waypoint as a pocket query writes it, with its cache named.
    const QDomElement parking = w[2];
    EXPECT_EQ(parking.attribute("lat"), "47.45");
    EXPECT_EQ(parking.firstChildElement("cmt").text(), "Free on Sundays");
    EXPECT_EQ(parking.firstChildElement("desc").text(), "Parking");
    EXPECT_EQ(parking.firstChildElement("sym").text(), "Parking Area");
    EXPECT_EQ(parking.firstChildElement("type").text(), "Waypoint|Parking Area");
    // The companion names its cache in the GSAK Parent element and carries no groundspeak cache
    // element.
    EXPECT_EQ(parking.elementsByTagNameNS(GSAK, "Parent").at(0).toElement().text(), "GC100A");
    EXPECT_EQ(parking.elementsByTagNameNS(GS, "cache").count(), 0);
    EXPECT_TRUE(w[3].firstChildElement("cmt").isNull());   // an empty comment is not written

    // "All": every cache's companions; a waypoint whose cache is not in the library is not one of them.
    QDomDocument all;
    ASSERT_TRUE(all.setContent(written("All"), true));
    // PK9999 is never written: its parent GC9999 is not in the library.
    EXPECT_EQ(names(all), QStringList({"GC100A", "GC100B", "GC100C", "PK100A", "S1100A", "FN100B", "PK100C"}));
}

TEST_F(GpxWeekExport, GpsbabelReadsTheFileWithItsCompanionsAndTheImportTakesItBack)
{
    const QString path = home() + "/week.gpx";
    const GpxExportJob::Result r = GpxExportJob::writeNow(lib(), {"Week", 0, false, false, true}, path);
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_EQ(r.caches, 2);
    // The result lists the ids of the written caches, 1 and 2, and counts only caches, not
    // companions.
    EXPECT_EQ(r.ids, (QList<qint64>{1, 2}));

    const QString babel = SpecialFolders::findProgram("gpsbabel");
    ASSERT_FALSE(babel.isEmpty());
    // gpsbabel reads the file and writes it again; empty output means it printed no warning.
    const auto run = ChildProcess::run(babel, {"-i", "gpx", "-f", path, "-o", "gpx", "-F", home() + "/again.gpx"});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.trimmed().isEmpty()) << run.output.toStdString();
    QFile again(home() + "/again.gpx");
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // Two caches and their three companions make five wpt elements.
    EXPECT_EQ(again.readAll().count("<wpt "), 5);

    // The import reads the caches back with their coordinates and logs.
    testSettings().name = "second";
    ASSERT_TRUE(TestLibrary::open());
    import(path);
    // The import keeps the corrected coordinates the wpt carries, and the found symbol.
    EXPECT_EQ(value("select latitude||','||longitude from waypoints where gcid='GC100A'"), "47.5,8.25");
    EXPECT_EQ(value("select symbol from waypoints where gcid='GC100A'"), "Geocache Found");
    EXPECT_EQ(count("select count(*) from logs where gcid='GC100A'"), 2);
    // Log 72's date, written as 2011-07-02T00:00:00, comes back in the stored form.
    EXPECT_EQ(value("select FoundDate from logs where logid=72"), "2011-07-02 00:00:00");
}

} // namespace

// The import of GPX, LOC and zip files, folders and database files into the
// library: what it stores, the lists it makes, the duplicate answers, a cancel,
// and what it tells when an item cannot be read.
#include <QCoreApplication>
#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QPointer>
#include <QSignalSpy>
#include <QStringEncoder>
#include <tuple>

#include "CoreTest.h"
#include "RealData.h"
#include "FileSizeLimit.h"
#include "ManyCaches.h"
#include "core/export/GpxDocument.h"
#include "core/database/CacheQueries.h"
#include "core/database/tvDatabase.h"
#include "core/library/GPXhelper.h"
#include "core/library/ImportSummary.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "core/platform/SpecialFolders.h"
#include "core/platform/WriteAheadLogLimit.h"

namespace {

struct LibraryImport : CoreLibraryTest {
    // The open library's import job (gone when a test closes the library).
    QPointer<ThreadParseGPX> job = ThreadParseGPX::of(lib());
    // What the import says of its runs.
    QSignalSpy started{job, &ThreadParseGPX::runStarted};
    QSignalSpy progress{job, &ThreadParseGPX::progress};
    QSignalSpy stopped{job, &ThreadParseGPX::runStopped};

    ~LibraryImport() override
    {
        if (job)
            job->setSliceMs(15);
    }

    QString fixture(const QString &name, const QString &as = QString()) const
    {
        return copyFixture(QStringLiteral("library/") + name, as);
    }
    // Waypoint columns of one cache, "column=value" joined by "|".
    static QString row(const QString &code, const QString &columns)
    {
        QStringList out;
        auto rs = lib().connection().select(QStringLiteral("select ") + columns + QStringLiteral(" from waypoints where gcid='")
                                         + code + QLatin1Char('\''));
        for (int i = 1; i <= rs->fieldCount(); ++i)
            out << rs->idxField(i);
        return out.join(QLatin1Char('|'));
    }
    QString realCopy(const QString &name) const
    {
        const QString path = home() + QLatin1Char('/') + name;
        QFile::copy(realDataPath(name), path);
        return path;
    }
    // The folders the import unpacked or converted into that are still there.
    static QStringList temporaryLeftovers()
    {
        EXPECT_TRUE(SpecialFolders::temporary().startsWith(QDir::tempPath()));
        return QDir(SpecialFolders::temporary())
            .entryList({QStringLiteral("tv*")}, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    }
    std::string told() const { return recorder.texts().join(" | ").toStdString(); }
};

TEST_F(LibraryImport, PocketQueryWithBothExtensionVersionsLogsAndHtml)
{
    const QString cacheSize = value("pragma cache_size");
    import(fixture("caches.gpx"));

    EXPECT_EQ(codes(), QStringList({"GC1A2B3", "GC4X5Y6", "GC77AA", "GCCAPS1", "GCEXT11"}));
    EXPECT_EQ(lists(), QStringList{"caches.gpx"});
    EXPECT_EQ(members("caches.gpx"), codes());

    EXPECT_EQ(row("GC1A2B3", "name,placer,owner,type,size,difficulty,terrain,country,state,hint,symbol,URL,foundstatus"),
              "Bridge & River|Bob Example|Bob Example|Traditional Cache|Small|1.5|2|Switzerland|Zürich|Under the "
              "bridge|Geocache Found|http://www.example.com/cache/GC1A2B3|Found");
    EXPECT_EQ(row("GC1A2B3", "descstring,shortdesc,longdesc"),
              "Bridge cache by Bob Example, Traditional Cache (1.5/2)|Short one|Gonorththen<pre>keep</pre>");
    EXPECT_EQ(row("GC1A2B3", "latitude,longitude"), "47.12345|8.54321");
    EXPECT_FALSE(row("GC1A2B3", "lastupdate").isEmpty());
    EXPECT_TRUE(row("GC1A2B3", "lastsaw").isEmpty());

    // A short code gets "GC" and capitals; an empty element gives way to a later one of the same name.
    EXPECT_EQ(row("GC4X5Y6", "descstring,name,hint,terrain,foundstatus"),
              "Short code cache|Hill top|Second hint element|4.5|Not Found");
    // The code in the description is the cache's code; an empty name takes the description;
    // the owner's own cache is marked.
    EXPECT_EQ(row("GC77AA", "descstring,name,foundstatus"), "Old mine|Old mine|Owner");
    // The extension inside <extensions> is read, as GPX 1.1 writers put it there.
    EXPECT_EQ(row("GCEXT11", "name,placer,url"), "Read as GPX 1.1 puts it||http://www.example.com/cache/GCEXT11");
    EXPECT_EQ(row("GCCAPS1", "descstring"), "Capital <wpt> element");

    EXPECT_EQ(column("select logid||'|'||gcid||'|'||FoundDate||'|'||foundType||'|'||FoundBy||'|'||FoundNote from logs "
                     "order by logid"),
              QStringList({"-1|GC4X5Y6|2005-01-02 00:00:00|Write note|Eve|Mixed text",   // id "6001abc" is no number
                           "5001|GC1A2B3|2004-09-12 00:00:00|Found it|Alice|Nice walk",
                           "5002|GC1A2B3|2004-10-01 00:00:00|Didn't find it|Carol|No luck"}));

    // The end steps ran: committed, cleaned up, the run said it ended; an empty rating is 0.
    EXPECT_FALSE(lib().connection().inTransaction());
    EXPECT_EQ(row("GC77AA", "terrain"), "0");
    EXPECT_EQ(value("pragma cache_size"), cacheSize);   // the connection's own page cache again
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_TRUE(recorder.notices.isEmpty()) << told();
}

// A log's day is stored as "yyyy-MM-dd 00:00:00" whatever form the file
// writes it in, and a date that is none is stored as none.
TEST_F(LibraryImport, ALogsDayIsStoredInOneFormWhateverTheFileWrites)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"2004-09-12T19:00:00Z", "2004-09-12 00:00:00"},
        {"2004-09-12", "2004-09-12 00:00:00"},
        {"2004-09-12T23:30:00-08:00", "2004-09-12 00:00:00"},
        {"0999-01-31T00:00:00", "0999-01-31 00:00:00"},
        {"2004-9-2T10:00:00", "2004-09-02 00:00:00"},   // the digits not padded
        {" 2004-09-12 ", "2004-09-12 00:00:00"},
        {"2004-02-30T00:00:00", "null"},                // no such day
        {"2004-13-01", "null"},
        {"0000-01-01", "null"},
        {"12/09/2004", "null"},
        {"", "null"},
    };
    QString logs;
    for (std::size_t i = 0; i < cases.size(); ++i)
        logs += QStringLiteral("<groundspeak:log id=\"%1\"><groundspeak:date>%2</groundspeak:date>"
                               "<groundspeak:type>Write note</groundspeak:type><groundspeak:finder id=\"7\">Alice"
                               "</groundspeak:finder><groundspeak:text>n</groundspeak:text></groundspeak:log>")
                    .arg(i + 1)
                    .arg(cases[i].first);
    const QString path = home() + QStringLiteral("/dates.gpx");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<?xml version=\"1.0\"?><gpx xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0\">"
                              "<wpt lat=\"1\" lon=\"2\"><name>GCDATE1</name><type>Geocache|Traditional Cache</type>"
                              "<groundspeak:cache id=\"9\"><groundspeak:name>Days</groundspeak:name><groundspeak:logs>%1"
                              "</groundspeak:logs></groundspeak:cache></wpt></gpx>")
                   .arg(logs)
                   .toUtf8());
    file.close();
    import(path);
    const QStringList stored = column("select ifnull(FoundDate,'null') from logs where gcid='GCDATE1' order by logid");
    ASSERT_EQ(stored.size(), qsizetype(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(stored[qsizetype(i)], cases[i].second) << "written " << cases[i].first.toStdString();
}

// A cache read back is what the file said, field by field, and every column
// of the catalogue reads what the library's row holds.
TEST_F(LibraryImport, ACacheReadBackIsWhatTheFileSaid)
{
    import(fixture("caches.gpx"));
    const std::optional<Cache> c = LibraryManager::FindWayPoint(lib(), "GC1A2B3");
    ASSERT_TRUE(c);
    const struct {
        const char *what;
        QString Cache::*field;
        const char *expected;
    } fields[] = {
        {"code", &Cache::code, "GC1A2B3"},
        {"name", &Cache::name, "Bridge & River"},
        {"description", &Cache::description, "Bridge cache by Bob Example, Traditional Cache (1.5/2)"},
        {"url", &Cache::url, "http://www.example.com/cache/GC1A2B3"},
        {"symbol", &Cache::symbol, "Geocache Found"},
        {"status", &Cache::status, "Found"},
        {"placed", &Cache::placed, "2004-08-01T00:00:00"},
        {"placed by", &Cache::placedBy, "Bob Example"},
        {"owner", &Cache::owner, "Bob Example"},
        {"type", &Cache::type, "Traditional Cache"},
        {"size", &Cache::size, "Small"},
        {"difficulty", &Cache::difficulty, "1.5"},
        {"terrain", &Cache::terrain, "2"},
        {"country", &Cache::country, "Switzerland"},
        {"state", &Cache::state, "Zürich"},
        {"hint", &Cache::hint, "Under the bridge"},
        {"short description", &Cache::shortDescription, "Short one"},
        {"short description as written", &Cache::shortDescriptionHtml, "<b>Short</b> one"},
        {"short html flag", &Cache::shortIsHtml, "True"},
        {"available", &Cache::available, "True"},
        {"archived", &Cache::archived, "False"},
    };
    for (const auto &f : fields)
        EXPECT_EQ((*c).*(f.field), QString::fromUtf8(f.expected)) << f.what;
    EXPECT_DOUBLE_EQ(c->latitude.toDouble(), 47.12345);
    EXPECT_DOUBLE_EQ(c->longitude.toDouble(), 8.54321);
    EXPECT_FALSE(c->isCorrected());

    for (int i = 0; i < Columns::FirstTodayId; ++i) {   // the stored columns (those of today are made)
        const Columns::Id id = Columns::Id(i);
        if (id == Columns::Id::Distance)
            continue;
        EXPECT_EQ(c->value(id), value("select " + Columns::sql(id) + " from waypoints where gcid='GC1A2B3'"))
            << Columns::sql(id).toStdString();
    }

    const std::optional<std::vector<Log>> logs = CacheQueries::viewerLogs(lib(), "GC1A2B3", CacheQueries::LogFilter::All);
    ASSERT_TRUE(logs);
    ASSERT_EQ(logs->size(), 2u);
    EXPECT_EQ(logs->at(0).finder, "Carol");
    EXPECT_EQ(logs->at(0).type, "Didn't find it");
    EXPECT_EQ(logs->at(0).date, "2004-10-01 00:00:00");
    EXPECT_EQ(logs->at(0).id, "5002");
    EXPECT_EQ(logs->at(0).code, "GC1A2B3");
    EXPECT_EQ(logs->at(1).finder, "Alice");
    EXPECT_EQ(logs->at(1).text, "Nice walk");
}

TEST_F(LibraryImport, AnEmptyOwnerNameMarksNoCache)
{
    testSettings().owner.clear();
    lib().setSettings(testSettings());
    import(fixture("caches.gpx"));
    EXPECT_EQ(count("select count(*) from waypoints where foundstatus='Owner'"), 0);
    EXPECT_EQ(row("GC77AA", "foundstatus"), "Not Found");
}

TEST_F(LibraryImport, EveryImportMakesANumberedListNamedAfterTheFile)
{
    const QString file = fixture("caches.gpx", "My Caches.GPX");
    import(file);
    recorder.answerDuplicate(DuplicateQuestion::SkipDuplicates);
    import(file);
    recorder.answerDuplicate(DuplicateQuestion::SkipDuplicates);
    import(file);
    EXPECT_EQ(lists(), QStringList({"my caches.gpx", "my caches-1.gpx", "my caches-2.gpx"}));

    // In a folder the file's name keeps its case.
    QDir(home()).mkpath("folder");
    QFile::copy(file, home() + "/folder/My Caches.GPX");
    recorder.answerDuplicate(DuplicateQuestion::SkipDuplicates);
    import(home() + "/folder");
    EXPECT_EQ(lists().last(), "My Caches.GPX");
}

TEST_F(LibraryImport, DuplicateAnswers)
{
    const QString file = fixture("caches.gpx");
    import(file);
    ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "Keep"));
    LibraryManager::AddWaypointToPlaylist(lib(), "GC1A2B3", "Keep");
    lib().connection().commit();

    {   // Skip: nothing new is stored, yet every cache joins the new list. Asked once per run.
        recorder.answerDuplicate(DuplicateQuestion::SkipDuplicates);
        import(file);
        EXPECT_EQ(recorder.duplicateQuestions, 1);
        EXPECT_EQ(codes().size(), 5);
        EXPECT_EQ(count("select count(*) from logs"), 3);
        EXPECT_EQ(members("caches-1.gpx"), codes());
        EXPECT_EQ(job->duplicateAnswer, DuplicateQuestion::NotAsked);
    }
    {   // Add: a copy under CODE-1 with logs of its own, all of them (ids of their own).
        recorder.answerDuplicate(DuplicateQuestion::AddWithNewName);
        import(file);
        EXPECT_EQ(codes(), QStringList({"GC1A2B3", "GC1A2B3-1", "GC4X5Y6", "GC4X5Y6-1", "GC77AA", "GC77AA-1", "GCCAPS1",
                                        "GCCAPS1-1", "GCEXT11", "GCEXT11-1"}));
        EXPECT_EQ(members("caches-2.gpx"),
                  QStringList({"GC1A2B3-1", "GC4X5Y6-1", "GC77AA-1", "GCCAPS1-1", "GCEXT11-1"}));
        EXPECT_EQ(column("select foundnote from logs where gcid='GC1A2B3-1' order by foundnote"),
                  QStringList({"Nice walk", "No luck"}));
        EXPECT_EQ(column("select logid from logs where gcid='GC1A2B3' order by logid"), QStringList({"5001", "5002"}));
        EXPECT_EQ(count("select count(*) from logs where gcid like '%-1' and logid<0"), 3);
        recorder.answerDuplicate(DuplicateQuestion::AddWithNewName);
        import(file);
        EXPECT_EQ(members("caches-3.gpx").first(), "GC1A2B3-2");
        EXPECT_EQ(count("select count(*) from logs"), 9);
    }
    {   // Replace: the cache keeps every list it was in and joins the new file's list.
        recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
        import(file);
        EXPECT_EQ(count("select count(*) from waypoints where gcid='GC1A2B3'"), 1);
        EXPECT_EQ(column("select cachelistname from cachelistkeys k join cacheinlists m on m.cachekeyid=k.cachekeyid "
                         "where m.gcid='GC1A2B3' order by k.cachekeyid"),
                  QStringList({"caches.gpx", "Keep", "caches-1.gpx", "caches-4.gpx"}));
        EXPECT_EQ(count("select count(*) from logs where gcid='GC1A2B3'"), 2);
    }
    // One question per run, four runs.
    EXPECT_EQ(recorder.duplicateQuestions, 4);
}

// Each run ends with what became of its caches and additional waypoints, as
// the status line says it: new, refreshed and skipped caches, companions
// stored, nothing of a broken document, and a cancel as a cancel.
TEST_F(LibraryImport, EachRunSummarizesWhatBecameOfItsCachesAndWaypoints)
{
    QList<ImportSummary> handed;
    QObject listener;   // the connection ends with the test
    QObject::connect(job, &ThreadParseGPX::runSummarized, &listener, [&](const ImportSummary &s) { handed << s; });
    const QString nothing = writeFile("nothing.gpx", "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\"></gpx>\n");
    const QString folder = home() + "/week";
    QDir(home()).mkpath("week");
    QFile::copy(testDataPath("library/caches.gpx"), folder + "/caches.gpx");
    QFile::copy(testDataPath("library/pocketquery/9876543.gpx"), folder + "/query.gpx");
    QFile::copy(testDataPath("library/truncated.gpx"), folder + "/truncated.gpx");   // broken: taken back

    const struct {
        const char *item;
        DuplicateQuestion::Answer answer;
        const char *said;
        int added, refreshed, skipped, waypoints;
    } runs[] = {
        {"pocketquery/9876543.gpx", DuplicateQuestion::NotAsked, "3 caches (3 new) from 9876543.gpx", 3, 0, 0, 0},
        {"pocketquery.zip", DuplicateQuestion::ReplaceExisting,
         "3 caches (3 refreshed), 6 waypoints from pocketquery.zip", 0, 3, 0, 6},
        {"week", DuplicateQuestion::SkipDuplicates, "8 caches (5 new, 3 skipped) from week", 5, 0, 3, 0},
        {"pocketquery/9876543-wpts.gpx", DuplicateQuestion::NotAsked, "6 waypoints from 9876543-wpts.gpx", 0, 0, 0, 6},
        {"nothing.gpx", DuplicateQuestion::NotAsked, "No caches from nothing.gpx", 0, 0, 0, 0},
        {"caches.gpx", DuplicateQuestion::CancelImport, "Import of caches.gpx cancelled", -1, -1, -1, -1},
    };
    for (const auto &r : runs) {
        SCOPED_TRACE(r.item);
        if (r.answer != DuplicateQuestion::NotAsked)
            recorder.answerDuplicate(r.answer);
        handed.clear();
        const QString item(r.item);
        import(item == "week" ? folder : item == "nothing.gpx" ? nothing : fixture(item));
        ASSERT_EQ(handed.size(), 1);
        EXPECT_EQ(handed[0].text(), r.said);
        EXPECT_EQ(job->lastSummary().text(), r.said);
        if (r.added < 0) {
            EXPECT_EQ(handed[0].ending, ImportSummary::Ending::Cancelled);
            continue;
        }
        EXPECT_EQ(handed[0].ending, ImportSummary::Ending::Finished);
        EXPECT_EQ(std::make_tuple(handed[0].added, handed[0].refreshed, handed[0].skipped, handed[0].waypoints),
                  std::make_tuple(r.added, r.refreshed, r.skipped, r.waypoints));
    }
    EXPECT_EQ(count("select count(*) from waypoints where gcid like 'GCTRUNC%'"), 0);
}

// One of each, and a failure; the words in the singular.
TEST(ImportSummaryText, CountsInTheSingularAndEveryKind)
{
    ImportSummary s;
    s.source = "x.gpx";
    s.added = 1;
    s.waypoints = 1;
    EXPECT_EQ(s.text(), "1 cache (1 new), 1 waypoint from x.gpx");
    s.refreshed = 2;
    s.skipped = 3;
    s.failed = 4;
    EXPECT_EQ(s.text(), "10 caches (1 new, 2 refreshed, 3 skipped, 4 not stored), 1 waypoint from x.gpx");
    s.ending = ImportSummary::Ending::Stopped;
    EXPECT_EQ(s.text(), "Import of x.gpx stopped: 10 caches (1 new, 2 refreshed, 3 skipped, 4 not stored), 1 waypoint");
}

// A copy made by "Add Caches with new Name" has logs of its own, and the log
// viewer and the GPX writer show those, not the original's.
TEST_F(LibraryImport, ACopyShowsAndExportsItsOwnLogs)
{
    const QString file = fixture("caches.gpx");
    import(file);
    recorder.answerDuplicate(DuplicateQuestion::AddWithNewName);
    import(file);
    lib().connection().execute("update logs set foundnote='copy: '||foundnote where gcid='GC1A2B3-1'");
    ASSERT_TRUE(lib().connection().commit());

    const auto notes = [](const QString &code) {
        QStringList out;
        for (const Log &l : CacheQueries::viewerLogs(lib(), code, CacheQueries::LogFilter::All).value_or(std::vector<Log>()))
            out << l.text;
        out.sort();
        return out;
    };
    EXPECT_EQ(notes("GC1A2B3-1"), QStringList({"copy: Nice walk", "copy: No luck"}));
    EXPECT_EQ(notes("GC1A2B3"), QStringList({"Nice walk", "No luck"}));

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(GPXhelper::WriteGPX(lib(), &out, "caches-1.gpx", 0, false, false, true));
    const QByteArray written = out.data();
    EXPECT_TRUE(written.contains("copy: Nice walk")) << written.constData();
    EXPECT_TRUE(written.contains("copy: No luck"));
    EXPECT_FALSE(written.contains(">Nice walk<"));
}

// A cache the library cannot store (its waypoints table lacks columns) leaves
// nothing of itself: no logs, no memberships.
TEST_F(LibraryImport, ACacheThatCannotBeStoredLeavesNothingOfItself)
{
    lib().connection().execute("drop table waypoints;"
                            "create table waypoints (waypointid INT NOT NULL, gcid tinytext, PRIMARY KEY (waypointid))");
    ASSERT_TRUE(lib().connection().commit());
    import(fixture("caches.gpx"));
    // One message a cache (the clean-up at the end says what it misses too).
    EXPECT_EQ(recorder.texts().filter(QRegularExpression("^Insertion Failed\\.\n")).size(), 5) << told();
    EXPECT_EQ(count("select count(*) from waypoints"), 0);
    EXPECT_EQ(count("select count(*) from logs"), 0);
    EXPECT_EQ(count("select count(*) from cacheinlists"), 0);
    EXPECT_EQ(job->lastSummary().text(), "5 caches (5 not stored) from caches.gpx");
}

// A UTF-16 GPX file is one whether it comes through File > Open or from
// outside the program (the command line, the file manager).
TEST_F(LibraryImport, AUtf16DocumentIsOneDetectionForEveryRoad)
{
    QFile f(testDataPath("library/caches.gpx"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll()).replace("encoding=\"utf-8\"", "encoding=\"UTF-16\"");
    const QString little = writeFile("little.gpx", QByteArray("\xFF\xFE", 2) + QStringEncoder(QStringEncoder::Utf16LE).encode(text));
    const QString big = writeFile("big.gpx", QByteArray("\xFE\xFF", 2) + QStringEncoder(QStringEncoder::Utf16BE).encode(text));
    EXPECT_TRUE(GPXhelper::isGPXFile(little));
    EXPECT_TRUE(GPXhelper::isGPXFile(big));
    EXPECT_TRUE(GPXhelper::isGPXFile(fixture("caches.gpx")));
    EXPECT_FALSE(GPXhelper::isGPXFile(fixture("notes.gpx")));
    import(little);
    EXPECT_TRUE(recorder.notices.isEmpty()) << told();
    EXPECT_EQ(codes(), QStringList({"GC1A2B3", "GC4X5Y6", "GC77AA", "GCCAPS1", "GCEXT11"}));
    EXPECT_EQ(row("GC1A2B3", "state"), "Zürich");
}

TEST_F(LibraryImport, CancelOnTheDuplicateQuestionLeavesTheLibraryAsItWas)
{
    const QString file = fixture("caches.gpx");
    import(file);
    const QString before = snapshot();
    stopped.clear();
    recorder.answerDuplicate(DuplicateQuestion::CancelImport);
    import(file);

    // No list is left behind, empty or not.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(lists(), QStringList{"caches.gpx"});
    EXPECT_FALSE(lib().connection().inTransaction());
    EXPECT_FALSE(job->isBusy());
    EXPECT_FALSE(stopped.isEmpty());
    EXPECT_EQ(job->duplicateAnswer, DuplicateQuestion::NotAsked);

    // The next import asks again, and its list is the first number.
    recorder.answerDuplicate(DuplicateQuestion::SkipDuplicates);
    import(file);
    EXPECT_EQ(recorder.duplicateQuestions, 2);
    EXPECT_EQ(lists(), QStringList({"caches.gpx", "caches-1.gpx"}));
}

TEST_F(LibraryImport, CancelStopsBetweenCachesAndEndsTheWaitingImports)
{
    const QString file = writeFile("many.gpx", manyCaches(60));
    job->setSliceMs(0);   // one cache per turn of the event loop
    LibraryManager::importFile(lib(), file);
    LibraryManager::importFile(lib(), file);   // waits its turn
    EXPECT_EQ(job->queuedCount(), 1);
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(started.count(), 1);
    ASSERT_TRUE(stopped.isEmpty());
    const int stored = count("select count(*) from waypoints");
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 60);

    job->duplicateAnswer = DuplicateQuestion::SkipDuplicates;
    job->cancel();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();

    EXPECT_FALSE(job->isBusy());   // the waiting import went with it
    EXPECT_FALSE(stopped.isEmpty());
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(job->duplicateAnswer, DuplicateQuestion::NotAsked);
    // No end steps, and nothing of the cancelled document stays, its list included.
    EXPECT_EQ(count("select count(*) from waypoints"), 0);
    EXPECT_EQ(count("select count(*) from cacheinlists"), 0);
    EXPECT_FALSE(lib().connection().inTransaction());
    EXPECT_TRUE(lists().isEmpty());
}

TEST_F(LibraryImport, ProgressGoesInStepsOfTwenty)
{
    import(writeFile("fifty.gpx", manyCaches(50)));
    QList<int> said;
    for (const QList<QVariant> &args : progress)
        said << args.at(0).toInt();
    EXPECT_EQ(said, QList<int>({0, 20, 40, 60, 80}));   // never 100: the run's end says it is over
    EXPECT_EQ(stopped.count(), 1);
}

TEST_F(LibraryImport, LocFileThroughGpsbabel)
{
    SKIP_WITHOUT_REAL_DATA("geocaching.loc", "gc1bkp3_loc.loc");
    import(realCopy("geocaching.loc"));
    EXPECT_EQ(lists(), QStringList{"geocaching.gpx"});
    EXPECT_EQ(count("select count(*) from waypoints"), 9);
    EXPECT_EQ(members("geocaching.gpx").size(), 9);
    EXPECT_TRUE(codes().first().startsWith("GC"));
    EXPECT_TRUE(temporaryLeftovers().isEmpty()) << temporaryLeftovers().join(",").toStdString();

    // Converted first by the caller (the Open LOC command), then imported: the same clean-up.
    const QString converted = GPXhelper::ConvertLOCFile(realCopy("gc1bkp3_loc.loc"));
    EXPECT_TRUE(converted.endsWith("/gc1bkp3_loc.gpx")) << converted.toStdString();
    import(converted);
    EXPECT_EQ(lists().last(), "gc1bkp3_loc.gpx");
    EXPECT_EQ(members("gc1bkp3_loc.gpx"), QStringList{"GC1BKP3"});
    EXPECT_TRUE(temporaryLeftovers().isEmpty()) << temporaryLeftovers().join(",").toStdString();
}

TEST_F(LibraryImport, LocFilesInAZipOrAFolderAreConvertedAsAloneOnes)
{
    SKIP_WITHOUT_REAL_DATA("geocaching.loc", "gc1bkp3_loc.loc");
    // A folder holding both real LOC files, and a zip of the same two.
    const QString folder = home() + "/locs";
    QDir().mkpath(folder);
    for (const char *name : {"geocaching.loc", "gc1bkp3_loc.loc"})
        ASSERT_TRUE(QFile::copy(realDataPath(name), folder + "/" + name));
    const QString zip = home() + "/locs.zip";
    QProcess zipper;
    zipper.start("zip", {"-j", "-q", zip, folder + "/geocaching.loc", folder + "/gc1bkp3_loc.loc"});
    ASSERT_TRUE(zipper.waitForFinished(30000) && zipper.exitCode() == 0);

    import(zip);
    EXPECT_EQ(lists(), QStringList({"gc1bkp3_loc.gpx", "geocaching.gpx"}));
    EXPECT_EQ(members("geocaching.gpx").size(), 9);
    EXPECT_EQ(members("gc1bkp3_loc.gpx"), QStringList{"GC1BKP3"});
    EXPECT_EQ(count("select count(*) from waypoints"), 10);
    EXPECT_TRUE(temporaryLeftovers().isEmpty()) << temporaryLeftovers().join(",").toStdString();

    // The same caches again from the folder: one question, kept as they are, two new lists.
    recorder.answerDuplicate(DuplicateQuestion::SkipDuplicates);
    import(folder);
    EXPECT_EQ(recorder.duplicateQuestions, 1);
    EXPECT_EQ(lists().size(), 4);
    EXPECT_EQ(members(lists().at(2)).size() + members(lists().at(3)).size(), 10);
    EXPECT_EQ(count("select count(*) from waypoints"), 10);
    EXPECT_TRUE(recorder.notices.isEmpty()) << told();
    EXPECT_TRUE(temporaryLeftovers().isEmpty()) << temporaryLeftovers().join(",").toStdString();
}

TEST_F(LibraryImport, LocFileWithoutGpsbabelTellsTheConversionFailureOnce)
{
    SKIP_WITHOUT_REAL_DATA("geocaching.loc");
    const QByteArray path = qgetenv("PATH");
    const QByteArray resources = qgetenv("TROVELLA_RESOURCES");
    qputenv("PATH", home().toUtf8());
    qputenv("TROVELLA_RESOURCES", home().toUtf8());
    import(realCopy("geocaching.loc"));
    qputenv("PATH", path);
    if (resources.isEmpty())
        qunsetenv("TROVELLA_RESOURCES");
    else
        qputenv("TROVELLA_RESOURCES", resources);

    ASSERT_EQ(recorder.texts().size(), 1) << told();
    EXPECT_TRUE(recorder.texts().first().startsWith("Conversion Failed\nReport Error: ")) << told();
    // The LOC document itself holds no wpt: nothing is imported and no list made.
    EXPECT_TRUE(lists().isEmpty());
    EXPECT_EQ(count("select count(*) from waypoints"), 0);
}

// A LOC file gpsbabel cannot read is converted once and said once, opened
// alone or in a folder; the other files of the folder are imported.
TEST_F(LibraryImport, ALocFileGpsbabelCannotReadIsSaidOnce)
{
    const QByteArray broken = "<?xml version=\"1.0\"?><loc version=\"1.0\"><waypoint><name id=\"GC1";
    import(writeFile("broken.loc", broken));
    ASSERT_EQ(recorder.texts().size(), 1) << told();
    EXPECT_TRUE(recorder.texts()[0].startsWith("Conversion Failed\nReport Error: ")) << told();
    EXPECT_TRUE(lists().isEmpty());

    recorder.clear();
    QDir(home()).mkpath("locs");
    writeFile("locs/broken.loc", broken);
    QFile::copy(testDataPath("library/caches.gpx"), home() + "/locs/caches.gpx");
    import(home() + "/locs");
    ASSERT_EQ(recorder.texts().size(), 1) << told();
    EXPECT_TRUE(recorder.texts()[0].startsWith("Conversion Failed\n")) << told();
    EXPECT_EQ(lists(), QStringList{"caches.gpx"});
    EXPECT_TRUE(temporaryLeftovers().isEmpty()) << temporaryLeftovers().join(",").toStdString();
}

// A temporary folder with no room: the conversion says so, and where, in
// place of the reader's "no element found".
TEST_F(LibraryImport, ALocConversionWithNoRoomSaysSoAndWhere)
{
    SKIP_WITHOUT_REAL_DATA("geocaching.loc");
    const QString loc = realCopy("geocaching.loc");
    QString converted;
    {
        const FileSizeLimit full(2000);   // the converted file needs more
        converted = GPXhelper::ConvertLOCFile(loc);
    }
    EXPECT_EQ(converted, loc);
    ASSERT_EQ(recorder.texts().size(), 1) << told();
    EXPECT_TRUE(recorder.texts()[0].startsWith("Conversion Failed\nThere is no room left in the temporary folder "
                                               + SpecialFolders::temporary() + " ("))
        << told();
    EXPECT_TRUE(temporaryLeftovers().isEmpty()) << temporaryLeftovers().join(",").toStdString();
}

TEST_F(LibraryImport, ZipArchiveIsUnpackedAndRemovedAfterwards)
{
    import(fixture("query.zip"));
    EXPECT_EQ(lists(), QStringList({"caches.gpx", "zipped.gpx"}));
    EXPECT_EQ(members("zipped.gpx"), QStringList{"GCZIP01"});
    EXPECT_EQ(codes().size(), 6);
    EXPECT_TRUE(temporaryLeftovers().isEmpty()) << temporaryLeftovers().join(",").toStdString();

    // The same archive again: no member of an earlier unpacking comes back.
    recorder.answerDuplicate(DuplicateQuestion::SkipDuplicates);
    import(fixture("query.zip"));
    EXPECT_EQ(lists().size(), 4);
}

TEST_F(LibraryImport, ZipMembersNeverLeaveTheirFolder)
{
    const QString outside = QDir(SpecialFolders::temporary() + "/..").absoluteFilePath("escaped.gpx");
    QFile::remove(outside);
    const QDateTime absoluteBefore = QFileInfo("/tmp/absolute.gpx").lastModified();
    recorder.answerDuplicate(DuplicateQuestion::SkipDuplicates);   // its two members hold the same caches
    import(fixture("escape.zip"));

    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_EQ(QFileInfo("/tmp/absolute.gpx").lastModified(), absoluteBefore);
    // The two members land inside the folder ("escaped.gpx", "tmp/absolute.gpx"), read in
    // the order of their paths; the link member is only a small text file.
    EXPECT_EQ(lists(), QStringList({"escaped.gpx", "absolute.gpx"}));
    ASSERT_EQ(recorder.texts().size(), 1) << told();
    EXPECT_TRUE(recorder.texts()[0].startsWith("Unable to load: link.gpx\n")) << told();
    EXPECT_TRUE(temporaryLeftovers().isEmpty());
}

TEST_F(LibraryImport, FolderMakesOneListPerVisibleFile)
{
    const QString folder = home() + "/pq";
    QDir().mkpath(folder);
    QFile::copy(testDataPath("library/caches.gpx"), folder + "/a.gpx");
    QFile::copy(testDataPath("library/truncated.gpx"), folder + "/b.gpx");
    QFile::copy(testDataPath("library/caches.gpx"), folder + "/.hidden.gpx");
    writeFile("pq/c.gpx", manyCaches(3));
    writeFile("pq/notes.txt", "plain text\n");
    import(folder);

    EXPECT_EQ(lists(), QStringList({"a.gpx", "c.gpx"}));
    EXPECT_EQ(members("c.gpx"), QStringList({"GCB0000", "GCB0001", "GCB0002"}));
    const QStringList texts = recorder.texts();
    ASSERT_EQ(texts.size(), 2) << told();
    EXPECT_TRUE(texts[0].startsWith("Unable to load: b.gpx\nPlease send this file to "));
    EXPECT_TRUE(texts[1].startsWith("Unable to load: notes.txt\n"));

    // An empty folder goes straight to the end.
    QDir().mkpath(home() + "/empty");
    import(home() + "/empty");
    EXPECT_EQ(lists().size(), 2);
    EXPECT_FALSE(job->isBusy());
}

TEST_F(LibraryImport, ADatabaseErrorEndsTheWalkOnce)
{
    const QString folder = home() + "/pq";
    QDir().mkpath(folder);
    QFile::copy(testDataPath("library/caches.gpx"), folder + "/a.gpx");
    QFile::copy(testDataPath("library/caches.gpx"), folder + "/b.gpx");
    lib().connection().execute("alter table waypoints rename to gone");
    lib().connection().commit();
    import(folder);

    ASSERT_FALSE(recorder.notices.isEmpty());
    EXPECT_TRUE(recorder.texts()[0].startsWith("Error: select max(waypointid) from waypoints\n")) << told();
    // The walk stopped at a.gpx before anything was made for it, and a.gpx was not read again.
    EXPECT_TRUE(lists().isEmpty());
    EXPECT_EQ(recorder.texts().filter("Error: ").size(), 1) << told();
    EXPECT_FALSE(job->isBusy());
    EXPECT_FALSE(lib().connection().inTransaction());   // the end steps ran
}

TEST_F(LibraryImport, DatabaseFileIsCopiedButNeverOverAnExistingOne)
{
    const QString club = writeFile("club.rsd", "");
    {
        SqlDatabase other;
        QFile::remove(club);
        other.setDatabaseFile(club);
        ASSERT_TRUE(other.createDatabaseFile());
        other.execute("create table t (x)");
        other.commit();
    }
    import(club);
    const QString copied = libraryFolder() + "/club.rsd";
    EXPECT_TRUE(QFileInfo(copied).isFile());
    EXPECT_TRUE(recorder.notices.isEmpty()) << told();
    EXPECT_EQ(recorder.events.filter("databaseAdded:"), QStringList{"databaseAdded:" + copied});

    // The open library is never overwritten.
    const QString library = lib().connection().databaseFile();
    const QByteArray libraryBytes = [&] { QFile f(library); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    const QString copy = home() + "/" + QFileInfo(library).fileName();
    QFile::copy(club, copy);
    recorder.clear();
    import(copy);
    ASSERT_EQ(recorder.texts().size(), 1) << told();
    EXPECT_TRUE(recorder.texts()[0].startsWith("Failed to import Trovella database file.\n"));
    EXPECT_TRUE(recorder.events.filter("databaseAdded:").isEmpty());
    QFile f(library);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), libraryBytes);
}

TEST_F(LibraryImport, BadInputLeavesTheLibraryAsItWas)
{
    import(fixture("caches.gpx", "first.gpx"));
    const QString before = snapshot();
    auto bytes = [](const char *fixture) {
        QFile f(testDataPath(QStringLiteral("library/") + fixture));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    const struct {
        const char *name;
        QByteArray bytes;
        const char *message;   // start of the one message told
    } cases[] = {
        {"truncated.gpx", bytes("truncated.gpx"), "Unable to load: truncated.gpx\nPlease send this file to "},
        {"notes.gpx", bytes("notes.gpx"), "Unsupported File\nDetected: ASCII text"},
        {"badutf8.gpx", bytes("badutf8.gpx"), "Unable to load: badutf8.gpx\n"},
        {"empty.gpx", QByteArray(), "Unsupported File\nDetected: empty"},
        {"mismatch.gpx", "<?xml version=\"1.0\"?><gpx><wpt lat=\"1\" lon=\"1\"><name>GCX</name></wpt><wpt></gpx>",
         "Unable to load: mismatch.gpx\n"},
        {"readme.zip", bytes("readme.zip"), "Unable to load: readme.txt\n"},
        {"folders.zip", bytes("folders.zip"), "Unable to load: folders.zip\n"},
        {"entity.gpx", "<?xml version=\"1.0\"?><gpx><wpt lat=\"1\" lon=\"1\"><name>GC&nbsp;X</name></wpt></gpx>",
         "Unable to load: entity.gpx\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recorder.clear();
        import(writeFile(c.name, c.bytes));
        EXPECT_EQ(snapshot(), before);
        ASSERT_EQ(recorder.texts().size(), 1) << told();
        EXPECT_TRUE(recorder.texts()[0].startsWith(c.message)) << told();
    }
}

TEST_F(LibraryImport, APocketQueryWithCharactersXmlForbidsStillImportsWhole)
{
    import(fixture("badchars.gpx"));
    EXPECT_TRUE(recorder.notices.isEmpty()) << told();
    EXPECT_EQ(codes(), QStringList({"GCBAD1", "GCBAD2", "GCBAD3"}));
    EXPECT_EQ(members("badchars.gpx"), codes());
    EXPECT_EQ(row("GCBAD1", "name"), "Cafe");
    EXPECT_EQ(row("GCBAD2", "longdesc"), "Park by the wall and walk.");
    EXPECT_EQ(value("select foundnote from logs where logid=901"), "TFTC quick find");
}

TEST_F(LibraryImport, FileNameWithQuotesBlanksAndShellCharacters)
{
    const QString name = "Bob's \"best\" $(touch pwned) `id`; caches.gpx";
    import(fixture("caches.gpx", name));
    EXPECT_EQ(lists(), QStringList{"bobs \"best\" $(touch pwned) `id`; caches.gpx"});
    EXPECT_EQ(members(lists().first()).size(), 5);
    EXPECT_FALSE(QFileInfo::exists(home() + "/pwned"));
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/pwned"));

    // The list can be renamed, filled and deleted like any other.
    QString renamed = "Bob's renamed";
    LibraryManager::EditPlayName(lib(), lists().first(), renamed);
    EXPECT_EQ(renamed, "Bobs renamed");
    EXPECT_TRUE(LibraryManager::RemovePlaylist(lib(), "Bobs renamed"));
    EXPECT_TRUE(lists().isEmpty());
}

TEST_F(LibraryImport, RealPocketQueryFiles)
{
    SKIP_WITHOUT_REAL_DATA("GC7FA4.gpx", "GCGCA8.gpx", "gc1bkp3_gpx100.gpx", "tc2012.gpx", "GCGCA8_nasty.gpx");
    const struct {
        const char *file;
        int caches;
        const char *someCode;
    } cases[] = {{"GC7FA4.gpx", 1, "GC7FA4"},
                 {"GCGCA8.gpx", 1, "GCGCA8"},
                 {"gc1bkp3_gpx100.gpx", 1, "GC1BKP3"},
                 {"tc2012.gpx", 12, "GCAID3"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const int before = count("select count(*) from waypoints");
        import(realDataPath(c.file));
        EXPECT_EQ(count("select count(*) from waypoints") - before, c.caches);
        EXPECT_EQ(count(QStringLiteral("select count(*) from waypoints where upper(gcid)='%1'").arg(c.someCode)), 1)
            << codes().join(",").toStdString();
        EXPECT_TRUE(recorder.notices.isEmpty()) << told();
    }
    // The same cache with hostile HTML replaces it: only the listed tags go.
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(realDataPath("GCGCA8_nasty.gpx"));
    EXPECT_EQ(count("select count(*) from waypoints where gcid='GCGCA8'"), 1);
    const QString shortDesc = value("select shortdesc from waypoints where gcid='GCGCA8'");
    EXPECT_TRUE(shortDesc.startsWith("The cache is <style>\nnot</style> at")) << shortDesc.toStdString();
    const QString longDesc = value("select longdesc from waypoints where gcid='GCGCA8'");
    EXPECT_TRUE(longDesc.startsWith("<html>So if the cache")) << longDesc.toStdString();
    EXPECT_TRUE(longDesc.contains("\nToo bad I hid a boot\nToo hot")) << longDesc.toStdString();
    EXPECT_TRUE(longDesc.contains("<image src=")) << longDesc.toStdString();
    EXPECT_FALSE(longDesc.contains("<br>") || longDesc.contains("<li>") || longDesc.contains("</body>"));

    // Both extension versions gave their fields and logs.
    EXPECT_FALSE(value("select country from waypoints where gcid='GCGCA8'").isEmpty());
    EXPECT_FALSE(value("select type from waypoints where gcid='GC7FA4'").isEmpty());
    EXPECT_EQ(count("select count(*) from logs where gcid='GC1BKP3'"), 20);
}

} // namespace

// A large import into a library with caches (one without caches gets a file
// of its own, written without a log) leaves no write-ahead log as large as
// itself beside the library: once its rows are in the file the log is cut
// back to the limit. Without a limit the same import leaves its log large,
// which shows that the file is large enough to tell.
TEST_F(CoreTest, ALargeImportLeavesTheLogCutBackToItsLimit)
{
    const qint64 limit = 256 * 1024, kept = WriteAheadLogLimit::bytes();
    const QString one = writeFile("one.gpx", manyCaches(1, QStringLiteral("GCO")));
    const QString gpx = writeFile("large.gpx", manyCaches(2500, QStringLiteral("GCL"), 2000));
    for (const qint64 set : {limit, qint64(-1)}) {
        SCOPED_TRACE(set < 0 ? "no limit" : "a limit of 256 KiB");
        WriteAheadLogLimit::setBytes(set);
        const QString file = home() + QStringLiteral("/large%1.rsd").arg(set < 0 ? 0 : 1);
        ASSERT_TRUE(TestLibrary::open(file, testSettings()));
        LibraryManager::importFile(lib(), one);
        ThreadParseGPX::of(lib())->runQueueToEnd();
        LibraryManager::importFile(lib(), gpx);
        ThreadParseGPX::of(lib())->runQueueToEnd();
        ASSERT_EQ(LibraryRows::count("select count(*) from waypoints"), 2501);
        lib().connection().waitForCheckpoint();
        const auto log = [&file] { return QFileInfo(file + "-wal").size(); };
        if (set < 0) {
            EXPECT_GT(log(), 8 * limit);
        } else {
            // The import's last look at the library (a reader of its own) may
            // still hold the log as the copy ends: the cut comes once it has gone.
            QElapsedTimer waited;
            waited.start();
            while (log() > limit && waited.elapsed() < 60000)
                QThread::msleep(20);
            EXPECT_LE(log(), limit);
        }
        TestLibrary::close();
        EXPECT_FALSE(QFileInfo::exists(file + "-wal"));
    }
    WriteAheadLogLimit::setBytes(kept);
}

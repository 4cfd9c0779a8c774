#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QLabel>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "ModalScript.h"
#include "LibraryTestSupport.h"
#include "gui/controls/ProgressSheet.h"
#include "core/library/GPXhelper.h"
#include "core/platform/SpecialFolders.h"
#include "gui/platform/WindowAccessor.h"

namespace {

struct Import : LibraryTest {
    QString fixture(const QString &name, const QString &as = QString()) const
    {
        return home.copyFixture(QStringLiteral("library/") + name, as);
    }
    // Waypoint columns of one cache, "column=value" joined by "|".
    static QString row(const QString &code, const QString &columns)
    {
        QStringList out;
        auto rs = tvDatabase::db->select(QStringLiteral("select ") + columns + QStringLiteral(" from waypoints where gcid='")
                                         + code + QLatin1Char('\''));
        for (int i = 1; i <= rs->fieldCount(); ++i)
            out << rs->idxField(i);
        return out.join(QLatin1Char('|'));
    }
    QString realCopy(const QString &name) const
    {
        const QString path = home.path() + QLatin1Char('/') + name;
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
};

TEST_F(Import, PocketQueryWithBothExtensionVersionsLogsAndHtml)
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
    // The extension inside <extensions> is not the wpt's own: no cache fields.
    EXPECT_EQ(row("GCEXT11", "name,placer,url"), "Extension inside extensions||http://www.example.com/cache/GCEXT11");
    EXPECT_EQ(row("GCCAPS1", "descstring"), "Capital <wpt> element");

    EXPECT_EQ(column("select logid||'|'||gcid||'|'||FoundDate||'|'||foundType||'|'||FoundBy||'|'||FoundNote from logs "
                     "order by logid"),
              QStringList({"5001|GC1A2B3|2004-09-12 00:00:00|Found it|Alice|Nice walk",
                           "5002|GC1A2B3|2004-10-01 00:00:00|Didn't find it|Carol|No luck",
                           "6001|GC4X5Y6|2005-01-02 00:00:00|Write note|Eve|Mixed text"}));

    // The end steps ran: committed, cleaned up (empty ratings became 0), sheet hidden, answer reset.
    EXPECT_FALSE(tvDatabase::db->inTransaction());
    EXPECT_EQ(row("GC77AA", "terrain"), "0");
    EXPECT_EQ(value("pragma cache_size"), cacheSize);   // the connection's own page cache again
    EXPECT_FALSE(WindowAccessor::instance<ProgressSheet>()->isVisible());
    EXPECT_EQ(WindowAccessor::instance<ProgressSheet>()->MainBar->value(), 0);
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::shownTexts().join("; ").toStdString();
}

TEST_F(Import, AnEmptyOwnerNameMarksNoCache)
{
    Preferences::prefOwner.clear();
    import(fixture("caches.gpx"));
    EXPECT_EQ(count("select count(*) from waypoints where foundstatus='Owner'"), 0);
    EXPECT_EQ(row("GC77AA", "foundstatus"), "Not Found");
}

TEST_F(Import, EveryImportMakesANumberedListNamedAfterTheFile)
{
    const QString file = fixture("caches.gpx", "My Caches.GPX");
    import(file);
    answerDuplicate(AskDuplicate::SkipDuplicates);
    import(file);
    answerDuplicate(AskDuplicate::SkipDuplicates);
    import(file);
    EXPECT_EQ(lists(), QStringList({"my caches.gpx", "my caches-1.gpx", "my caches-2.gpx"}));

    // In a folder the file's name keeps its case.
    QDir(home.path()).mkpath("folder");
    QFile::copy(file, home.path() + "/folder/My Caches.GPX");
    answerDuplicate(AskDuplicate::SkipDuplicates);
    import(home.path() + "/folder");
    EXPECT_EQ(lists().last(), "My Caches.GPX");
}

TEST_F(Import, DuplicateAnswers)
{
    const QString file = fixture("caches.gpx");
    import(file);
    ASSERT_TRUE(LibraryManager::createPlaylist("Keep"));
    LibraryManager::AddWaypointToPlaylist("GC1A2B3", "Keep");
    tvDatabase::db->commit();

    {   // Skip: nothing new is stored, yet every cache joins the new list. Asked once per run.
        answerDuplicate(AskDuplicate::SkipDuplicates);
        import(file);
        EXPECT_EQ(ModalScript::shownWindows(), QStringList{"AskDuplicate"});
        EXPECT_EQ(codes().size(), 5);
        EXPECT_EQ(count("select count(*) from logs"), 3);
        EXPECT_EQ(members("caches-1.gpx"), codes());
        EXPECT_EQ(LibraryManager::importThread()->duplicateAnswer, DuplicateQuestion::NotAsked);
    }
    {   // Add: a copy under CODE-1; the logs keep their single rows (same log ids).
        answerDuplicate(AskDuplicate::AddWithNewName);
        import(file);
        EXPECT_EQ(codes(), QStringList({"GC1A2B3", "GC1A2B3-1", "GC4X5Y6", "GC4X5Y6-1", "GC77AA", "GC77AA-1", "GCCAPS1",
                                        "GCCAPS1-1", "GCEXT11", "GCEXT11-1"}));
        EXPECT_EQ(members("caches-2.gpx"),
                  QStringList({"GC1A2B3-1", "GC4X5Y6-1", "GC77AA-1", "GCCAPS1-1", "GCEXT11-1"}));
        EXPECT_EQ(count("select count(*) from logs"), 3);
        answerDuplicate(AskDuplicate::AddWithNewName);
        import(file);
        EXPECT_EQ(members("caches-3.gpx").first(), "GC1A2B3-2");
    }
    {   // Replace: the old cache leaves every list and comes back with the new file's list only.
        answerDuplicate(AskDuplicate::ReplaceExisting);
        import(file);
        EXPECT_EQ(count("select count(*) from waypoints where gcid='GC1A2B3'"), 1);
        EXPECT_EQ(column("select cachelistname from cachelistkeys k join cacheinlists m on m.cachekeyid=k.cachekeyid "
                         "where m.gcid='GC1A2B3'"),
                  QStringList{"caches-4.gpx"});
        EXPECT_EQ(count("select count(*) from logs where gcid='GC1A2B3'"), 2);
    }
    // One question per run, four runs.
    EXPECT_EQ(ModalScript::shownWindows().size(), 4);
}

TEST_F(Import, CancelOnTheDuplicateQuestionUndoesTheDocument)
{
    const QString file = fixture("caches.gpx");
    import(file);
    const QString before = snapshot();
    answerDuplicate(AskDuplicate::CancelImport);
    import(file);

    // The list was made before the first cache and stays, empty; nothing else changed.
    EXPECT_EQ(lists(), QStringList({"caches.gpx", "caches-1.gpx"}));
    EXPECT_TRUE(members("caches-1.gpx").isEmpty());
    EXPECT_EQ(codes().size(), 5);
    EXPECT_EQ(count("select count(*) from logs"), 3);
    EXPECT_FALSE(LibraryManager::importThread()->isBusy());
    EXPECT_FALSE(WindowAccessor::instance<ProgressSheet>()->isVisible());
    EXPECT_EQ(LibraryManager::importThread()->duplicateAnswer, DuplicateQuestion::NotAsked);

    // The next import asks again.
    answerDuplicate(AskDuplicate::SkipDuplicates);
    import(file);
    EXPECT_EQ(ModalScript::shownWindows().size(), 2);
}

// A file of n simple caches GCB0000, GCB0001, ...
QByteArray manyCaches(int n)
{
    QByteArray out = "<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/0\">\n";
    for (int i = 0; i < n; ++i)
        out += QStringLiteral("<wpt lat=\"1\" lon=\"2\"><name>GCB%1</name><desc>Cache number %1</desc></wpt>\n")
                   .arg(i, 4, 10, QLatin1Char('0'))
                   .toUtf8();
    return out + "</gpx>\n";
}

TEST_F(Import, CancelFromTheProgressSheetStopsBetweenCaches)
{
    const QString file = writeFile("many.gpx", manyCaches(60));
    ThreadParseGPX *job = LibraryManager::importThread();
    job->setSliceMs(0);   // one cache per turn of the event loop
    LibraryManager::importFile(file);
    LibraryManager::importFile(file);   // waits its turn
    EXPECT_EQ(job->queuedCount(), 1);
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
    ProgressSheet *sheet = WindowAccessor::instance<ProgressSheet>();
    ASSERT_TRUE(sheet->isVisible());
    const int stored = count("select count(*) from waypoints");
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 60);

    LibraryManager::importThread()->duplicateAnswer = DuplicateQuestion::SkipDuplicates;
    QTest::mouseClick(sheet->Cancel, Qt::LeftButton);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();

    EXPECT_FALSE(job->isBusy());   // the waiting import went with it
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(LibraryManager::importThread()->duplicateAnswer, DuplicateQuestion::NotAsked);
    // No end steps, and nothing of the cancelled document stays (its list was made before it).
    EXPECT_EQ(count("select count(*) from waypoints"), 0);
    EXPECT_EQ(count("select count(*) from cacheinlists"), 0);
    EXPECT_FALSE(tvDatabase::db->inTransaction());
    EXPECT_EQ(lists(), QStringList{"many.gpx"});
    job->setSliceMs(15);
}

TEST_F(Import, LocFileThroughGpsbabel)
{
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

TEST_F(Import, LocFilesInAZipOrAFolderAreConvertedAsAloneOnes)
{
    // A folder holding both real LOC files, and a zip of the same two.
    const QString folder = home.path() + "/locs";
    QDir().mkpath(folder);
    for (const char *name : {"geocaching.loc", "gc1bkp3_loc.loc"})
        ASSERT_TRUE(QFile::copy(realDataPath(name), folder + "/" + name));
    const QString zip = home.path() + "/locs.zip";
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
    answerDuplicate(AskDuplicate::SkipDuplicates);
    import(folder);
    EXPECT_EQ(lists().size(), 4);
    EXPECT_EQ(members(lists().at(2)).size() + members(lists().at(3)).size(), 10);
    EXPECT_EQ(count("select count(*) from waypoints"), 10);
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::shownTexts().join("|").toStdString();
    EXPECT_TRUE(temporaryLeftovers().isEmpty()) << temporaryLeftovers().join(",").toStdString();
}

TEST_F(Import, LocFileWithoutGpsbabelShowsTheConversionFailure)
{
    const QByteArray path = qgetenv("PATH");
    const QByteArray resources = qgetenv("TROVELLA_RESOURCES");
    qputenv("PATH", home.path().toUtf8());
    qputenv("TROVELLA_RESOURCES", home.path().toUtf8());
    import(realCopy("geocaching.loc"));
    qputenv("PATH", path);
    if (resources.isEmpty())
        qunsetenv("TROVELLA_RESOURCES");
    else
        qputenv("TROVELLA_RESOURCES", resources);

    ASSERT_FALSE(ModalScript::shownTexts().isEmpty());
    EXPECT_TRUE(ModalScript::shownTexts().first().startsWith("Conversion Failed\nReport Error: "));
    // The LOC document itself holds no wpt: its list is made and stays empty.
    EXPECT_EQ(lists(), QStringList{"geocaching.loc"});
    EXPECT_EQ(count("select count(*) from waypoints"), 0);
}

TEST_F(Import, ZipArchiveIsUnpackedFlatAndRemovedAfterwards)
{
    import(fixture("query.zip"));
    EXPECT_EQ(lists(), QStringList({"caches.gpx", "zipped.gpx"}));
    EXPECT_EQ(members("zipped.gpx"), QStringList{"GCZIP01"});
    EXPECT_EQ(codes().size(), 6);
    EXPECT_TRUE(temporaryLeftovers().isEmpty()) << temporaryLeftovers().join(",").toStdString();

    // The same archive again: no member of an earlier unpacking comes back.
    answerDuplicate(AskDuplicate::SkipDuplicates);
    import(fixture("query.zip"));
    EXPECT_EQ(lists().size(), 4);
}

TEST_F(Import, ZipMembersNeverLeaveTheirFolder)
{
    const QString outside = QDir(SpecialFolders::temporary() + "/..").absoluteFilePath("escaped.gpx");
    QFile::remove(outside);
    const QDateTime absoluteBefore = QFileInfo("/tmp/absolute.gpx").lastModified();
    answerDuplicate(AskDuplicate::SkipDuplicates);   // its two members hold the same caches
    import(fixture("escape.zip"));

    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_EQ(QFileInfo("/tmp/absolute.gpx").lastModified(), absoluteBefore);
    // The two members land flat in the folder; the link member is only a small text file.
    EXPECT_EQ(lists(), QStringList({"absolute.gpx", "escaped.gpx"}));
    EXPECT_EQ(ModalScript::shownTexts().size(), 1);
    EXPECT_TRUE(ModalScript::shownTexts().value(0).startsWith("Unable to load: link.gpx\n"));
    EXPECT_TRUE(temporaryLeftovers().isEmpty());
}

TEST_F(Import, FolderMakesOneListPerVisibleFile)
{
    const QString folder = home.path() + "/pq";
    QDir().mkpath(folder);
    QFile::copy(testDataPath("library/caches.gpx"), folder + "/a.gpx");
    QFile::copy(testDataPath("library/truncated.gpx"), folder + "/b.gpx");
    QFile::copy(testDataPath("library/caches.gpx"), folder + "/.hidden.gpx");
    writeFile("pq/c.gpx", manyCaches(3));
    writeFile("pq/notes.txt", "plain text\n");
    import(folder);

    EXPECT_EQ(lists(), QStringList({"a.gpx", "c.gpx"}));
    EXPECT_EQ(members("c.gpx"), QStringList({"GCB0000", "GCB0001", "GCB0002"}));
    ASSERT_EQ(ModalScript::shownTexts().size(), 2);
    EXPECT_TRUE(ModalScript::shownTexts()[0].startsWith("Unable to load: b.gpx\nPlease send this file to "));
    EXPECT_TRUE(ModalScript::shownTexts()[1].startsWith("Unable to load: notes.txt\n"));

    // An empty folder goes straight to the end.
    QDir().mkpath(home.path() + "/empty");
    import(home.path() + "/empty");
    EXPECT_EQ(lists().size(), 2);
    EXPECT_FALSE(LibraryManager::importThread()->isBusy());
}

TEST_F(Import, ADatabaseErrorEndsTheWalkOnce)
{
    const QString folder = home.path() + "/pq";
    QDir().mkpath(folder);
    QFile::copy(testDataPath("library/caches.gpx"), folder + "/a.gpx");
    QFile::copy(testDataPath("library/caches.gpx"), folder + "/b.gpx");
    tvDatabase::db->execute("alter table waypoints rename to gone");
    tvDatabase::db->commit();
    import(folder);

    ASSERT_FALSE(ModalScript::shownTexts().isEmpty());
    EXPECT_TRUE(ModalScript::shownTexts()[0].startsWith("Error: select max(waypointid) from waypoints\n"))
        << ModalScript::shownTexts()[0].toStdString();
    EXPECT_EQ(lists(), QStringList{"a.gpx"});   // the walk stopped there, and a.gpx was not read again
    EXPECT_FALSE(LibraryManager::importThread()->isBusy());
    EXPECT_FALSE(tvDatabase::db->inTransaction());   // the end steps ran
}

TEST_F(Import, ProgressGoesInStepsOfTwenty)
{
    const QString file = writeFile("fifty.gpx", manyCaches(50));
    ProgressSheet *sheet = WindowAccessor::instance<ProgressSheet>();
    sheet->UpdateProgress(QString(), 0);
    QList<int> shown;
    const auto seen = QObject::connect(sheet->MainBar, &QProgressBar::valueChanged, [&](int v) { shown << v; });
    import(file);
    QObject::disconnect(seen);
    EXPECT_EQ(shown, QList<int>({20, 40, 60, 80, 0}));   // 0 first (already there), never 100, back to 0 at the end
    EXPECT_EQ(sheet->txtProcess->text(), "Importing Caches");
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(Import, DatabaseFileIsCopiedButNeverOverAnExistingOne)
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
    EXPECT_TRUE(QFileInfo(home.libraryFolder() + "/club.rsd").isFile());
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());

    // The open library is never overwritten.
    const QString library = tvDatabase::db->databaseFile();
    const QByteArray libraryBytes = [&] { QFile f(library); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    const QString copy = home.path() + "/" + QFileInfo(library).fileName();
    QFile::copy(club, copy);
    import(copy);
    ASSERT_EQ(ModalScript::shownTexts().size(), 1);
    EXPECT_TRUE(ModalScript::shownTexts()[0].startsWith("Failed to import Trovella database file.\n"));
    QFile f(library);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), libraryBytes);
}

struct BadInput {
    const char *name;
    QByteArray bytes;
    const char *message;   // start of the one message shown
};

TEST_F(Import, BadInputLeavesTheLibraryAsItWas)
{
    import(fixture("caches.gpx", "first.gpx"));
    const QString before = snapshot();
    auto bytes = [](const char *fixture) {
        QFile f(testDataPath(QStringLiteral("library/") + fixture));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    const BadInput cases[] = {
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
    for (const BadInput &c : cases) {
        SCOPED_TRACE(c.name);
        ModalScript::clearScript();
        import(writeFile(c.name, c.bytes));
        EXPECT_EQ(snapshot(), before);
        ASSERT_EQ(ModalScript::shownTexts().size(), 1) << ModalScript::shownTexts().join("; ").toStdString();
        EXPECT_TRUE(ModalScript::shownTexts()[0].startsWith(c.message)) << ModalScript::shownTexts()[0].toStdString();
    }
}

TEST_F(Import, FileNameWithQuotesBlanksAndShellCharacters)
{
    const QString name = "Bob's \"best\" $(touch pwned) `id`; caches.gpx";
    import(fixture("caches.gpx", name));
    EXPECT_EQ(lists(), QStringList{"bobs \"best\" $(touch pwned) `id`; caches.gpx"});
    EXPECT_EQ(members(lists().first()).size(), 5);
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/pwned"));
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/pwned"));

    // The list can be renamed, filled and deleted like any other.
    QString renamed = "Bob's renamed";
    LibraryManager::EditPlayName(lists().first(), renamed);
    EXPECT_EQ(renamed, "Bobs renamed");
    EXPECT_TRUE(LibraryManager::RemovePlaylist("Bobs renamed"));
    EXPECT_TRUE(lists().isEmpty());
}

TEST_F(Import, RealPocketQueryFiles)
{
    struct Case {
        const char *file;
        int caches;
        const char *someCode;
    };
    const Case cases[] = {{"GC7FA4.gpx", 1, "GC7FA4"},
                          {"GCGCA8.gpx", 1, "GCGCA8"},
                          {"gc1bkp3_gpx100.gpx", 1, "GC1BKP3"},
                          {"tc2012.gpx", 12, "GCAID3"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const int before = count("select count(*) from waypoints");
        import(realDataPath(c.file));
        EXPECT_EQ(count("select count(*) from waypoints") - before, c.caches);
        EXPECT_EQ(count(QStringLiteral("select count(*) from waypoints where upper(gcid)='%1'").arg(c.someCode)), 1)
            << codes().join(",").toStdString();
        EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::shownTexts().join("; ").toStdString();
    }
    // The same cache with hostile HTML replaces it: only the listed tags go.
    answerDuplicate(AskDuplicate::ReplaceExisting);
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
    EXPECT_EQ(value("select country from waypoints where gcid='GCGCA8'").isEmpty(), false);
    EXPECT_EQ(value("select type from waypoints where gcid='GC7FA4'").isEmpty(), false);
    EXPECT_EQ(count("select count(*) from logs where gcid='GC1BKP3'"), 20);
}

} // namespace

// The Library object: opened by path, two at once kept apart, settings handed in.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <memory>

#include "CoreTest.h"
#include "TestFiles.h"
#include "core/Library.h"
#include "core/database/tvDatabase.h"
#include "core/edits/CacheEdits.h"
#include "core/edits/EditHistory.h"
#include "core/export/FieldNotes.h"
#include "core/export/GarminDrive.h"
#include "core/export/GgzExportJob.h"
#include "core/export/GpxExportJob.h"
#include "core/edits/UserWaypoints.h"
#include "core/smartlists/DrawnArea.h"
#include "core/smartlists/SmartListManager.h"
#include "core/database/CacheQueries.h"
#include "core/library/LibraryCopy.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"

namespace {

// Every row of every table of a library (the index of positions included), to
// show that nothing in it changed.
QString everyTable(SqlDatabase &db)
{
    QStringList parts;
    QStringList tables;
    for (auto rs = db.select("select name from sqlite_master where type='table' order by name"); !rs->eof();
         rs->moveNext())
        tables << rs->idxField(1);
    for (const QString &table : tables) {
        parts << "== " + table;
        // (the newest logs' days are kept by code, without a rowid)
        const QString order = table == "newestlogs" ? "gcid" : "rowid";
        for (auto rs = db.select("select * from \"" + table + "\" order by " + order); !rs->eof(); rs->moveNext()) {
            QStringList row;
            for (int i = 1; i <= rs->fieldCount(); ++i)
                row << (rs->isNull(rs->columnName(i)) ? QStringLiteral("(null)") : rs->idxField(i));
            parts << row.join('|');
        }
    }
    return parts.join('\n');
}

struct LibraryObject : CoreLibraryTest {
    // A library in a folder of its own, outside the database folder.
    std::unique_ptr<Library> openElsewhere(const QString &name, const LibrarySettings &settings)
    {
        QDir(home()).mkpath("elsewhere");
        return Library::open(home() + "/elsewhere/" + name + ".rsd", settings).library;
    }
    // Imports the fixture into `library` through its own import job, run by
    // the event loop as the program runs it.
    void importInto(Library &library, const QString &fixture)
    {
        ThreadParseGPX *job = ThreadParseGPX::of(library);
        job->queue(ImportRequest{copyFixture("library/" + fixture), fixture, {}, {}});
        for (int turns = 0; turns < 10000 && job->isBusy(); ++turns)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();   // the run's end
        EXPECT_FALSE(job->isBusy());
    }
    static QStringList codesOf(SqlDatabase &db, const QString &where = "1")
    {
        QStringList out;
        for (auto rs = db.select("select gcid from waypoints where " + where + " order by gcid"); !rs->eof();
             rs->moveNext())
            out << rs->idxField(1);
        return out;
    }
};

TEST_F(LibraryObject, TwoLibrariesOpenAtOnceStayApart)
{
    import(copyFixture("library/notes.gpx"));
    Library *shown = &lib();
    LibrarySettings settings = testSettings();
    settings.name = "Other";
    std::unique_ptr<Library> other = openElsewhere("Other", settings);
    ASSERT_TRUE(other) << recorder.texts().join(" | ").toStdString();
    recorder.watch(other.get(), "other:");
    recorder.clear();
    const QString shownBefore = everyTable(shown->connection());
    const QString otherEmpty = everyTable(other->connection());

    // Into the other library through its own job: the shown one is unchanged,
    // and only the other one says that its lists and caches changed.
    importInto(*other, "caches.gpx");
    EXPECT_TRUE(recorder.notices.isEmpty()) << recorder.texts().join(" | ").toStdString();
    EXPECT_EQ(everyTable(shown->connection()), shownBefore);
    EXPECT_EQ(codesOf(other->connection()).size(), 5);
    EXPECT_EQ(ThreadParseGPX::of(*other)->lastSummary().added, 5);
    EXPECT_TRUE(recorder.events.contains("other:listsChanged"));
    EXPECT_TRUE(recorder.events.contains("other:cachesWritten:All"));
    EXPECT_TRUE(recorder.events.filter(QRegularExpression("^(?!other:)")).isEmpty())
        << recorder.events.join(" ").toStdString();
    EXPECT_EQ(codesOf(shown->connection(), "gcid='GC1A2B3'"), QStringList());

    // And the other way round: the shown library's own import leaves the other one alone.
    const QString otherBefore = everyTable(other->connection());
    EXPECT_NE(otherBefore, otherEmpty);
    recorder.clear();
    import(copyFixture("library/caches.gpx", "again.gpx"));
    EXPECT_EQ(everyTable(other->connection()), otherBefore);
    EXPECT_EQ(codesOf(shown->connection(), "gcid='GC1A2B3'"), QStringList{"GC1A2B3"});
    EXPECT_TRUE(recorder.events.contains("listsChanged"));
    EXPECT_TRUE(recorder.events.filter("other:").isEmpty()) << recorder.events.join(" ").toStdString();
}

// Work on a library the windows do not show (its undo, a copy into it) is
// done on that library alone, whichever library is shown meanwhile.
TEST_F(LibraryObject, UndoAndCopyOnAnotherLibraryLeaveTheShownOneAlone)
{
    import(copyFixture("library/caches.gpx", "mine.gpx"));
    Library *shown = &lib();
    const QStringList shownCodes = codesOf(shown->connection());
    ASSERT_FALSE(shownCodes.isEmpty());
    ASSERT_TRUE(CacheEdits::setUserNote(*shown, shownCodes.first(), "mine"));
    LibrarySettings settings = testSettings();
    settings.name = "Other";
    std::unique_ptr<Library> other = openElsewhere("Other", settings);
    ASSERT_TRUE(other);
    importInto(*other, "caches.gpx");
    ASSERT_EQ(codesOf(other->connection()).size(), 5);
    const QString shownBefore = everyTable(shown->connection());
    EditHistory *its = EditHistory::of(other.get()), *mine = EditHistory::of(shown);
    EXPECT_EQ(mine->undoName(), "Note");

    ASSERT_TRUE(its->undo()) << recorder.texts().join(" | ").toStdString();
    EXPECT_EQ(codesOf(other->connection()), QStringList());
    EXPECT_EQ(everyTable(shown->connection()), shownBefore);
    EXPECT_EQ(mine->undoName(), "Note");

    const LibraryCopy::Result copied = LibraryCopy::copyCaches(*shown, *other, shownCodes);
    ASSERT_TRUE(copied.ok) << copied.message.toStdString();
    EXPECT_EQ(codesOf(other->connection()), shownCodes);
    EXPECT_EQ(everyTable(shown->connection()), shownBefore);
    EXPECT_EQ(mine->undoName(), "Note");
}

// The exports, a send to a Garmin drive and a reading of field notes done on
// a library the windows do not show read and write that library alone.
TEST_F(LibraryObject, ExportsAndFieldNotesOfAnotherLibraryWorkOnItAlone)
{
    import(copyFixture("library/notes.gpx"));
    Library *shown = &lib();
    LibrarySettings settings = testSettings();
    settings.name = "Other";
    std::unique_ptr<Library> other = openElsewhere("Other", settings);
    ASSERT_TRUE(other);
    importInto(*other, "caches.gpx");
    ASSERT_EQ(codesOf(other->connection()).size(), 5);
    ASSERT_TRUE(codesOf(shown->connection(), "gcid='GC1A2B3'").isEmpty());
    const QString shownBefore = everyTable(shown->connection());
    const QString shownUndo = EditHistory::of(shown)->undoName();
    recorder.watch(other.get(), "other:");
    recorder.clear();
    const QDateTime now(QDate(2024, 6, 1), QTime(9, 30, 0));
    const GpxWriter::Options all{"All", 0, false, false, true};

    // The GPX file holds the other library's caches and their logs.
    const QString gpx = home() + "/other.gpx";
    const GpxExportJob::Result written = GpxExportJob::writeNow(*other, all, gpx);
    ASSERT_TRUE(written.ok) << written.reason.toStdString();
    EXPECT_EQ(written.caches, 5);
    QFile file(gpx);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("<name>GC1A2B3</name>"));
    EXPECT_EQ(bytes.count("<groundspeak:log "), other->connection().select("select count(*) from logs")->idxField(1).toInt());
    const GpxExportJob::Result ggz = GgzExportJob::writeNow(*other, all, home() + "/other.ggz", now);
    ASSERT_TRUE(ggz.ok) << ggz.reason.toStdString();
    EXPECT_EQ(ggz.caches, 5);

    // A send to a drive stamps the other library's caches.
    const QString root = home() + "/media/GARMIN";
    QDir().mkpath(root + "/Garmin");
    ASSERT_TRUE(QFile::copy(testDataPath("export/garmin-drive/Garmin/GarminDevice.xml"), root + "/Garmin/GarminDevice.xml"));
    const std::optional<GarminDrive::Device> device = GarminDrive::read(root);
    ASSERT_TRUE(device);
    const GarminDrive::SendResult sent = GarminDrive::send(*other, *device, all, "All", now);
    ASSERT_TRUE(sent.ok) << sent.reason.toStdString();
    EXPECT_EQ(codesOf(other->connection(), "exported='2024-06-01 09:30:00'").size(), 5);

    // Field notes mark its cache found, into its list and its own history.
    const QString notes = home() + "/geocache_visits.txt";
    QFile visits(notes);
    ASSERT_TRUE(visits.open(QIODevice::WriteOnly));
    visits.write("GC1A2B3,2024-05-01T09:15Z,Found it,\"At the bridge\"\n");
    visits.close();
    QString error;
    const std::optional<FieldNotes::Summary> read = FieldNotes::readFile(*other, notes, now, &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->found, 1);
    EXPECT_EQ(read->list, "Field Notes 2024-06-01");
    EXPECT_EQ(codesOf(other->connection(), "foundstatus='Found'"), QStringList{"GC1A2B3"});
    EXPECT_EQ(codesOf(other->connection(), "gcid in (select gcid from cacheinlists where cachekeyid=(select cachekeyid "
                                           "from cachelistkeys where cachelistname='Field Notes 2024-06-01'))"),
              QStringList{"GC1A2B3"});
    EXPECT_EQ(EditHistory::of(other.get())->undoName(), "Field Notes");
    EXPECT_EQ(EditHistory::of(shown)->undoName(), shownUndo);

    EXPECT_TRUE(recorder.notices.isEmpty()) << recorder.texts().join(" | ").toStdString();
    EXPECT_EQ(everyTable(shown->connection()), shownBefore);
    EXPECT_TRUE(recorder.events.contains("other:listsChanged"));
    EXPECT_TRUE(recorder.events.filter(QRegularExpression("^(?!other:)")).isEmpty())
        << recorder.events.join(" ").toStdString();
}

// An archive imported into a library the windows do not show, and the work
// of the list pane, the waypoint form and the map's drawn area handed that
// library: done on it alone (its rows, its history, its signals).
TEST_F(LibraryObject, ImportAndListWorkOnAnotherLibraryLeaveTheShownOneAlone)
{
    import(copyFixture("library/caches.gpx"));
    Library *shown = &lib();
    ASSERT_TRUE(CacheEdits::setUserNote(*shown, codesOf(shown->connection()).first(), "mine"));
    LibrarySettings settings = testSettings();
    settings.name = "Other";
    std::unique_ptr<Library> other = openElsewhere("Other", settings);
    ASSERT_TRUE(other);
    recorder.watch(other.get(), "other:");
    const QString shownBefore = everyTable(shown->connection());
    EditHistory *its = EditHistory::of(other.get()), *mine = EditHistory::of(shown);
    recorder.clear();

    LibraryManager::importFile(*other, copyFixture("library/pocketquery.zip"));
    ThreadParseGPX *job = ThreadParseGPX::of(*other);
    for (int turns = 0; turns < 10000 && job->isBusy(); ++turns)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_FALSE(job->isBusy());
    EXPECT_EQ(codesOf(other->connection()), (QStringList{"GC1PQ01", "GC1PQ02", "GC1PQ03"}));
    EXPECT_TRUE(recorder.events.contains("other:busy:Unpacking")) << recorder.events.join(" ").toStdString();

    LibraryManager::AddNewPlaylist(*other);
    EXPECT_TRUE(LibraryManager::addToList(*other, {"GC1PQ01", "GC1PQ02"}, "New Cachelist"));
    QString renamed = "Bob's trip";
    LibraryManager::EditPlayName(*other, "New Cachelist", renamed);
    EXPECT_TRUE(LibraryManager::nameTakenByAnother(*other, "bobs TRIP", "x"));
    EXPECT_FALSE(LibraryManager::nameTakenByAnother(*shown, "bobs TRIP", "x"));
    QString code;
    EXPECT_TRUE(UserWaypoints::add(*other, "GC1PQ01",
                                   UserWaypoints::waypoint(0, "", 47.38, 8.54, "by the mill"), &code));
    EXPECT_EQ(code.right(5), "1PQ01");
    const QString area = DrawnArea::createList(*other, "3:47,8 47,8.6 47.5,8.6");
    EXPECT_EQ(area, "New Smart Cachelist");
    EXPECT_FALSE(SmartListManager::GetXMLDesc(other->connection(), area).isEmpty());
    EXPECT_TRUE(LibraryManager::FindWayPoint(*other, "GC1PQ03").has_value());
    EXPECT_FALSE(LibraryManager::FindWayPoint(*shown, "GC1PQ03").has_value());
    EXPECT_TRUE(LibraryManager::removeCaches(*other, {"GC1PQ03"}, "All"));
    EXPECT_TRUE(LibraryManager::RemoveCoord(*other, "GC1PQ02", "Bobs trip"));

    const auto names = LibraryManager::listNames(*other);
    ASSERT_TRUE(names.has_value());
    QStringList listed;
    for (const LibraryManager::ListName &l : *names)
        listed << l.name + (l.smart ? "*" : "");
    EXPECT_TRUE(listed.contains("Bobs trip")) << listed.join(",").toStdString();
    EXPECT_TRUE(listed.contains("New Smart Cachelist*")) << listed.join(",").toStdString();
    EXPECT_EQ(codesOf(other->connection(), "gcid in (select gcid from cacheinlists natural join cachelistkeys "
                                           "where cachelistname='Bobs trip')"),
              QStringList{"GC1PQ01"});
    EXPECT_EQ(its->undoName(), "Delete Cache");
    EXPECT_TRUE(LibraryManager::RemovePlaylist(*other, "Bobs trip"));
    EXPECT_EQ(its->undoName(), "Delete List");

    EXPECT_TRUE(recorder.notices.isEmpty()) << recorder.texts().join(" | ").toStdString();
    EXPECT_EQ(everyTable(shown->connection()), shownBefore);
    EXPECT_EQ(mine->undoName(), "Note");
    EXPECT_TRUE(recorder.events.contains("other:listsChanged"));
    EXPECT_TRUE(recorder.events.filter(QRegularExpression("^(?!other:)")).isEmpty())
        << recorder.events.join(" ").toStdString();
}

TEST_F(LibraryObject, ALibraryOutsideTheDatabaseFolderOpensByItsPath)
{
    LibrarySettings settings = testSettings();
    settings.name = "Travel";
    std::unique_ptr<Library> travel = openElsewhere("Travel", settings);
    ASSERT_TRUE(travel) << recorder.texts().join(" | ").toStdString();
    EXPECT_EQ(travel->path(), home() + "/elsewhere/Travel.rsd");
    EXPECT_TRUE(QFile::exists(home() + "/elsewhere/Travel.rsd"));
    EXPECT_FALSE(QFile::exists(libraryFolder() + "/Travel.rsd"));
    EXPECT_EQ(codesOf(travel->connection()), QStringList());
    EXPECT_TRUE(recorder.notices.isEmpty());

    // Handed to them, the module functions work on it.
    EXPECT_EQ(travel->connection().databaseFile(), home() + "/elsewhere/Travel.rsd");
    EXPECT_TRUE(LibraryManager::createPlaylist(*travel, "Trip"));
    EXPECT_EQ(travel->connection().select("select group_concat(cachelistname) from cachelistkeys")->idxField(1), "Trip");
    EXPECT_EQ(lists(), QStringList());
}

TEST_F(LibraryObject, TheOwnerNameOfItsSettingsMarksTheOwnersCaches)
{
    LibrarySettings settings = testSettings();
    settings.name = "Bobs";
    settings.owner = "Bob Example";
    std::unique_ptr<Library> bobs = openElsewhere("Bobs", settings);
    ASSERT_TRUE(bobs);
    importInto(*bobs, "caches.gpx");
    EXPECT_EQ(codesOf(bobs->connection(), "foundstatus='Owner'"), QStringList{"GC1A2B3"});

    // The shown library's own owner ("Trovella Tester"), and a changed one.
    import(copyFixture("library/caches.gpx"));
    EXPECT_EQ(codesOf(lib().connection(), "foundstatus='Owner'"), QStringList{"GC77AA"});
    settings.owner = "Dave";
    bobs->setSettings(settings);
    importInto(*bobs, "notes.gpx");   // other caches: Dave owns none of them
    settings.name = "Daves";
    std::unique_ptr<Library> daves = openElsewhere("Daves", settings);
    ASSERT_TRUE(daves);
    importInto(*daves, "caches.gpx");
    EXPECT_EQ(codesOf(daves->connection(), "foundstatus='Owner'").size(), 1);
    EXPECT_EQ(codesOf(daves->connection(), "foundstatus='Owner'"), codesOf(daves->connection(), "placer='Dave'"));
}

TEST_F(LibraryObject, CoordinatesShowInTheFormatOfTheLibrarysSettings)
{
    LibrarySettings settings = lib().settings();
    settings.coordFormat = 1;
    lib().setSettings(settings);
    EXPECT_EQ(tvDatabase::convertStrFormat(lib(), "47.5", "latitude"), QString::fromUtf8("N 47º 30' .000\""));
    settings.coordFormat = 0;
    lib().setSettings(settings);
    EXPECT_EQ(tvDatabase::convertStrFormat(lib(), "47.5", "latitude"), "47.5");
}


// The reads of the cache list, the details and an export, handed a library
// the windows do not show, read that library alone and leave the shown one as it is.
TEST_F(LibraryObject, ReadsHandedAnotherLibraryReadThatLibrary)
{
    import(copyFixture("library/notes.gpx"));
    Library *shown = &lib();
    LibrarySettings settings = testSettings();
    settings.name = "Other";
    settings.coordFormat = 1;
    std::unique_ptr<Library> other = openElsewhere("Other", settings);
    ASSERT_TRUE(other);
    importInto(*other, "caches.gpx");
    const QStringList otherCodes = codesOf(other->connection());
    ASSERT_EQ(otherCodes.size(), 5);
    ASSERT_EQ(codesOf(shown->connection(), "gcid='GC1A2B3'"), QStringList());
    recorder.clear();
    const QString shownBefore = everyTable(shown->connection());

    QString statement, reason;
    std::unique_ptr<CacheQueries::CacheRows> rows = CacheQueries::exportRows(*other, "All", statement, reason);
    ASSERT_TRUE(rows) << reason.toStdString();
    QStringList exported;
    for (; !rows->atEnd(); rows->next())
        exported << rows->current().code;
    exported.sort();
    EXPECT_EQ(exported, otherCodes);
    bool built = false;
    rows = CacheQueries::listRows(*other, "All", "GC1A2B3", built);
    ASSERT_TRUE(built && rows);
    EXPECT_EQ(rows->count(), 1);
    EXPECT_EQ(CacheQueries::listSize(*other, "All"), 5);

    auto stored = other->connection().select("select name,url from waypoints where gcid='GC1A2B3'");
    ASSERT_FALSE(stored->eof());
    const QString name = stored->idxField(1);
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(CacheQueries::nameOf(*other, "GC1A2B3"), name.trimmed());   // a kept statement of that library
    EXPECT_EQ(CacheQueries::nameOf(*shown, "GC1A2B3"), "");
    EXPECT_EQ(tvDatabase::getField(*other, "GC1A2B3", "name"), name);
    EXPECT_EQ(tvDatabase::listingUrl(*other, "GC1A2B3"), stored->idxField(2));
    ASSERT_TRUE(CacheQueries::details(*other, "GC1A2B3"));
    EXPECT_EQ(CacheQueries::details(*other, "GC1A2B3")->name, name);
    EXPECT_EQ(CacheQueries::exportLogs(*other, "GC1A2B3").value_or(std::vector<Log>()).size(), 2u);
    EXPECT_EQ(CacheQueries::exportLogs(*shown, "GC1A2B3").value_or(std::vector<Log>{Log()}).size(), 0u);
    // Its coordinates in its own format, the shown library's in the shown one's.
    EXPECT_EQ(tvDatabase::convertStrFormat(*other, "47.5", "latitude"), QString::fromUtf8("N 47º 30' .000\""));
    EXPECT_EQ(tvDatabase::convertStrFormat(*shown, "47.5", "latitude"),
              tvDatabase::convertStrFormat("47.5", "latitude", shown->settings().coordFormat));

    EXPECT_TRUE(recorder.notices.isEmpty()) << recorder.texts().join(" | ").toStdString();
    EXPECT_EQ(everyTable(shown->connection()), shownBefore);
}

} // namespace

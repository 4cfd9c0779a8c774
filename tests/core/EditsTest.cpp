// The one edit path: every change the user makes, applied, taken back and
// done again, with the library compared row for row; an undo refused when
// something else changed the rows since; the undo of an import.
#include <QRegularExpression>
#include "TestLibrary.h"
#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <memory>

#include "CoreTest.h"
#include "LibraryRows.h"
#include "ManyCaches.h"
#include "core/edits/CacheEdits.h"
#include "core/database/CacheQueries.h"
#include "core/database/NewestLogs.h"
#include "core/database/SpatialIndex.h"
#include "core/Library.h"
#include "core/database/tvDatabase.h"
#include "core/edits/EditHistory.h"
#include "core/edits/StoredRows.h"
#include "core/edits/UserWaypoints.h"
#include "core/export/FieldNotes.h"
#include "core/library/LibraryManager.h"
#include "core/platform/SqlDatabase.h"

namespace {

// Every table of the library (the index of positions by its rows, not its
// inner pages), each sorted by rowid, every value with its storage class.
QString dumpLibrary()
{
    sqlite3 *h = lib().connection().handle();
    QStringList tables;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h,
                       "select name from sqlite_master where type='table' and name not like 'sqlite_%' and name not "
                       "like '%\\_node' escape '\\' and name not like '%\\_rowid' escape '\\' and name not like "
                       "'%\\_parent' escape '\\' order by name",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    QString out;
    for (const QString &t : tables) {
        out += "== " + t + "\n";
        // The newest logs' days are kept by code, without a rowid.
        const QByteArray sql = t == "newestlogs" ? "select null,* from newestlogs order by gcid"
                                                 : "select rowid,* from \"" + t.toUtf8() + "\" order by rowid";
        EXPECT_EQ(sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr), SQLITE_OK) << sql.constData();
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const int type = sqlite3_column_type(st, i);
                const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
                cells << (type == SQLITE_NULL ? QStringLiteral("null") : QString::number(type) + ":" + text);
            }
            out += cells.join('|') + "\n";
        }
        sqlite3_finalize(st);
    }
    return out;
}

struct EditsTest : CoreLibraryTest {
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        EditHistory::of(&lib())->clear();
        fill();
        recorder.clear();
    }
    // The library every test begins with.
    static void fill()
    {
        const char *const rows[] = {
            "insert into waypoints (waypointid, gcid, name, type, latitude, longitude, foundstatus, symbol, owner, "
            "usernote) values (1, 'GC1', 'Mystery', 'Unknown Cache', 45.5, 9.25, 'Not Found', 'Geocache', 'ann', "
            "'bring a pen')",
            "insert into waypoints (waypointid, gcid, name, type, latitude, longitude, foundstatus, symbol, owner) "
            "values (2, 'GC2', 'Plain', 'Traditional Cache', 46, 10, 'Not Found', 'Geocache Found', 'me')",
            "insert into waypoints (waypointid, gcid, name, type, latitude, longitude, oldlatitude, oldlongitude, "
            "corrected, foundstatus, symbol) values (3, 'GC3', 'Solved', 'Unknown Cache', 47.1, 11.2, 47, 11, 1, "
            "'Found', 'Geocache Found')",
            "insert into logs (logid, gcid, foundType, FoundBy, FoundDate, FoundNote) values "
            "(10, 'GC1', 'Found it', 'bob', '2024-01-02', 'TFTC'), (11, 'GC2', 'Didn''t find it', 'eve', "
            "'2024-02-03', 'no luck'), (12, 'GC2', 'Found it', 'sam', '2024-03-04', 'there')",
            "insert into childwaypoints (code, parent, name, type, latitude, longitude, usermade) values "
            "('PK1', 'GC1', 'Parking', 'Parking Area', 45.51, 9.26, 0), ('S12', 'GC2', 'Stage', 'Stage', 46.01, "
            "10.01, 1)",
            "insert into cacheListKeys (cachekeyid, cachelistname, smart, liveupdate) values (1, 'Weekend', 0, 0), "
            "(2, 'Holiday', 0, 0)",
            "insert into cacheInLists (gcid, cachekeyid) values ('GC1', 1), ('GC2', 1), ('GC2', 2), ('GC3', 2)",
            "insert into cacheattributes (gcid, attrid, inc) values ('GC1', 1, 1), ('GC1', 24, 0), ('GC3', 6, 1)",
            "insert into travelbugs (gcid, tbid, ref, name) values ('GC2', '9001', 'TB1A2B3', 'Rusty Robot')",
        };
        for (const char *sql : rows) {
            lib().connection().execute(sql);
            ASSERT_FALSE(lib().connection().error()) << sql << lib().connection().errorMessage().toStdString();
        }
        ASSERT_TRUE(lib().connection().commit());
    }
    void TearDown() override { EditHistory::of(&lib())->clear(); }
};

// The bytes of rows an undo holds in memory, while it lives.
struct HeldInMemory {
    explicit HeldInMemory(std::size_t bytes) : was(Edits::setHeldInMemory(bytes)) {}
    ~HeldInMemory() { Edits::setHeldInMemory(was); }
    std::size_t was;
};

// The two roads of an edit's undo: its rows in memory (as small edits keep
// them), and every row on disk (as a large one does).
struct Road {
    const char *name;
    std::size_t held;
};
const Road kRoads[] = {{"rows in memory", std::size_t(1) << 40}, {"rows on disk", 0}};

struct EditCase {
    const char *undoName;
    std::function<bool()> edit;
    const char *check;     // a query on the edited library
    const char *expected;  // what it gives
    const char *written = nullptr;   // the caches it says it wrote, sorted (nullptr: not checked here)
};

FieldNotes::Note note(const QString &code, const QString &type, const QString &text)
{
    return {code, QDateTime(QDate(2024, 5, 6), QTime(10, 30), Qt::UTC), type, text};
}

TEST_F(EditsTest, EveryEditIsTakenBackRowForRowAndDoneAgain)
{
    const std::vector<EditCase> cases = {
        {"Edit Cache",
         [] {
             const auto rows = CacheQueries::cacheRows(lib(), "GC1");
             return rows && !rows->empty()
                    && CacheEdits::saveCache(lib(), rows->front(), {{"name", "Riddle"}, {"difficulty", 3}, {"hint", QVariant()}});
         },
         "select name || '/' || difficulty from waypoints where gcid='GC1'", "Riddle/3", "GC1"},
        {"Correction", [] { return CacheEdits::setCorrectedCoordinates(lib(), "GC2", 46.5, 10.5); },
         "select latitude || '/' || oldlatitude || '/' || corrected from waypoints where gcid='GC2'", "46.5/46/1"},
        {"Correction", [] { return CacheEdits::resetToPosted(lib(), "GC3"); },
         "select latitude || '/' || corrected || '/' || ifnull(oldlatitude, '-') from waypoints where gcid='GC3'",
         "47/0/-"},
        {"Note", [] { return CacheEdits::setUserNote(lib(), "GC1", QString()); },
         "select ifnull(usernote, 'none') from waypoints where gcid='GC1'", "none"},
        {"Found", [] { return CacheEdits::markFound(lib(), {"GC1", "GC2"}); },
         "select group_concat(foundstatus || '/' || symbol) from waypoints where gcid in ('GC1','GC2')",
         "Found/Geocache Found,Found/Geocache Found", "GC1,GC2"},
        {"Delete 2 Caches", [] { return LibraryManager::removeCaches(lib(), {"GC1", "GC2"}, "All"); },
         "select (select count(*) from waypoints) || (select count(*) from logs) || (select count(*) from "
         "cacheinlists) || (select count(*) from childwaypoints) || (select count(*) from spatial_caches) || "
         "(select count(*) from cacheattributes) || (select count(*) from travelbugs)",
         "1010110", "GC1,GC2"},
        {"Delete Cache", [] { return LibraryManager::removeCaches(lib(), {"GC3"}, "all"); },
         "select count(*) from waypoints where gcid='GC3'", "0"},
        {"Remove from List", [] { return LibraryManager::removeCaches(lib(), {"GC1", "GC2"}, "Weekend"); },
         "select count(*) || '/' || (select count(*) from waypoints) from cacheinlists where cachekeyid=1", "0/3"},
        {"Add to List", [] { return LibraryManager::addToList(lib(), {"GC1", "GC2", "GC3"}, "Holiday"); },
         "select group_concat(gcid) from (select gcid from cacheinlists where cachekeyid=2 order by gcid)",
         "GC1,GC2,GC3", "GC1"},
        {"New List", [] { LibraryManager::AddNewPlaylist(lib()); return true; },
         "select group_concat(cachelistname) from cachelistkeys", "Weekend,Holiday,New Cachelist", ""},
        {"Rename List",
         [] {
             QString name = "Trip";
             LibraryManager::EditPlayName(lib(), "Weekend", name);
             return true;
         },
         "select group_concat(cachelistname) from cachelistkeys", "Trip,Holiday"},
        {"Delete List", [] { return LibraryManager::RemovePlaylist(lib(), "Holiday"); },
         "select count(*) || '/' || (select count(*) from cacheinlists) from cachelistkeys", "1/2"},
        {"Add Waypoint",
         [] {
             return CacheEdits::addUserWaypoint(lib(), "GC3", {"FN3", "Final", "Final Location", "Final Location", "under", 47.2, 11.3});
         },
         "select name || '/' || usermade || '/' || (select count(*) from spatial_childwaypoints) from childwaypoints "
         "where code='FN3'",
         "Final/1/3"},
        {"Edit Waypoint",
         [] {
             return UserWaypoints::edit(lib(), "GC1", CacheQueries::childWaypoints(lib(), "GC1")->at(0).rowid,
                                        UserWaypoints::waypoint(0, "Lot", 45.52, 9.27, "free"));
         },
         "select code || '/' || name || '/' || usermade || '/' || latitude || '/' || comment from childwaypoints "
         "where parent='GC1'",
         "PK1/Lot/1/45.52/free"},
        {"Delete Waypoint",
         [] { return UserWaypoints::remove(lib(), "GC2", CacheQueries::childWaypoints(lib(), "GC2")->at(0).rowid); },
         "select count(*) || '/' || (select count(*) from spatial_childwaypoints) from childwaypoints", "1/1"},
        {"Field Notes",
         [] {
             FieldNotes::apply(lib(), {note("GC1", "Found it", "in the tree"), note("GC2", "Didn't find it", "muggles")},
                               QDateTime(QDate(2024, 5, 7), QTime(9, 0), Qt::UTC));
             return true;
         },
         "select foundstatus || '/' || (select count(*) from cacheinlists where cachekeyid=(select cachekeyid from "
         "cachelistkeys where cachelistname='Field Notes 2024-05-07')) from waypoints where gcid='GC1'",
         "Found/2", "GC1,GC2"},
        {"Owner Status", [] { return CacheEdits::resetOwnerStatus(lib(), "ann"); },
         "select group_concat(foundstatus) from waypoints order by waypointid", "Owner,Not Found,Found"},
        {"Found Symbols",
         [] {
             CacheEdits::resetFoundSymbols(lib());
             return true;
         },
         "select foundstatus from waypoints where gcid='GC2'", "Found"},
    };
    for (const Road &road : kRoads)
    for (const EditCase &c : cases) {
        SCOPED_TRACE(std::string(c.undoName) + ", " + road.name);
        const HeldInMemory bound(road.held);
        const int filesBefore = Edits::StoredRows::open();
        EditHistory::of(&lib())->clear();
        const QString fixture = dumpLibrary();
        EditHistory &history = *EditHistory::of(&lib());
        // Each step says which caches it wrote, the same ones forth, back and forth again.
        QStringList written;
        const auto said = [&written] {
            written.sort();
            const QString out = written.join(',');
            written.clear();
            return out;
        };
        const QMetaObject::Connection saying = QObject::connect(
            &lib(), &Library::cachesWritten, &recorder, [&written](const Library::Written &w) {
                for (const QString &code : w.codes)
                    if (!written.contains(code))
                        written << code;
            });
        ASSERT_TRUE(c.edit());
        const QString forth = said();
        if (c.written) {
            EXPECT_EQ(forth, c.written);
        }
        EXPECT_EQ(value(c.check), c.expected);
        EXPECT_FALSE(lib().connection().inTransaction()) << "committed";
        const QString edited = dumpLibrary();
        ASSERT_NE(edited, fixture);
        ASSERT_TRUE(history.canUndo());
        EXPECT_EQ(history.undoName(), c.undoName);
        EXPECT_FALSE(history.canRedo());

        // Its undo's rows are in a file of their own on that road only.
        EXPECT_EQ(Edits::StoredRows::open() - filesBefore, road.held ? 0 : 1);
        ASSERT_TRUE(history.undo());
        EXPECT_EQ(said(), forth);
        EXPECT_EQ(dumpLibrary(), fixture);
        EXPECT_FALSE(history.canUndo());
        ASSERT_TRUE(history.canRedo());
        EXPECT_EQ(history.redoName(), c.undoName);

        ASSERT_TRUE(history.redo());
        EXPECT_EQ(said(), forth);
        EXPECT_EQ(dumpLibrary(), edited);
        EXPECT_EQ(value(c.check), c.expected);
        EXPECT_TRUE(history.canUndo());
        EXPECT_FALSE(history.canRedo());

        QObject::disconnect(saying);
        // Back to the fixture for the next case.
        while (history.canUndo())
            ASSERT_TRUE(history.undo());
        EXPECT_EQ(recorder.texts(), QStringList());
        ASSERT_EQ(dumpLibrary(), fixture);
        history.clear();
        EXPECT_EQ(Edits::StoredRows::open(), filesBefore) << "the history's files go with it";
    }
}

TEST_F(EditsTest, TheCacheEditorsSaveIsOneStepAndUndoesInReverseOrder)
{
    const QString fixture = dumpLibrary();
    EditHistory &history = *EditHistory::of(&lib());
    ASSERT_TRUE(CacheEdits::setUserNote(lib(), "GC2", "first"));
    const QString afterNote = dumpLibrary();
    {
        EditHistory::Group save(*EditHistory::of(&lib()), "Edit Cache");
        ASSERT_TRUE(CacheEdits::setUserNote(lib(), "GC2", "second"));
        ASSERT_TRUE(CacheEdits::setCorrectedCoordinates(lib(), "GC2", 46.25, 10.25));
        ASSERT_TRUE(CacheEdits::setCorrectedCoordinates(lib(), "GC2", 46.75, 10.75));
    }
    const QString saved = dumpLibrary();
    EXPECT_EQ(history.undoName(), "Edit Cache");
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(dumpLibrary(), afterNote);
    EXPECT_EQ(history.undoName(), "Note");
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(dumpLibrary(), saved);
    ASSERT_TRUE(history.undo());
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(dumpLibrary(), fixture);
    EXPECT_FALSE(history.canUndo());
    EXPECT_EQ(history.redoName(), "Note");
    // A new edit ends what could be done again.
    ASSERT_TRUE(LibraryManager::addToList(lib(), {"GC1"}, "Holiday"));
    EXPECT_FALSE(history.canRedo());
}

TEST_F(EditsTest, AnUndoIsRefusedWhenItsRowsWereChangedSinceAndTheHistoryStaysSound)
{
    EditHistory &history = *EditHistory::of(&lib());
    ASSERT_TRUE(CacheEdits::setUserNote(lib(), "GC1", "older"));
    ASSERT_TRUE(CacheEdits::setUserNote(lib(), "GC2", "mine"));
    ASSERT_TRUE(LibraryManager::removeCaches(lib(), {"GC3"}, "All"));

    // Another program changes a cache the note edit touched, and one no edit touched.
    SqlDatabase other;
    other.setDatabaseFile(lib().connection().databaseFile());
    ASSERT_TRUE(other.connect());
    other.execute("update waypoints set name='Renamed elsewhere' where gcid='GC2'");
    other.execute("update waypoints set name='Also elsewhere' where gcid='GC1'");
    ASSERT_TRUE(other.commit());

    // The delete touched neither: it is undone.
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(value("select name from waypoints where gcid='GC3'"), "Solved");
    EXPECT_TRUE(recorder.texts().isEmpty());
    // The note of GC2 would wipe out the other program's change: refused, nothing done.
    const QString now = dumpLibrary();
    EXPECT_EQ(history.undoName(), "Note");
    EXPECT_FALSE(history.undo());
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_EQ(recorder.texts().first(), "\"Note\" cannot be undone: the caches it changed were changed since.");
    EXPECT_EQ(dumpLibrary(), now);
    EXPECT_EQ(value("select name || '/' || usernote from waypoints where gcid='GC2'"), "Renamed elsewhere/mine");
    // What lies behind it is not offered any more; the redo of the delete still is.
    EXPECT_FALSE(history.canUndo());
    ASSERT_TRUE(history.canRedo());
    EXPECT_EQ(history.redoName(), "Delete Cache");
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(count("select count(*) from waypoints where gcid='GC3'"), 0);

    // The same edit made through this connection outside the history is a change too.
    ASSERT_TRUE(history.undo());
    lib().connection().execute("update waypoints set name='edited' where gcid='GC3'");
    ASSERT_TRUE(lib().connection().commit());
    ASSERT_TRUE(history.redo() == false);
    EXPECT_EQ(recorder.texts().last(), "\"Delete Cache\" cannot be done again: the caches it changed were changed since.");
}

// What an undo would put back came back meanwhile under the same key, as a new
// row another program wrote: a cache under its code (or its number), a log of
// the cache, a companion under its code, a membership, a list's name, an
// attribute or a trackable of the cache. The undo is refused with its message
// and the library keeps one of each, the other program's.
TEST_F(EditsTest, AnUndoIsRefusedWhenWhatItPutsBackCameBackUnderTheSameKey)
{
    const struct {
        const char *what, *undoName;
        std::function<bool()> edit;
        const char *elsewhere;
        const char *count;   // the rows of that key: 1 after the refusal
    } cases[] = {
        {"a cache under its code", "Delete Cache", [] { return LibraryManager::removeCaches(lib(), {"GC1"}, "All"); },
         "insert into waypoints (waypointid, gcid, name) values (50, 'GC1', 'Back again')",
         "select count(*) from waypoints where gcid='GC1'"},
        {"a cache under its number", "Delete Cache", [] { return LibraryManager::removeCaches(lib(), {"GC1"}, "All"); },
         "insert into waypoints (waypointid, gcid, name) values (1, 'GC77', 'Other')",
         "select count(*) from waypoints where waypointid=1"},
        {"a log of the cache", "Delete Cache", [] { return LibraryManager::removeCaches(lib(), {"GC1"}, "All"); },
         "insert into logs (logid, gcid, FoundBy) values (10, 'GC1', 'bob')", "select count(*) from logs where logid=10"},
        {"a companion under its code", "Delete Cache", [] { return LibraryManager::removeCaches(lib(), {"GC2"}, "All"); },
         "insert into childwaypoints (code, parent, name, usermade) values ('S12', 'GC2', 'Stage', 1)",
         "select count(*) from childwaypoints where code='S12' and parent='GC2'"},
        {"a membership", "Remove from List", [] { return LibraryManager::removeCaches(lib(), {"GC2"}, "Weekend"); },
         "insert into cacheInLists (gcid, cachekeyid) values ('GC2', 1)",
         "select count(*) from cacheinlists where gcid='GC2' and cachekeyid=1"},
        {"a list's name", "Delete List", [] { return LibraryManager::RemovePlaylist(lib(), "Holiday"); },
         "insert into cacheListKeys (cachelistname, smart, liveupdate) values ('Holiday', 0, 0)",
         "select count(*) from cachelistkeys where cachelistname='Holiday'"},
        {"an attribute of the cache", "Delete Cache", [] { return LibraryManager::removeCaches(lib(), {"GC1"}, "All"); },
         "insert into cacheattributes (gcid, attrid, inc) values ('GC1', 24, 1)",
         "select count(*) from cacheattributes where gcid='GC1' and attrid=24"},
        {"a trackable of the cache", "Delete Cache", [] { return LibraryManager::removeCaches(lib(), {"GC2"}, "All"); },
         "insert into travelbugs (gcid, tbid, ref, name) values ('GC2', '9001', 'TB1A2B3', 'Rusty Robot')",
         "select count(*) from travelbugs where gcid='GC2' and ref='TB1A2B3'"},
    };
    const QString start = dumpLibrary();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EditHistory &history = *EditHistory::of(&lib());
        ASSERT_TRUE(c.edit());
        ASSERT_EQ(history.undoName(), c.undoName);
        SqlDatabase other;
        other.setDatabaseFile(lib().connection().databaseFile());
        ASSERT_TRUE(other.connect());
        other.execute(c.elsewhere);
        ASSERT_FALSE(other.error()) << other.errorMessage().toStdString();
        ASSERT_TRUE(other.commit());
        other.close();

        const QString before = dumpLibrary();
        recorder.clear();
        EXPECT_FALSE(history.undo());
        EXPECT_EQ(recorder.texts(),
                  QStringList{QStringLiteral("\"%1\" cannot be undone: the caches it changed were changed since.")
                                  .arg(QLatin1String(c.undoName))});
        EXPECT_EQ(count(c.count), 1);
        EXPECT_EQ(dumpLibrary().toStdString(), before.toStdString()) << "nothing done";
        EXPECT_FALSE(history.canUndo());

        // The next case starts from the same library.
        history.clear();
        for (const char *table : {"waypoints", "logs", "childwaypoints", "cachelistkeys", "cacheinlists",
                                  "cacheattributes", "travelbugs"})
            lib().connection().execute(QStringLiteral("delete from ") + QLatin1String(table));
        ASSERT_TRUE(lib().connection().commit());
        fill();
        // The lists and own waypoints made again have random ids of their own.
        const QRegularExpression id(QStringLiteral("3:[0-9a-f]{32}\\b"));
        ASSERT_EQ(dumpLibrary().replace(id, "<id>").toStdString(), QString(start).replace(id, "<id>").toStdString());
    }
}

// Rows that shared a key already when the edit was made (a code stored twice)
// do not refuse its undo; one added since does.
TEST_F(EditsTest, RowsThatSharedAKeyBeforeTheEditLeaveItsUndoAlone)
{
    lib().connection().execute("insert into waypoints (waypointid, gcid, name) values (9, 'GC1', 'Twin')");
    ASSERT_TRUE(lib().connection().commit());
    EditHistory &history = *EditHistory::of(&lib());
    const auto rows = CacheQueries::cacheRows(lib(), "GC1");
    ASSERT_TRUE(rows && rows->size() == 2);
    const QString start = dumpLibrary();
    ASSERT_TRUE(CacheEdits::saveCache(lib(), rows->front(), {{"name", "Riddle"}}));
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(dumpLibrary().toStdString(), start.toStdString());
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('|').toStdString();

    ASSERT_TRUE(history.redo());
    lib().connection().execute("insert into waypoints (waypointid, gcid, name) values (10, 'GC1', 'Third')");
    ASSERT_TRUE(lib().connection().commit());
    EXPECT_FALSE(history.undo());
    EXPECT_EQ(recorder.texts(), QStringList{"\"Edit Cache\" cannot be undone: the caches it changed were changed since."});
}

TEST_F(EditsTest, CachesPutBackWhileAnImportHoldsTheIndexBackAreIndexed)
{
    ASSERT_TRUE(LibraryManager::removeCaches(lib(), {"GC1", "GC2"}, "All"));
    ASSERT_EQ(count("select count(*) from spatial_caches"), 1);
    // An import sets the index's triggers of new rows aside until its end.
    SpatialIndex::NewPlaces importing;
    ASSERT_TRUE(importing.setAside(lib().connection()));
    ASSERT_TRUE(lib().connection().commit());
    ASSERT_TRUE(EditHistory::of(&lib())->undo());
    EXPECT_EQ(column("select code from spatial_caches order by id"), QStringList({"GC1", "GC2", "GC3"}));
    ASSERT_TRUE(importing.putBack(lib().connection()));
    ASSERT_TRUE(lib().connection().commit());
}

// The same for the newest logs' days, whose triggers an import sets aside too.
TEST_F(EditsTest, LogsPutBackWhileAnImportHoldsTheirDaysBackHaveTheirDays)
{
    const QString days = "select gcid || ' ' || logday || ' ' || ifnull(findday, '-') from newestlogs order by gcid";
    const QStringList before = column(days);
    ASSERT_EQ(before, QStringList({"GC1 2024-01-02 2024-01-02", "GC2 2024-03-04 2024-03-04"}));
    ASSERT_TRUE(LibraryManager::removeCaches(lib(), {"GC1", "GC2"}, "All"));
    ASSERT_TRUE(column(days).isEmpty());
    NewestLogs::Aside importing;
    ASSERT_TRUE(importing.setAside(lib().connection()));
    ASSERT_TRUE(lib().connection().commit());
    ASSERT_TRUE(EditHistory::of(&lib())->undo());
    EXPECT_EQ(column(days), before);
    // And taken out again by the redo.
    ASSERT_TRUE(EditHistory::of(&lib())->redo());
    EXPECT_TRUE(column(days).isEmpty());
    ASSERT_TRUE(importing.putBack(lib().connection()));
    ASSERT_TRUE(lib().connection().commit());
    ASSERT_TRUE(NewestLogs::exists(lib().connection()));
}

TEST_F(EditsTest, EachOpenLibraryKeepsItsOwnHistory)
{
    ASSERT_TRUE(CacheEdits::setUserNote(lib(), "GC1", "x"));
    QDir(home()).mkpath("elsewhere");
    std::unique_ptr<Library> other = Library::open(home() + "/elsewhere/Other.rsd", testSettings()).library;
    ASSERT_TRUE(other);
    ASSERT_TRUE(LibraryManager::createPlaylist(*other, "Trip"));
    EditHistory *mine = EditHistory::of(&lib()), *its = EditHistory::of(other.get());
    EXPECT_EQ(mine->undoName(), "Note");
    EXPECT_EQ(its->undoName(), "New List");
    // Undone from the windows' library, the other one's edit is taken back in its own file.
    const auto trips = [&other] {
        return other->connection().select("select count(*) from cachelistkeys where cachelistname='Trip'")->idxField(1).toInt();
    };
    ASSERT_EQ(trips(), 1);
    ASSERT_TRUE(its->undo());
    EXPECT_EQ(trips(), 0);
    EXPECT_EQ(value("select usernote from waypoints where gcid='GC1'"), "x");
    EXPECT_EQ(mine->undoName(), "Note");
    EXPECT_EQ(its->redoName(), "New List");
}

TEST_F(EditsTest, AnotherLibraryBeginsAnEmptyHistory)
{
    ASSERT_TRUE(CacheEdits::setUserNote(lib(), "GC1", "x"));
    ASSERT_TRUE(EditHistory::of(&lib())->canUndo());
    ASSERT_TRUE(TestLibrary::open());   // the same file, opened anew
    EXPECT_FALSE(EditHistory::of(&lib())->canUndo());
    EXPECT_FALSE(EditHistory::of(&lib())->undo());
    EXPECT_EQ(value("select usernote from waypoints where gcid='GC1'"), "x");
}

TEST_F(EditsTest, UndoImportGivesTheLibraryBeforeTheImportAndIsNotDoneAgain)
{
    const QString file = copyFixture("library/caches.gpx");
    const QString fixture = dumpLibrary();
    EditHistory &history = *EditHistory::of(&lib());

    // An edit after the import is undone first; then the import.
    import(file);
    ASSERT_EQ(history.undoName(), "Import");
    const QString imported = dumpLibrary();
    ASSERT_NE(imported, fixture);
    const QString someCode = value("select gcid from waypoints where waypointid>3 limit 1");
    ASSERT_TRUE(CacheEdits::setUserNote(lib(), someCode, "after the import"));
    EXPECT_EQ(history.undoName(), "Note");
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(dumpLibrary(), imported);
    EXPECT_EQ(history.undoName(), "Import");
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(dumpLibrary(), fixture);
    EXPECT_FALSE(lib().connection().inTransaction()) << "committed";
    EXPECT_FALSE(history.canRedo()) << "an import is not done again";
    EXPECT_FALSE(history.canUndo());

    // A change of what the import brought, made outside the history, keeps the import.
    import(file);
    lib().connection().execute("update waypoints set name='changed' where gcid='" + someCode + "'");
    ASSERT_TRUE(lib().connection().commit());
    recorder.clear();
    EXPECT_FALSE(history.undo());
    EXPECT_EQ(recorder.texts(), QStringList{"\"Import\" cannot be undone: the caches it changed were changed since."});
    EXPECT_EQ(value("select name from waypoints where gcid='" + someCode + "'"), "changed");
}

// The undo's record of what a large import left is read on a connection of
// its own after the import's end: a change committed at once after the import
// still refuses the undo, and the library closes to one file at any moment.
TEST_F(EditsTest, ALargeImportsRecordSeesTheLibraryAsTheImportLeftIt)
{
    const QString file = writeFile("many.gpx", manyCaches(3000, "GCM", 2000));
    EditHistory &history = *EditHistory::of(&lib());

    import(file);
    lib().connection().execute("update waypoints set name='changed' where gcid='GCM2999'");
    ASSERT_TRUE(lib().connection().commit());
    EXPECT_FALSE(history.undo());
    EXPECT_EQ(recorder.texts(), QStringList{"\"Import\" cannot be undone: the caches it changed were changed since."});
    EXPECT_EQ(value("select count(*) from waypoints where gcid like 'GCM%'"), "3000");

    // Without a change, the undo gives the library before.
    lib().connection().execute("delete from waypoints where gcid like 'GCM%'");
    ASSERT_TRUE(lib().connection().commit());
    history.clear();
    const QString before = dumpLibrary();
    import(file);
    ASSERT_TRUE(history.undo()) << recorder.texts().join("; ").toStdString();
    EXPECT_EQ(dumpLibrary(), before);

    // Closed at once after an import, by the program's close and by the end of the library.
    const QString path = lib().connection().databaseFile();
    import(file);
    TestLibrary::close();
    EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
    ASSERT_TRUE(TestLibrary::open());
    lib().connection().execute("delete from waypoints where gcid like 'GCM%'");
    ASSERT_TRUE(lib().connection().commit());
    import(file);
    TestLibrary::release();
    EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
    ASSERT_TRUE(TestLibrary::open());
}

// 250 more caches, each with five logs, an attribute, a companion and a list:
// a delete of all the library's caches touches thousands of rows.
void addManyCaches()
{
    const char *const rows[] = {
        "with recursive n(i) as (select 1 union all select i+1 from n where i < 250) "
        "insert into waypoints (waypointid, gcid, name, latitude, longitude, foundstatus) "
        "select 100+i, 'GCS'||i, 'Cache '||i, 45+i/1000.0, 9, 'Not Found' from n",
        "insert into logs (logid, gcid, foundType, FoundBy, FoundNote) select 1000+waypointid*5+k, gcid, 'Found it', "
        "'finder'||k, 'log '||k from waypoints, (select 0 k union all select 1 union all select 2 union all select 3 union all select 4) where gcid like 'GCS%'",
        "insert into cacheattributes (gcid, attrid, inc) select gcid, 7, 1 from waypoints where gcid like 'GCS%'",
        "insert into childwaypoints (code, parent, name, latitude, longitude, usermade) "
        "select 'PK'||substr(gcid,3), gcid, 'Parking', latitude, 9.01, 0 from waypoints where gcid like 'GCS%'",
        "insert into cacheInLists (gcid, cachekeyid) select gcid, 1 from waypoints where gcid like 'GCS%'",
    };
    for (const char *sql : rows) {
        lib().connection().execute(sql);
        ASSERT_FALSE(lib().connection().error()) << sql << lib().connection().errorMessage().toStdString();
    }
    ASSERT_TRUE(lib().connection().commit());
}

// The steps of an edit carried out to its end (the library as it leaves it),
// each step's percent no lower than the one before.
Edits::Result runCounting(const Edits::Edit &edit, int *steps)
{
    Edits::Application run(lib().connection(), edit);
    *steps = 0;
    int percent = 0;
    while (run.step()) {
        ++*steps;
        EXPECT_GE(run.percent(), percent);
        percent = run.percent();
    }
    EXPECT_EQ(run.percent(), 100);
    return run.takeResult();
}

// The steps after which a test stops an edit of `steps` steps: the first
// ones, the last ones and some in between, so every part of it is met.
std::vector<int> stops(int steps)
{
    std::vector<int> out;
    for (int k : {0, 1, 2, steps / 10, steps / 4, steps / 3, steps / 2, 2 * steps / 3, 3 * steps / 4, 9 * steps / 10,
                  steps - 2, steps - 1})
        if (k >= 0 && k < steps && std::find(out.begin(), out.end(), k) == out.end())
            out.push_back(k);
    return out;
}

// An edit stopped after `k` steps and cancelled.
void cancelAfter(const Edits::Edit &edit, int k)
{
    Edits::Application run(lib().connection(), edit);
    for (int i = 0; i < k; ++i)
        ASSERT_TRUE(run.step());
    run.cancel();
    EXPECT_TRUE(run.ended());
    EXPECT_TRUE(run.result().cancelled);
    EXPECT_FALSE(run.result().ok);
}

TEST_F(EditsTest, AnEditOrItsUndoCancelledAtAnyStepLeavesTheLibraryAsItWas)
{
    addManyCaches();
    const QString fixture = dumpLibrary();
    Edits::Edit remove;
    remove.kind = Edits::Kind::DeleteCaches;
    remove.list = "All";
    remove.codes = LibraryRows::codes();
    ASSERT_EQ(remove.codes.size(), 253);
    for (const Road &road : kRoads) {
    SCOPED_TRACE(road.name);
    const HeldInMemory bound(road.held);
    const int filesBefore = Edits::StoredRows::open();

    // Carried out whole, in steps: the delete, its undo, which puts the fixture back.
    int deleteSteps = 0, undoSteps = 0;
    const Edits::Result deleted = runCounting(remove, &deleteSteps);
    ASSERT_TRUE(deleted.ok);
    const QString afterDelete = dumpLibrary();
    EXPECT_EQ(count("select count(*) from waypoints"), 0);
    const Edits::Result undone = runCounting(deleted.inverse, &undoSteps);
    ASSERT_TRUE(undone.ok);
    ASSERT_EQ(dumpLibrary(), fixture);
    EXPECT_GT(deleteSteps, 100);
    EXPECT_GT(undoSteps, 400);

    // Stopped anywhere, the delete leaves every row as it was, with no transaction left open.
    // (On disk, the rows of the delete's undo and of its redo are in files of their own; a cancel leaves none.)
    const int files = Edits::StoredRows::open();
    EXPECT_EQ(files - filesBefore, road.held ? 0 : 2);
    for (int k : stops(deleteSteps)) {
        SCOPED_TRACE("delete stopped after step " + std::to_string(k));
        cancelAfter(remove, k);
        EXPECT_FALSE(lib().connection().inTransaction());
        ASSERT_EQ(dumpLibrary(), fixture);
        EXPECT_EQ(Edits::StoredRows::open(), files);
    }
    // So does the undo of the delete; the same undo carried out after them all still works.
    const Edits::Result again = Edits::apply(lib().connection(), remove);
    ASSERT_TRUE(again.ok);
    ASSERT_EQ(dumpLibrary(), afterDelete);
    for (int k : stops(undoSteps)) {
        SCOPED_TRACE("undo stopped after step " + std::to_string(k));
        cancelAfter(again.inverse, k);
        EXPECT_FALSE(lib().connection().inTransaction());
        ASSERT_EQ(dumpLibrary(), afterDelete);
        EXPECT_EQ(Edits::StoredRows::open(), files + (road.held ? 0 : 1));
    }
    ASSERT_TRUE(Edits::apply(lib().connection(), again.inverse).ok);
    EXPECT_EQ(dumpLibrary(), fixture);
    EXPECT_TRUE(recorder.texts().isEmpty());
    }
}

TEST_F(EditsTest, AnUndoCancelledLeavesTheHistoryAsItWasAndIsDoneWhenTriedAgain)
{
    addManyCaches();
    EditHistory &history = *EditHistory::of(&lib());
    // One cache's note is put back at once; the delete's hundreds of rows are worth a progress window.
    ASSERT_TRUE(CacheEdits::setUserNote(lib(), "GC1", "later"));
    EXPECT_FALSE(history.nextIsLarge(true));
    const QString fixture = dumpLibrary();
    ASSERT_TRUE(LibraryManager::removeCaches(lib(), LibraryRows::codes(), "All"));
    const QString afterDelete = dumpLibrary();
    EXPECT_EQ(history.undoName(), "Delete 253 Caches");
    EXPECT_TRUE(history.nextIsLarge(true));

    for (const bool undo : {true, false}) {
        SCOPED_TRACE(undo ? "undo" : "redo");
        const QString start = dumpLibrary();
        // Cancelled half way by the job's own progress, as the progress window's Cancel does.
        std::unique_ptr<HistoryStepJob> job(history.stepJob(undo));
        ASSERT_TRUE(job);
        EXPECT_EQ(job->name(), "Delete 253 Caches");
        EXPECT_EQ(history.stepJob(undo), nullptr) << "one at a time";
        bool refusedMeanwhile = false;
        QObject::connect(job.get(), &HistoryStepJob::progress, job.get(), [&](int percent) {
            if (percent < 50 || job->cancelled())
                return;
            // Meanwhile the history offers nothing and takes no other edit: it would commit half of this one.
            EXPECT_FALSE(history.canUndo());
            EXPECT_FALSE(history.canRedo());
            Edits::Edit note;
            note.kind = Edits::Kind::Note;
            note.codes = QStringList{"GC1"};
            note.text = "meanwhile";
            refusedMeanwhile = !history.apply(note).ok;
            job->cancel();
        });
        job->runToEnd();
        EXPECT_TRUE(refusedMeanwhile);
        EXPECT_TRUE(job->cancelled());
        EXPECT_FALSE(job->done());
        job.reset();
        EXPECT_FALSE(lib().connection().inTransaction());
        EXPECT_EQ(dumpLibrary(), start);
        EXPECT_EQ(undo ? history.undoName() : history.redoName(), "Delete 253 Caches");
        EXPECT_EQ(undo ? history.redoName() : history.undoName(), undo ? "" : "Note");
        EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join("; ").toStdString();

        // Tried again, it is done.
        ASSERT_TRUE(undo ? history.undo() : history.redo());
        EXPECT_EQ(dumpLibrary(), undo ? fixture : afterDelete);
    }
    EXPECT_EQ(history.undoName(), "Delete 253 Caches");
}

// What saves the changes pending in passing (the list read anew, as when a
// fill begins or ends while a large undo runs) saves none of the undo's
// rows: a Cancel afterwards still gives the library as it was, and the undo
// is still offered and done whole.
TEST_F(EditsTest, WhatSavesInPassingSavesNothingOfAnUndoUnderWay)
{
    addManyCaches();
    EditHistory &history = *EditHistory::of(&lib());
    const QString fixture = dumpLibrary();
    ASSERT_TRUE(LibraryManager::removeCaches(lib(), LibraryRows::codes(), "All"));
    const QString afterDelete = dumpLibrary();
    std::unique_ptr<HistoryStepJob> job(history.stepJob(true));
    ASSERT_TRUE(job);
    bool savedMeanwhile = true;
    QObject::connect(job.get(), &HistoryStepJob::progress, job.get(), [&](int percent) {
        if (percent < 50 || job->cancelled())
            return;
        bool built = false;
        EXPECT_TRUE(CacheQueries::listRows(lib(), "All", QString(), built) != nullptr);
        savedMeanwhile = tvDatabase::saveChangesQuietly(lib()) || tvDatabase::saveChanges(lib());
        EXPECT_TRUE(lib().connection().inTransaction());
        job->cancel();
    });
    job->runToEnd();
    EXPECT_FALSE(savedMeanwhile);
    EXPECT_TRUE(job->cancelled());
    job.reset();
    EXPECT_EQ(dumpLibrary(), afterDelete);
    EXPECT_EQ(history.undoName(), "Delete 253 Caches");
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(dumpLibrary(), fixture);
    // Once the undo is done, pending work is saved again as before.
    ASSERT_TRUE(CacheEdits::setUserNote(lib(), "GC1", "later"));
    lib().connection().execute("update waypoints set usernote='pending' where gcid='GC2'");
    ASSERT_TRUE(lib().connection().inTransaction());
    EXPECT_TRUE(tvDatabase::saveChangesQuietly(lib()));
    EXPECT_FALSE(lib().connection().inTransaction());
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join("; ").toStdString();
}

} // namespace

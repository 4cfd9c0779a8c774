// The solver's sheets in the library: kept as written, kept by a refresh of
// the cache, carried by Copy to Library; a candidate applied as the
// correction or as a waypoint "Final", each taken back by Undo; carried by
// the program's own GPX file there and back.
#include <QDir>
#include <memory>

#include "CoreTest.h"
#include "core/edits/EditHistory.h"
#include "core/library/DuplicateQuestion.h"
#include "core/export/GpxExportJob.h"
#include "core/library/LibraryManager.h"
#include "core/library/LibraryCopy.h"
#include "core/solver/SolverStore.h"

namespace {

SolverSheet puzzle()
{
    SolverSheet s;
    s.set(QStringLiteral("A"), QStringLiteral("0..9"));
    s.set(QStringLiteral("Word"), QStringLiteral("\"Brücke\""));
    s.set(QStringLiteral("B"), QStringLiteral("lv(Word) % 10"));
    s.coordinates = QString::fromUtf8("N 47° 2A.B00 E 008° 3(A+B).000");
    s.conditions = QStringList{QStringLiteral("A > B"), QStringLiteral("A != 5")};
    s.area.centre = QString::fromUtf8("N 47° 25.000 E 008° 30.000");
    s.area.radius = QStringLiteral("800");
    s.area.polygon = {{{47.41, 8.49}, {47.42, 8.49}, {47.42, 8.51}, {47.41, 8.51}},
                      {{47.414, 8.499}, {47.416, 8.499}, {47.415, 8.501}}};
    s.area.polygonName = QStringLiteral("park & lake.kml");
    return s;
}

struct SolverStoreTest : CoreLibraryTest {
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        import(copyFixture("library/pocketquery.zip"));
        EditHistory::of(&lib())->clear();
        recorder.clear();
    }
    void TearDown() override { EditHistory::of(&lib())->clear(); }
    static SolverSheet stored(SqlDatabase &db, const QString &code)
    {
        QString error;
        const auto sheet = SolverStore::load(db, code, &error);
        EXPECT_TRUE(sheet) << error.toStdString();
        return sheet.value_or(SolverSheet());
    }
};

TEST_F(SolverStoreTest, ASheetIsKeptAsWrittenAndKeptByARefresh)
{
    EXPECT_TRUE(stored(lib().connection(), "GC1PQ02").isEmpty());
    ASSERT_TRUE(SolverStore::save(lib().connection(), "GC1PQ02", puzzle()));
    EXPECT_FALSE(lib().connection().inTransaction());
    EXPECT_EQ(stored(lib().connection(), "GC1PQ02"), puzzle());
    EXPECT_TRUE(stored(lib().connection(), "GC1PQ01").isEmpty());

    // Written again: the new one in its place, nothing of the old one left.
    SolverSheet shorter;
    shorter.set("A", "4");
    ASSERT_TRUE(SolverStore::save(lib().connection(), "GC1PQ02", shorter));
    EXPECT_EQ(stored(lib().connection(), "GC1PQ02"), shorter);
    ASSERT_TRUE(SolverStore::save(lib().connection(), "GC1PQ02", puzzle()));

    // The same pocket query again refreshes the cache (its name comes back from the file): its sheet stays.
    lib().connection().execute("update waypoints set name='Changed' where gcid='GC1PQ02'");
    ASSERT_TRUE(lib().connection().commit());
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(copyFixture("library/pocketquery.zip"));
    EXPECT_NE(value("select name from waypoints where gcid='GC1PQ02'"), "Changed");
    EXPECT_EQ(stored(lib().connection(), "GC1PQ02"), puzzle());
    EXPECT_TRUE(recorder.notices.isEmpty());
}

// The area is kept with the sheet, alone too; a sheet written before areas
// were kept reads as it did, and a ring that cannot be read is left out, not
// the sheet.
TEST_F(SolverStoreTest, TheAreaIsKeptWithTheSheetAndOldOrBadRowsStillRead)
{
    SolverSheet onlyArea;
    onlyArea.area.polygon = {{{-30.0, -60.1}, {-30.1, -60.1}, {-30.05, -60.0}}};
    EXPECT_FALSE(onlyArea.isEmpty());
    ASSERT_TRUE(SolverStore::save(lib().connection(), "GC1PQ01", onlyArea));
    EXPECT_EQ(stored(lib().connection(), "GC1PQ01"), onlyArea);
    SolverSheet circle;
    circle.area.centre = "N 47 25.000 E 8 30.000";
    circle.area.radius = "150";
    ASSERT_TRUE(SolverStore::save(lib().connection(), "GC1PQ01", circle));
    EXPECT_EQ(stored(lib().connection(), "GC1PQ01"), circle);

    // Rows as a sheet without an area has them, and area rows with broken corners.
    lib().connection().execute("delete from solver");
    lib().connection().execute("insert into solver (gcid, kind, position, name, value) values "
                               "('GC1PQ02','variable',0,'A','3'),('GC1PQ02','coordinates',1,'','N 47 2A.000 E 8 30.000'),"
                               "('GC1PQ03','variable',0,'A','1'),('GC1PQ03','area polygon',1,'x','47.1,8.1 47.2,8.1'),"
                               "('GC1PQ03','area polygon',2,'x','47.1,8.1 91,8.2 47.2,8.3'),"
                               "('GC1PQ03','area polygon',3,'x','47.1,8.1 47.2,8.2 nonsense'),"
                               "('GC1PQ03','area polygon',4,'y','47.1,8.1 47.2,8.2 47.3,8.1')");
    ASSERT_TRUE(lib().connection().commit());
    SolverSheet old;
    old.set("A", "3");
    old.coordinates = "N 47 2A.000 E 8 30.000";
    EXPECT_EQ(stored(lib().connection(), "GC1PQ02"), old);
    const SolverSheet bad = stored(lib().connection(), "GC1PQ03");
    ASSERT_EQ(bad.area.polygon.size(), 1u);
    EXPECT_EQ(SolverArea::ringText(bad.area.polygon[0]), "47.1000000,8.1000000 47.2000000,8.2000000 47.3000000,8.1000000");
    EXPECT_EQ(bad.area.polygonName, "y");
}

TEST_F(SolverStoreTest, CopyToLibraryCarriesTheSheet)
{
    ASSERT_TRUE(SolverStore::save(lib().connection(), "GC1PQ02", puzzle()));
    QDir(home()).mkpath("elsewhere");
    LibrarySettings settings = testSettings();
    settings.name = "Other";
    std::unique_ptr<Library> other = Library::open(home() + "/elsewhere/Other.rsd", settings).library;
    ASSERT_TRUE(other);
    // The other library's own sheet of a cache the copy does not carry one for stays.
    SolverSheet own;
    own.set("X", "1");
    ASSERT_TRUE(SolverStore::save(other->connection(), "GC1PQ01", own));

    const LibraryCopy::Result r = LibraryCopy::copyCaches(lib(), *other, {"GC1PQ01", "GC1PQ02"});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(stored(other->connection(), "GC1PQ02"), puzzle());
    EXPECT_EQ(stored(other->connection(), "GC1PQ01"), own);
}

TEST_F(SolverStoreTest, ACandidateAppliedIsOneEditThatUndoTakesBack)
{
    const QString before = value("select latitude||','||longitude||','||corrected from waypoints where gcid='GC1PQ02'");
    ASSERT_TRUE(SolverStore::applyAsCorrection(lib(), "GC1PQ02", 47.4123, 8.5678));
    EXPECT_EQ(value("select latitude||','||longitude||','||corrected from waypoints where gcid='GC1PQ02'"),
              "47.4123,8.5678,1");
    EditHistory *history = EditHistory::of(&lib());
    ASSERT_TRUE(history->canUndo());
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(value("select latitude||','||longitude||','||corrected from waypoints where gcid='GC1PQ02'"), before);
    EXPECT_FALSE(history->canUndo());

    const int waypoints = count("select count(*) from childwaypoints where parent='GC1PQ02'");
    QString code;
    ASSERT_TRUE(SolverStore::applyAsFinal(lib(), "GC1PQ02", 47.4123, 8.5678, &code));
    EXPECT_EQ(value("select name||'|'||type||'|'||latitude||'|'||longitude||'|'||usermade from childwaypoints "
                    "where code='" + code + "'"),
              "Final|Waypoint|Final Location|47.4123|8.5678|1");
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(count("select count(*) from childwaypoints where parent='GC1PQ02'"), waypoints);
    EXPECT_FALSE(history->canUndo());
    EXPECT_TRUE(recorder.notices.isEmpty());
}

TEST_F(SolverStoreTest, DeletingACacheTakesItsSheetAndUndoBringsItBack)
{
    ASSERT_TRUE(SolverStore::save(lib().connection(), "GC1PQ02", puzzle()));
    SolverSheet other;
    other.set("X", "7");
    ASSERT_TRUE(SolverStore::save(lib().connection(), "GC1PQ01", other));
    const QString rows = value("select group_concat(rowid||':'||gcid||':'||kind||':'||position, ' ') from solver");

    // Removed from a list only, the cache keeps its sheet.
    ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "Kept"));
    ASSERT_TRUE(LibraryManager::addToList(lib(), {"GC1PQ02"}, "Kept"));
    ASSERT_TRUE(LibraryManager::removeCaches(lib(), {"GC1PQ02"}, "Kept"));
    EXPECT_EQ(stored(lib().connection(), "GC1PQ02"), puzzle());

    EditHistory *history = EditHistory::of(&lib());
    ASSERT_TRUE(LibraryManager::removeCaches(lib(), {"GC1PQ02"}, "All"));
    EXPECT_EQ(count("select count(*) from solver where gcid='GC1PQ02'"), 0);
    EXPECT_EQ(stored(lib().connection(), "GC1PQ01"), other);

    ASSERT_TRUE(history->undo());
    EXPECT_EQ(stored(lib().connection(), "GC1PQ02"), puzzle());
    EXPECT_EQ(value("select group_concat(rowid||':'||gcid||':'||kind||':'||position, ' ') from solver"), rows);

    ASSERT_TRUE(history->redo());
    EXPECT_EQ(count("select count(*) from solver where gcid='GC1PQ02'"), 0);
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(stored(lib().connection(), "GC1PQ02"), puzzle());
    EXPECT_TRUE(recorder.notices.isEmpty());
}

TEST_F(SolverStoreTest, TheProgramsGpxFileCarriesTheSheetThereAndBack)
{
    SolverSheet sheet = puzzle();
    sheet.set("Odd", "\"a < b & c\"  ");
    sheet.conditions << "B <> 3";
    ASSERT_TRUE(SolverStore::save(lib().connection(), "GC1PQ02", sheet));
    const QString path = home() + "/all.gpx";
    const GpxExportJob::Result r = GpxExportJob::writeNow(lib(), {"All", 0, false, false, true}, path);
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.count("<trovella:solver"), 1);   // only the cache that has one
    EXPECT_EQ(bytes.count("urn:trovella:gpx:1"), 1);

    // A cache that came back from the file is refreshed with the file's sheet;
    // one whose wpt carries none keeps its own; Undo gives back what was there.
    SolverSheet changed;
    changed.set("A", "1");
    ASSERT_TRUE(SolverStore::save(lib().connection(), "GC1PQ02", changed));
    SolverSheet own;
    own.set("X", "2");
    ASSERT_TRUE(SolverStore::save(lib().connection(), "GC1PQ01", own));
    EditHistory *history = EditHistory::of(&lib());
    history->clear();
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(path);
    EXPECT_EQ(stored(lib().connection(), "GC1PQ02"), sheet);
    EXPECT_EQ(stored(lib().connection(), "GC1PQ01"), own);
    ASSERT_TRUE(history->canUndo());
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(stored(lib().connection(), "GC1PQ02"), changed);
    EXPECT_EQ(stored(lib().connection(), "GC1PQ01"), own);

    // A cache the file adds brings its sheet, and Undo takes both away.
    ASSERT_TRUE(LibraryManager::removeCaches(lib(), {"GC1PQ02"}, "All"));
    history->clear();
    import(path);
    EXPECT_EQ(stored(lib().connection(), "GC1PQ02"), sheet);
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(count("select count(*) from waypoints where gcid='GC1PQ02'"), 0);
    EXPECT_EQ(count("select count(*) from solver where gcid='GC1PQ02'"), 0);
    EXPECT_TRUE(recorder.notices.isEmpty());
}

} // namespace

#include <QFileInfo>
#include <QXmlStreamReader>
#include <cmath>
#include <gtest/gtest.h>

#include "CoreTest.h"
#include "TestLibrary.h"
#include "core/database/CacheQueries.h"
#include "core/database/Columns.h"
#include "core/edits/EditHistory.h"
#include "core/library/LibraryManager.h"
#include "core/platform/SqlDatabase.h"
#include "workspace/Commands.h"
#include "workspace/SolverCommands.h"
#include "core/library/ImportSummary.h"
#include "core/solver/SolverStore.h"

namespace {

struct CommandsTest : CoreLibraryTest {
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        for (const char *sql :
             {"insert into waypoints (waypointid, gcid, name, foundstatus, symbol, owner) values "
              "(1, 'GC1', 'One', 'Not Found', 'Geocache', 'ann'), (2, 'GC2', 'Two', 'Found', 'Geocache Found', 'bo')",
              "insert into cacheListKeys (cachekeyid, cachelistname, smart, liveupdate) values (1, 'Weekend', 0, 0)"}) {
            lib().connection().execute(sql);
            ASSERT_FALSE(lib().connection().error()) << lib().connection().errorMessage().toStdString();
        }
        ASSERT_TRUE(lib().connection().commit());
        EditHistory::of(&lib())->clear();
    }
    void TearDown() override { EditHistory::of(&lib())->clear(); }
};

// Each command says what it did, or why not, in words both front ends give;
// an edit is one step that undo and redo name.
TEST_F(CommandsTest, EachCommandSaysWhatItDidOrWhyNot)
{
    struct Case {
        const char *what;
        std::function<Outcome()> command;
        bool done;
        const char *said;   // the summary when done, else the first message
    };
    const std::vector<Case> cases = {
        {"found", [] { return Commands::markFound(lib(), "GC1"); }, true, "GC1 is marked Found."},
        {"not found", [] { return Commands::markNotFound(lib(), "GC2"); }, true, "GC2 is marked Not Found."},
        {"a note", [] { return Commands::setNote(lib(), "GC1", "pen"); }, true, "The note of GC1 is saved."},
        {"a missing cache", [] { return Commands::setNote(lib(), "GC9", "pen"); }, false,
         "There is no cache GC9 in the library."},
        {"added to a list", [] { return Commands::addToList(lib(), {"GC1", "GC2"}, "Weekend"); }, true,
         "2 caches added to Weekend."},
        {"deleted", [] { return Commands::deleteCaches(lib(), {"GC2"}, "All"); }, true,
         "1 cache deleted from the library."},
        {"a text export without its template", [this] {
             return Commands::exportText(lib(), "All", "No Such Template", home() + "/texts", 2, ".txt");
         }, false, "The Text template \"No Such Template\" was not found.\nNothing was exported."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = c.command();
        EXPECT_EQ(o.done, c.done);
        EXPECT_EQ(c.done ? o.summary : o.messages.value(0), c.said);
    }
    EXPECT_EQ(Commands::undo(lib()).summary, "\"Delete Cache\" undone.");
    EXPECT_EQ(Commands::redo(lib()).summary, "\"Delete Cache\" done again.");
    EXPECT_FALSE(Commands::redo(lib()).done);
}

// An import runs each item to its end and says each run's line.
TEST_F(CommandsTest, AnImportSaysEachRun)
{
    const Outcome imported = Commands::import(lib(), {copyFixture("library/caches.gpx")});
    EXPECT_TRUE(imported.done);
    EXPECT_EQ(imported.summary, "5 caches (5 new) from caches.gpx");
    EXPECT_EQ(lib().connection().select("select count(*) from waypoints")->idxField(1), "7");   // and the two before

    // The windows' runs end in the same words: a run cut short is not done.
    ImportSummary cut;
    cut.source = QStringLiteral("caches.gpx");
    cut.ending = ImportSummary::Ending::Cancelled;
    EXPECT_FALSE(Commands::imported(cut).done);
    EXPECT_EQ(Commands::imported(cut).summary, cut.text());
    cut.ending = ImportSummary::Ending::Finished;
    cut.added = 4;
    cut.failed = 1;
    EXPECT_FALSE(Commands::imported(cut).done);
}

// A copy says how many caches went to the library it names, new and refreshed.
TEST_F(CommandsTest, ACopyToAnotherLibraryCountsWhatItAddedAndRefreshed)
{
    LibrarySettings settings = testSettings();
    settings.name = "Travel";
    Library::Opened travel = Library::open(home() + "/Travel.rsd", settings);
    ASSERT_TRUE(travel) << travel.text.toStdString();
    const Outcome first = Commands::copyToLibrary(lib(), *travel.library, {"GC1", "GC2"});
    EXPECT_TRUE(first.done);
    EXPECT_EQ(first.summary, "2 caches copied to Travel: 2 new, 0 refreshed.");
    const Outcome again = Commands::copyToLibrary(lib(), *travel.library, {"GC1"});
    EXPECT_EQ(again.summary, "1 cache copied to Travel: 0 new, 1 refreshed.");
}

// The solver's answer as both front ends give it: the sheet with what is set
// in its place (not stored), each candidate judged, and a sheet's error said
// after what could be worked out.
TEST_F(CommandsTest, SolveWorksOutTheSheetWithoutStoringWhatIsGiven)
{
    lib().connection().execute("update waypoints set type='Multi-cache', latitude='47.1', longitude='8.5' where gcid='GC1'");
    ASSERT_TRUE(lib().connection().commit());
    SolverSheet sheet;
    sheet.set("A", "1");
    sheet.coordinates = QString::fromUtf8("N 47° 0A.000 E 008° 30.000");
    ASSERT_TRUE(SolverStore::save(lib().connection(), "GC1", sheet));

    Outcome o = SolverCommands::solve(lib(), "GC1", {"A=6,9"}, std::nullopt, false);
    EXPECT_TRUE(o.done);
    EXPECT_EQ(o.summary, QString::fromUtf8("GC1\n  A = 6  (a range of 2 values)\nCoordinates: N 47° 0A.000 E 008° 30.000\n"
                                           "A=6\t47.100000\t8.500000\tplausible\n"
                                           "A=9\t47.150000\t8.500000\tnot plausible: 5.56 km from the posted "
                                           "coordinates (2 miles at most)\n2 candidates, 1 plausible"));
    EXPECT_EQ(SolverStore::load(lib().connection(), "GC1").value_or(SolverSheet()), sheet);

    o = SolverCommands::solve(lib(), "GC1", {"A=1..5 step 0"}, QStringLiteral("N 47 0A.000 E 8 30.000"), true);
    EXPECT_FALSE(o.done);
    EXPECT_TRUE(o.summary.startsWith("{")) << o.summary.toStdString();
    ASSERT_EQ(o.messages.size(), 1);
    EXPECT_TRUE(o.messages[0].contains("A: a range cannot step by 0")) << o.messages[0].toStdString();

    o = SolverCommands::solve(lib(), "GC9", {}, std::nullopt, false);
    EXPECT_FALSE(o.done);
    EXPECT_EQ(o.messages.value(0), "There is no cache GC9 in the library.");
}

// The area kept with the sheet (a polygon drawn, a circle typed) judges the
// candidates as it does in the Solver window.
TEST_F(CommandsTest, SolveJudgesByTheAreaKeptWithTheSheet)
{
    lib().connection().execute("update waypoints set type='Multi-cache', latitude='47.1', longitude='8.5' where gcid='GC1'");
    ASSERT_TRUE(lib().connection().commit());
    SolverSheet sheet;
    sheet.set("A", "0..2");
    sheet.coordinates = QString::fromUtf8("N 47° 0(A+6).000 E 008° 30.000");
    ASSERT_TRUE(SolverStore::save(lib().connection(), "GC1", sheet));
    const QString without = SolverCommands::solve(lib(), "GC1", {}, std::nullopt, false).summary;
    EXPECT_TRUE(without.endsWith("3 candidates, 2 plausible")) << without.toStdString();

    sheet.area.polygon = {{{47.09, 8.49}, {47.11, 8.49}, {47.11, 8.51}, {47.09, 8.51}}};
    ASSERT_TRUE(SolverStore::save(lib().connection(), "GC1", sheet));
    Outcome o = SolverCommands::solve(lib(), "GC1", {}, std::nullopt, false);
    EXPECT_TRUE(o.summary.contains("A=1\t47.116667\t8.500000\tnot plausible: outside the area drawn\n"))
        << o.summary.toStdString();
    EXPECT_TRUE(o.summary.endsWith("3 candidates, 1 plausible")) << o.summary.toStdString();

    sheet.area.polygon.clear();
    sheet.area.centre = "N 47 06.000 E 8 30.000";
    sheet.area.radius = "500";
    ASSERT_TRUE(SolverStore::save(lib().connection(), "GC1", sheet));
    o = SolverCommands::solve(lib(), "GC1", {}, std::nullopt, false);
    EXPECT_TRUE(o.summary.contains("A=1\t47.116667\t8.500000\tnot plausible: outside the circle drawn\n"))
        << o.summary.toStdString();
    EXPECT_TRUE(o.summary.endsWith("3 candidates, 1 plausible")) << o.summary.toStdString();

    // A polygon of many corners is judged by fewer, and the command says so as the window does.
    sheet.area.centre.clear();
    sheet.area.radius.clear();
    std::vector<GeoShapes::Point> round;
    for (int i = 0; i < 30000; ++i)
        round.push_back({47.1 + 0.02 * std::sin(i * 2 * M_PI / 30000), 8.5 + 0.02 * std::cos(i * 2 * M_PI / 30000)});
    sheet.area.polygon = {round};
    ASSERT_TRUE(SolverStore::save(lib().connection(), "GC1", sheet));
    o = SolverCommands::solve(lib(), "GC1", {}, std::nullopt, false);
    EXPECT_TRUE(o.summary.contains("\nArea: Its 30000 corners are judged by 10000 of them, its shape kept.\n"))
        << o.summary.toStdString();
    EXPECT_TRUE(o.summary.endsWith("3 candidates, 2 plausible")) << o.summary.toStdString();
    o = SolverCommands::solve(lib(), "GC1", {}, std::nullopt, true);
    EXPECT_TRUE(o.summary.contains("\"areaNote\": \"Its 30000 corners")) << o.summary.left(400).toStdString();
}

} // namespace

namespace {

// Every stored column of the cache, as text.
QStringList rowOf(const QString &code)
{
    QStringList texts;
    const auto rows = CacheQueries::cacheRows(lib(), code);
    if (rows && !rows->empty())
        for (const QVariant &v : rows->front().stored)
            texts << v.toString();
    return texts;
}

// The codes of the list's caches, sorted.
QStringList membersOf(const QString &listName)
{
    QStringList codes;
    auto q = lib().connection().prepare("select gcid from (" + CacheQueries::listStatement(lib(), listName, QString()) + ")");
    while (q && q->next())
        codes << q->text(0);
    codes.sort();
    return codes;
}

QStringList listNames()
{
    QStringList names;
    for (const LibraryManager::ListName &l : LibraryManager::listNames(lib()).value_or(std::vector<LibraryManager::ListName>()))
        names << l.name;
    return names;
}

} // namespace

// The cache editor's save and `trovella-cli set` are one edit: whatever parts
// one save changes (fields, the Found mark, the note, the correction), one
// Undo takes them all back and one Redo does them all again.
TEST_F(CommandsTest, OneSaveOfACacheIsOneStepOfUndo)
{
    struct Case {
        const char *what;
        Commands::CacheChange change;
        const char *step;   // what Undo calls it
    };
    Commands::CacheChange every;
    every.fields = {{Columns::sql(Columns::Id::Name), QStringLiteral("Renamed")}};
    every.found = true;
    every.note = QStringLiteral("behind the bench");
    every.corrected = std::make_pair(47.25, 8.75);
    Commands::CacheChange note;
    note.note = QStringLiteral("pen");
    Commands::CacheChange named = every;
    named.name = QStringLiteral("Found");
    const std::vector<Case> cases = {{"every part", every, "Edit Cache"},
                                     {"the note alone", note, "Note"},
                                     {"named by the editor", named, "Found"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = rowOf("GC1");
        const Outcome saved = Commands::editCache(lib(), "GC1", c.change);
        ASSERT_TRUE(saved.done) << saved.messages.join('\n').toStdString();
        const QStringList after = rowOf("GC1");
        EXPECT_NE(after, before);
        EXPECT_EQ(EditHistory::of(&lib())->undoName(), c.step);
        EXPECT_TRUE(Commands::undo(lib()).done);
        EXPECT_EQ(rowOf("GC1"), before);
        EXPECT_FALSE(EditHistory::of(&lib())->canUndo());
        EXPECT_TRUE(Commands::redo(lib()).done);
        EXPECT_EQ(rowOf("GC1"), after);
        EXPECT_TRUE(Commands::undo(lib()).done);
        EditHistory::of(&lib())->clear();
    }
    // What `set` changes goes the same road.
    const QStringList before = rowOf("GC1");
    EXPECT_TRUE(Commands::setCorrected(lib(), "GC1", 47.5, 8.5).done);
    EXPECT_EQ(EditHistory::of(&lib())->undoName(), "Correction");
    EXPECT_TRUE(Commands::undo(lib()).done);
    EXPECT_EQ(rowOf("GC1"), before);
}

// A list made of codes (a gap list, a challenge's missing caches, What
// Changed) is one step: one Undo takes the list away, or puts back the list
// of that name it replaced, with its caches.
TEST_F(CommandsTest, AListMadeOfCodesIsOneStepOfUndo)
{
    const QStringList lists = listNames();
    const Outcome made = Commands::makeList(lib(), "Gaps", {"GC1", "GC2"});
    ASSERT_TRUE(made.done);
    EXPECT_EQ(made.summary, "The list \"Gaps\" holds 2 caches.");
    EXPECT_EQ(membersOf("Gaps"), QStringList({"GC1", "GC2"}));
    EXPECT_EQ(EditHistory::of(&lib())->undoName(), "New List");
    EXPECT_TRUE(Commands::undo(lib()).done);
    EXPECT_EQ(listNames(), lists);
    EXPECT_FALSE(EditHistory::of(&lib())->canUndo());

    // Made anew over a list of that name: one Undo gives the old one back.
    ASSERT_TRUE(Commands::addToList(lib(), {"GC2"}, "Weekend").done);
    EditHistory::of(&lib())->clear();
    ASSERT_TRUE(Commands::makeList(lib(), "Weekend", {"GC1"}).done);
    EXPECT_EQ(membersOf("Weekend"), QStringList{"GC1"});
    EXPECT_TRUE(Commands::undo(lib()).done);
    EXPECT_FALSE(EditHistory::of(&lib())->canUndo());
    EXPECT_EQ(listNames(), lists);
    EXPECT_EQ(membersOf("Weekend"), QStringList{"GC2"});   // as it was
    EXPECT_EQ(Commands::freeListName(lib(), "Weekend"), "Weekend (2)");
}

// A GGZ export writes the companion and own waypoints of its caches beside
// the file, as "<name> waypoints.gpx", and says so; a list whose caches have
// none writes the GGZ file alone.
TEST_F(CommandsTest, AGgzExportWritesTheWaypointsOfItsCachesBesideIt)
{
    lib().connection().execute(
        "insert into childwaypoints (code,parent,name,type,symbol,latitude,longitude,comment,usermade) values "
        "('PK1','GC1','Parking','Waypoint|Parking Area','Parking Area','47.1','8.1','',0),"
        "('S1','GC1','My final','Waypoint|Final Location','Final Location','47.2','8.2','Solved',1),"
        "('PK2','GC2','Not in the list','Waypoint|Parking Area','Parking Area','47.3','8.3','',0)");
    LibraryManager::AddWaypointToPlaylist(lib(), "GC1", "Weekend");
    ASSERT_TRUE(lib().connection().commit());
    const QDateTime now(QDate(2024, 6, 1), QTime(9, 30, 0));
    GpxWriter::Options options;
    options.listName = "Weekend";

    const Outcome o = Commands::exportGgz(lib(), options, home() + "/Weekend.ggz", now);
    const QString beside = home() + "/Weekend waypoints.gpx";
    ASSERT_TRUE(o.done) << o.messages.join('\n').toStdString();
    EXPECT_EQ(o.summary, "1 cache and 2 waypoints written to " + home() + "/Weekend.ggz\n" + beside);
    QFile file(beside);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QStringList read;   // each waypoint's name and symbol
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("wpt"))
            read << QString();
        else if (!read.isEmpty() && (xml.name() == QLatin1String("name") || xml.name() == QLatin1String("sym")))
            read.last() += xml.readElementText() + '|';
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(read, QStringList({"PK1|Parking Area|", "S1|Final Location|"}));

    // Caches without waypoints: the GGZ file alone.
    lib().connection().execute("delete from childwaypoints where parent='GC1'");
    ASSERT_TRUE(lib().connection().commit());
    const Outcome alone = Commands::exportGgz(lib(), options, home() + "/Alone.ggz", now);
    ASSERT_TRUE(alone.done);
    EXPECT_EQ(alone.summary, "1 cache written to " + home() + "/Alone.ggz");
    EXPECT_FALSE(QFileInfo::exists(home() + "/Alone waypoints.gpx"));
}

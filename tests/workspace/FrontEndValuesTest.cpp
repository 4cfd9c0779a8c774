// The solver, the statistics, the challenges, What Changed, a cache shown and the lists each answer
// through one workspace function: what a window is given and what the
// command line prints (its JSON) say the same, on one library.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "CoreTest.h"
#include "core/edits/EditHistory.h"
#include "core/solver/SolverStore.h"
#include "core/database/UserColumns.h"
#include "workspace/ChallengeCommands.h"
#include "workspace/Commands.h"
#include "workspace/IgnoreCommands.h"
#include "workspace/ShowCommands.h"
#include "workspace/TourCommands.h"
#include "workspace/UserColumnCommands.h"
#include "workspace/SolverCommands.h"
#include "workspace/StatisticsCommands.h"
#include "workspace/WhatChangedCommands.h"

namespace {

const QDateTime kNow(QDate(2025, 12, 14), QTime(9, 0));

struct FrontEndValuesTest : CoreLibraryTest {
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        LibrarySettings s = lib().settings();
        s.finderId = "4711";
        s.home = GeoShapes::Point{47.0, 8.0};
        lib().setSettings(s);
        lib().setClock([] { return kNow; });
    }
    void TearDown() override { EditHistory::of(&lib())->clear(); }

    void importFinds()
    {
        import(copyFixture("stats/myfinds.gpx", "myfinds.gpx"));
        EditHistory::of(&lib())->clear();
        recorder.clear();
    }
};

QJsonDocument jsonOf(const Outcome &printed)
{
    EXPECT_TRUE(printed.done) << printed.messages.join(" | ").toStdString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(printed.summary.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << printed.summary.toStdString();
    return doc;
}

// The window shows the kept sheet and works it out as typed; the command line
// works out the same kept sheet: each candidate's values, place and reasons
// (the game's rules, a condition, the area kept with the sheet) are the same.
TEST_F(FrontEndValuesTest, SolveGivesTheCommandLineTheWindowsCandidates)
{
    for (const char *sql :
         {"insert into waypoints (waypointid, gcid, name, type, latitude, longitude) values "
          "(1, 'GC1', 'Puzzle', 'Multi-cache', '47.1', '8.5'), (2, 'GCN', 'Neighbour', 'Traditional Cache', '47.1018', '8.5')"}) {
        lib().connection().execute(sql);
        ASSERT_FALSE(lib().connection().error()) << lib().connection().errorMessage().toStdString();
    }
    ASSERT_TRUE(lib().connection().commit());
    SolverSheet sheet;
    sheet.set("A", "0..3");
    // Candidates 0, 185, 371 and 556 m north of the posted place.
    sheet.coordinates = QString::fromUtf8("N 47° 06.A00 E 008° 30.000");
    sheet.conditions << "A != 2";
    sheet.area.centre = "N 47 06.000 E 8 30.000";
    sheet.area.radius = "450";
    ASSERT_TRUE(SolverCommands::keep(lib(), "GC1", sheet).done);

    QString problem;
    const std::optional<SolverSheet> shown = SolverCommands::kept(lib(), "GC1", &problem);
    ASSERT_TRUE(shown) << problem.toStdString();
    const SolverCommands::Judged window =
        SolverCommands::judge(&lib(), "GC1", *shown, SolverCommands::kCandidatesAsTyped);
    ASSERT_TRUE(window.worked);
    ASSERT_EQ(window.candidates.size(), 4u);
    EXPECT_EQ(window.plausible, 1);
    // Every kind of reason is there: the neighbour, the condition and the circle.
    EXPECT_TRUE(window.candidates[1].reasons.value(0).contains("from GCN")) << window.candidates[1].reasons.join(" | ").toStdString();
    EXPECT_EQ(window.candidates[2].reasons, QStringList{"the condition A != 2 is not met"});
    EXPECT_EQ(window.candidates[3].reasons, QStringList{"outside the circle drawn"});

    const QJsonObject cli = jsonOf(SolverCommands::solve(lib(), "GC1", {}, std::nullopt, true)).object();
    EXPECT_EQ(cli["coordinates"].toString(), shown->coordinates);
    const QJsonArray candidates = cli["candidates"].toArray();
    ASSERT_EQ(candidates.size(), int(window.candidates.size()));
    for (int i = 0; i < candidates.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonObject c = candidates[i].toObject();
        const SolverCommands::Candidate &w = window.candidates[std::size_t(i)];
        EXPECT_EQ("A=" + c["values"].toObject()["A"].toString(), window.values(w).join(' '));
        EXPECT_DOUBLE_EQ(c["latitude"].toDouble(), w.result.latitude);
        EXPECT_DOUBLE_EQ(c["longitude"].toDouble(), w.result.longitude);
        EXPECT_EQ(c["plausible"].toBool(), w.plausible());
        QStringList reasons;
        for (const QJsonValue &r : c["reasons"].toArray())
            reasons << r.toString();
        EXPECT_EQ(reasons, w.reasons);
    }
}

// The window's page and the command line's figures are one set of figures;
// the page the window saves is the one `stats --html` writes.
TEST_F(FrontEndValuesTest, StatisticsGiveTheCommandLineTheWindowsFigures)
{
    importFinds();
    const std::optional<FindStats::Stats> window =
        StatisticsCommands::figures(lib(), QString(), lib().now().date(), nullptr);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->finds, 57);
    const QJsonDocument cli = jsonOf(StatisticsCommands::stats(lib(), QString(), lib().now().date(), true));
    EXPECT_EQ(cli, QJsonDocument::fromJson(StatisticsCommands::json(*window)));
    const Outcome summary = StatisticsCommands::stats(lib(), QString(), lib().now().date(), false);
    // The fixture's cache placed in April 2000 lies before the game's first month: said, and left out of the grid.
    const QString gameDays = QStringLiteral("2000-05 to %1").arg(lib().now().date().year() + 1);
    EXPECT_TRUE(summary.summary.startsWith("Finds\t57\nCaches placed outside " + gameDays + "\t1\nCaches found\t56\n"))
        << summary.summary.toStdString();

    const QString file = home() + "/finds.html";
    const Outcome saved = StatisticsCommands::savePage(lib(), QString(), lib().now().date(), file);
    EXPECT_EQ(saved.summary, "The statistics of 57 finds are in " + file + ".");
    QFile page(file);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_EQ(page.readAll(), StatisticsCommands::page(*window, "My finds", false));

    QString problem;
    EXPECT_FALSE(StatisticsCommands::figures(lib(), "No such list", lib().now().date(), &problem));
    EXPECT_EQ(problem, "There is no list named \"No such list\".");
}

// A rule confirmed in the window is checked by the command line, whose
// verdicts the window's table then shows; Check All gives the window what
// the command line prints.
TEST_F(FrontEndValuesTest, ChallengeChecksGiveTheWindowTheCommandLinesVerdicts)
{
    importFinds();
    Challenges::Rule streak = Challenges::defaultRule(Challenges::Family::Streak);
    streak.count = 10;
    Challenges::Rule day = Challenges::defaultRule(Challenges::Family::OneDay);
    day.count = 13;
    Challenges::Rule untyped = Challenges::defaultRule(Challenges::Family::Type);
    untyped.text.clear();
    EXPECT_EQ(ChallengeCommands::setRule(lib(), "GCN001", untyped).messages, QStringList{"This rule is not complete."});
    ASSERT_TRUE(ChallengeCommands::setRule(lib(), "GCN001", Challenges::defaultRule(Challenges::Family::DTGrid)).done);
    ASSERT_TRUE(ChallengeCommands::setRule(lib(), "GCN002", streak).done);
    ASSERT_TRUE(ChallengeCommands::setRule(lib(), "GCZ001", day).done);

    const QJsonArray cli = jsonOf(ChallengeCommands::check(lib(), "All", true, kNow)).array();
    ASSERT_EQ(cli.size(), 3);
    QString problem;
    const auto table = ChallengeCommands::challenges(lib(), &problem);
    ASSERT_TRUE(table) << problem.toStdString();
    std::map<QString, const ChallengeCommands::Challenge *> rows;
    for (const ChallengeCommands::Challenge &c : *table)
        rows[c.code] = &c;
    const auto checks = ChallengeCommands::checkAll(lib(), QString(), kNow, &problem);
    ASSERT_TRUE(checks) << problem.toStdString();
    ASSERT_EQ(checks->checked.size(), 3u);
    EXPECT_EQ(checks->qualify + checks->close + checks->notYet, 3);
    for (int i = 0; i < cli.size(); ++i) {
        const QJsonObject printed = cli[i].toObject();
        const ChallengeStore::Checked &checked = checks->checked[std::size_t(i)];
        SCOPED_TRACE(checked.code.toStdString());
        ASSERT_EQ(printed["code"].toString(), checked.code);
        ASSERT_TRUE(rows.count(checked.code));
        const ChallengeCommands::Challenge &row = *rows[checked.code];
        ASSERT_TRUE(row.kept);
        EXPECT_EQ(*row.kept, checked.rule);
        EXPECT_EQ(Challenges::verdictKey(row.verdict), printed["verdict"].toString());
        EXPECT_EQ(row.missing, printed["missingText"].toString());
        EXPECT_EQ(checked.result.verdict, row.verdict);
        EXPECT_EQ(checked.result.have, printed["have"].toInt());
        EXPECT_EQ(checked.result.need, printed["need"].toInt());
        QStringList evidence;
        for (const QJsonValue &f : printed["evidence"].toArray())
            evidence << f.toObject()["code"].toString();
        QStringList counted;
        for (const FindStats::Find &f : checked.result.evidence)
            counted << f.code;
        EXPECT_EQ(evidence, counted);
    }
    EXPECT_EQ(ChallengeCommands::check(lib(), "No such list", false, kNow).messages.value(0),
              "There is no list named \"No such list\" in the library (trovella-cli lists shows them).");
}

// The groups the window shows are the groups the command line prints, in
// words and in JSON, and the import says them too.
TEST_F(FrontEndValuesTest, WhatChangedGivesTheCommandLineTheWindowsGroups)
{
    import(copyFixture("library/refresh/week1/23456789.gpx", "23456789.gpx"));
    EXPECT_EQ(WhatChangedCommands::changes(lib(), false).summary, "No refresh has changed a cache yet.");
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    const Outcome imported =
        Commands::import(lib(), {copyFixture("library/refresh/week2/23456789.gpx", "23456789.gpx")});
    ASSERT_TRUE(imported.done) << imported.summary.toStdString();

    const std::optional<WhatChangedCommands::Changes> window = WhatChangedCommands::read(lib());
    ASSERT_TRUE(window);
    QStringList headings, shown;
    for (const WhatChangedCommands::Group &g : window->groups) {
        headings << g.heading;
        for (const ChangeRecord::Change &c : g.changes)
            shown << c.code + " " + ChangeRecord::key(c.what) + ": " + c.text();
    }
    EXPECT_EQ(headings, QStringList({"New logs", "Difficulty", "Terrain", "Moved", "Enabled, disabled or archived",
                                     "Attributes", "New in the query", "Gone from the query"}));

    const QJsonObject cli = jsonOf(WhatChangedCommands::changes(lib(), true)).object();
    EXPECT_EQ(cli["caches"].toInt(), int(window->codes.size()));
    EXPECT_EQ(cli["source"].toString(), window->source);
    QStringList printed;
    for (const QJsonValue &v : cli["changes"].toArray())
        printed << v["code"].toString() + " " + v["what"].toString() + ": " + v["text"].toString();
    EXPECT_EQ(printed, shown);

    const QString text = WhatChangedCommands::changes(lib(), false).summary;
    EXPECT_TRUE(imported.summary.endsWith(text)) << imported.summary.toStdString();
    QStringList printedHeadings;
    for (const QString &line : text.split('\n'))
        if (line.startsWith("  ") && !line.startsWith("    "))
            printedHeadings << line.trimmed().section(" (", 0, 0);
    EXPECT_EQ(printedHeadings, headings);
}

} // namespace

// The details pane reads a cache (a bounded part of its rows) and `show --json`
// prints the same cache whole: with fewer rows than the bound, the two agree
// on every fact, the lock, the images, the tour leg and the user's columns
// included; `lists --json` names the lists the library holds.
TEST_F(FrontEndValuesTest, ShowGivesTheCommandLineTheDetailsPanesCache)
{
    import(copyFixture("library/fidelity/roundtrip.gpx", "roundtrip.gpx"));
    QString error;
    ASSERT_GT(UserColumns::ensure(lib().connection(), UserColumns::Column{0, "Walk", UserColumns::Type::Text, 0, {}, false},
                                  &error), 0) << error.toStdString();
    ASSERT_TRUE(lib().connection().commit());
    ASSERT_TRUE(UserColumnCommands::setValue(lib(), "GC1RT01", "Walk", "along the mill race").done);
    ASSERT_TRUE(IgnoreCommands::setLocked(lib(), {"GC1RT01"}, true).done);
    ASSERT_TRUE(Commands::setNote(lib(), "GC1RT01", "Bring a torch").done);
    ASSERT_TRUE(Commands::makeList(lib(), "Walk", {"GC1RT01", "GC1RT02"}).done);
    ASSERT_TRUE(TourCommands::applyOrder(lib(), "Walk", {"GC1RT02", "GC1RT01"}).done);
    lib().connection().execute("update waypoints set cacheimages='https://img.example/mill.jpg The mill\nfile:///x/y.png',"
                               "watch='1',county='Kent' where gcid='GC1RT01'");
    ASSERT_TRUE(lib().connection().commit()) << lib().connection().errorMessage().toStdString();

    const std::optional<ShowCommands::Details> pane = ShowCommands::read(lib(), "GC1RT01", DetailsRows::kMostRows);
    ASSERT_TRUE(pane);
    const QJsonObject printed = jsonOf(ShowCommands::show(lib(), "GC1RT01", true)).object();

    // The cache's own values.
    for (const auto &[key, value] :
         std::vector<std::pair<QString, QString>>{{"code", pane->cache.code},       {"name", pane->cache.name},
                                                  {"type", pane->cache.type},       {"hint", pane->cache.hint},
                                                  {"status", pane->cache.status},   {"userNote", pane->cache.userNote},
                                                  {"owner", pane->cache.owner},      {"favorites", pane->header.favorites},
                                                  {"longDescription", pane->cache.longDescription}})
        EXPECT_EQ(printed[key].toString(), value) << key.toStdString();
    EXPECT_EQ(printed["userNote"].toString(), "Bring a torch");
    EXPECT_DOUBLE_EQ(printed["latitude"].toDouble(), pane->cache.latitude.toDouble());

    // What the library keeps beside the file's values.
    EXPECT_TRUE(pane->locked);
    EXPECT_EQ(printed["locked"].toBool(), pane->locked);
    ASSERT_EQ(pane->images.rows.size(), 2u);
    EXPECT_EQ(pane->images.rows[0].link, "https://img.example/mill.jpg");
    EXPECT_EQ(pane->images.rows[0].name, "The mill");
    const QJsonArray images = printed["images"].toArray();
    ASSERT_EQ(images.size(), 2);
    for (int i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images[i]["link"].toString(), pane->images.rows[size_t(i)].link);
        EXPECT_EQ(images[i]["name"].toString(), pane->images.rows[size_t(i)].name);
    }
    EXPECT_EQ(pane->gsak, QStringList({"Watched", "County: Kent"}));
    QStringList gsak;
    for (const QJsonValue &v : printed["gsak"].toArray())
        gsak << v.toString();
    EXPECT_EQ(gsak, pane->gsak);
    const ShowCommands::TourLeg *leg = pane->tourOf("Walk");
    ASSERT_NE(leg, nullptr);
    EXPECT_EQ(leg->place.number, 2);
    EXPECT_EQ(leg->place.fromCode, "GC1RT02");
    const QJsonArray tours = printed["tours"].toArray();
    ASSERT_EQ(tours.size(), 1);
    EXPECT_EQ(tours[0]["list"].toString(), "Walk");
    EXPECT_EQ(tours[0]["number"].toInt(), leg->place.number);
    EXPECT_EQ(tours[0]["of"].toInt(), leg->place.of);
    EXPECT_EQ(tours[0]["fromCode"].toString(), leg->place.fromCode);
    EXPECT_DOUBLE_EQ(tours[0]["km"].toDouble(), leg->place.km);
    const QJsonArray own = printed["userColumns"].toArray();
    ASSERT_EQ(own.size(), qsizetype(pane->userColumns.size()));
    for (int i = 0; i < own.size(); ++i) {
        EXPECT_EQ(own[i]["name"].toString(), pane->userColumns[size_t(i)].column.name);
        EXPECT_EQ(own[i]["value"].toString(), pane->userColumns[size_t(i)].value);
    }
    EXPECT_TRUE(std::any_of(pane->userColumns.begin(), pane->userColumns.end(), [](const UserColumns::Entry &e) {
        return e.column.name == "Walk" && e.value == "along the mill race";
    }));

    // The rows the file gave: logs newest first, waypoints, attributes, trackables.
    const QJsonArray logs = printed["logs"].toArray();
    ASSERT_EQ(logs.size(), qsizetype(pane->logs.size()));
    ASSERT_GE(logs.size(), 2);
    for (int i = 0; i < logs.size(); ++i) {
        EXPECT_EQ(logs[i]["id"].toString(), pane->logs[size_t(i)].id);
        EXPECT_EQ(logs[i]["text"].toString(), pane->logs[size_t(i)].text);
    }
    const QJsonArray waypoints = printed["waypoints"].toArray();
    ASSERT_EQ(waypoints.size(), qsizetype(pane->waypoints.rows.size()));
    ASSERT_GE(waypoints.size(), 1);
    for (int i = 0; i < waypoints.size(); ++i)
        EXPECT_EQ(waypoints[i]["code"].toString(), pane->waypoints.rows[size_t(i)].code);
    const QJsonArray attributes = printed["attributes"].toArray();
    ASSERT_EQ(attributes.size(), qsizetype(pane->attributes.rows.size()));
    ASSERT_GE(attributes.size(), 1);
    for (int i = 0; i < attributes.size(); ++i) {
        EXPECT_EQ(attributes[i]["id"].toInt(), pane->attributes.rows[size_t(i)].id);
        EXPECT_EQ(attributes[i]["has"].toBool(), pane->attributes.rows[size_t(i)].has);
    }
    const QJsonArray trackables = printed["trackables"].toArray();
    ASSERT_EQ(trackables.size(), qsizetype(pane->trackables.rows.size()));
    ASSERT_GE(trackables.size(), 1);
    for (int i = 0; i < trackables.size(); ++i)
        EXPECT_EQ(trackables[i]["ref"].toString(), pane->trackables.rows[size_t(i)].ref);

    // The text form says the same facts.
    const Outcome text = ShowCommands::show(lib(), "GC1RT01", false);
    EXPECT_TRUE(text.summary.contains("\nLocked: ")) << text.summary.toStdString();
    EXPECT_TRUE(text.summary.contains("\nGSAK: Watched · County: Kent\n")) << text.summary.toStdString();
    EXPECT_TRUE(text.summary.contains("\nTour of Walk: " + TourCommands::legText(leg->place) + "\n")) << text.summary.toStdString();
    EXPECT_TRUE(text.summary.contains("\nImage: https://img.example/mill.jpg The mill\n")) << text.summary.toStdString();
    EXPECT_TRUE(text.summary.contains("\nWalk: along the mill race\n")) << text.summary.toStdString();

    // The lists, as the library names them.
    const std::optional<std::vector<LibraryManager::ListName>> names = Commands::listNames(lib());
    ASSERT_TRUE(names);
    const QJsonArray lists = jsonOf(Commands::lists(lib(), true)).array();
    ASSERT_EQ(lists.size(), qsizetype(names->size()));
    for (int i = 0; i < lists.size(); ++i) {
        EXPECT_EQ(lists[i]["name"].toString(), names->at(size_t(i)).name);
        EXPECT_EQ(lists[i]["smart"].toBool(), names->at(size_t(i)).smart);
    }
    EXPECT_TRUE(std::any_of(names->begin(), names->end(), [](const LibraryManager::ListName &l) { return l.name == "Walk"; }));
}

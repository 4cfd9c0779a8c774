// The log composer answers through one workspace function: the drafts the
// window is given and what trovella-cli compose prints (its JSON) and writes
// (the drafts file) are the same, on one library.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "CoreTest.h"
#include "core/Library.h"
#include "core/compose/OwnLogStore.h"
#include "core/compose/LogTemplates.h"
#include "workspace/ComposeCommands.h"

namespace {

struct ComposeCommandsTest : CoreLibraryTest {
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        LibrarySettings s = lib().settings();
        s.finderId = "4711";
        lib().setSettings(s);
        import(copyFixture("compose/day.gpx", "day.gpx"));
    }
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(ComposeCommandsTest, TheCommandLinePrintsAndWritesTheWindowsDrafts)
{
    const QString notes = writeFile("geocache_visits.txt", "GCK005,2024-03-01T10:30Z,Found it,\"Steep\"\r\n"
                                                           "GCK003,2024-03-01T10:00Z,Found it,\"Easy\"\r\n"
                                                           "GCK002,2024-03-01T11:00Z,Didn't find it,\"Muggles\"\r\n");
    ComposeCommands::Request request;
    request.story = "Hike with [USER].";
    request.zone = QTimeZone::utc();
    request.today = QDate(2024, 3, 2);
    const std::vector<std::pair<QString, QString>> overrides{{"Found it", "[STORY] #[NUMBER] [NAME]: [NOTE]"}};

    // The window's values.
    QString problem;
    const auto visits = ComposeCommands::visits(notes, &problem);
    ASSERT_TRUE(visits) << problem.toStdString();
    auto templates = ComposeCommands::templates(&problem);
    ASSERT_TRUE(templates);
    (*templates)["Found it"] = overrides[0].second;
    const auto drafts = ComposeCommands::drafts(lib(), *visits, *templates, request, &problem);
    ASSERT_TRUE(drafts);
    ASSERT_EQ(drafts->size(), 3u);
    EXPECT_EQ((*drafts)[0].text, "Hike with Trovella Tester. #3 Castle View: Easy");
    EXPECT_EQ((*drafts)[1].text, "Hike with Trovella Tester. #4 Forest Path: Steep");

    // The command line's.
    const QString out = home() + "/drafts.txt";
    const Outcome printed = ComposeCommands::compose(lib(), notes, out, request, overrides, true);
    ASSERT_TRUE(printed.done) << printed.messages.join(" | ").toStdString();
    const QJsonArray json = QJsonDocument::fromJson(printed.summary.toUtf8()).array();
    ASSERT_EQ(json.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const LogComposer::Draft &d = (*drafts)[std::size_t(i)];
        const QJsonObject o = json[i].toObject();
        EXPECT_EQ(o["code"].toString(), d.visit.code);
        EXPECT_EQ(o["name"].toString(), d.name);
        EXPECT_EQ(o["type"].toString(), d.visit.type);
        EXPECT_EQ(o["time"].toString(), d.visit.when.toString(Qt::ISODate));
        EXPECT_EQ(o["number"].toInt(), d.number);
        EXPECT_EQ(o["text"].toString(), d.text);
        EXPECT_EQ(o["marks"].toArray().size(), int(d.marks.size()));
    }
    EXPECT_EQ(readAll(out), FieldNotes::encode(LogComposer::asNotes(*drafts)));
    // The window's save writes the same bytes.
    const QString saved = home() + "/saved.txt";
    EXPECT_TRUE(ComposeCommands::saveDrafts(*drafts, saved).done);
    EXPECT_EQ(readAll(saved), readAll(out));
}

TEST_F(ComposeCommandsTest, TheSummaryNamesTheMarksAndBadInputIsSaid)
{
    const QString notes = writeFile("geocache_visits.txt", "GCK003,2024-03-01T10:00Z,Found it,\"Easy\"\r\n");
    ComposeCommands::Request request;
    request.zone = QTimeZone::utc();
    const QString out = home() + "/drafts.txt";
    const Outcome done = ComposeCommands::compose(lib(), notes, out, request, {{"Found it", "[NAME] [OOPS]"}}, false);
    ASSERT_TRUE(done.done);
    EXPECT_EQ(done.summary, "1 draft written to " + out + "\nGCK003: [OOPS] is no placeholder: it is left as typed.");

    QString problem;
    EXPECT_FALSE(ComposeCommands::templateArgument("Found=x", &problem));
    EXPECT_NE(problem.indexOf("Webcam Photo Taken"), -1);
    const auto t = ComposeCommands::templateArgument("didn't find it=Next time. = soon", &problem);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->first, "Didn't find it");
    EXPECT_EQ(t->second, "Next time. = soon");

    const Outcome missing = ComposeCommands::compose(lib(), home() + "/none.txt", out, request, {}, false);
    EXPECT_FALSE(missing.done);
    ASSERT_FALSE(missing.messages.isEmpty());
    EXPECT_TRUE(missing.messages[0].startsWith("The field notes could not be read:"));
    const Outcome unwritable = ComposeCommands::compose(lib(), notes, home() + "/no/such/folder/d.txt", request, {}, false);
    EXPECT_FALSE(unwritable.done);
}

TEST_F(ComposeCommandsTest, TheCachesFoundOnADayAreItsVisitsInTheOrderOfTheirFinds)
{
    // The user is two hours east of UTC; the finds are stored as the user's clock read them.
    const QTimeZone zone(2 * 3600);
    const auto find = [&](const char *code, int day, int hour, int minute) {
        const QDateTime local(QDate(2024, 3, day), QTime(hour, minute), zone);
        QString error;
        ASSERT_TRUE(OwnLogStore::store(lib(), {code, "Found it", local.toUTC(), "log"}, zone, &error))
            << error.toStdString();
    };
    find("GCK003", 1, 23, 59);   // the day before
    find("GCK005", 2, 23, 59);
    find("GCK001", 3, 0, 1);     // the day after
    find("GCK002", 2, 10, 0);    // a cache found before, found again
    find("GCK004", 2, 0, 1);
    // A find dated by hand, with no log of the user's that day.
    lib().connection().execute("update waypoints set lastfound='2024-03-02 12:30:00' where gcid='GCK003'");

    QString problem;
    const auto visits = ComposeCommands::visitsFoundOn(lib(), QDate(2024, 3, 2), zone, &problem);
    ASSERT_TRUE(visits) << problem.toStdString();
    QStringList seen;
    for (const FieldNotes::Note &v : *visits) {
        EXPECT_EQ(v.type, "Found it");
        EXPECT_TRUE(v.text.isEmpty());
        seen << v.code + " " + v.when.toTimeZone(zone).toString("yyyy-MM-dd HH:mm");
    }
    EXPECT_EQ(seen, QStringList({"GCK004 2024-03-02 00:01", "GCK002 2024-03-02 10:00", "GCK003 2024-03-02 12:30",
                                 "GCK005 2024-03-02 23:59"}));
    // Composed, they are the day's finds in order.
    ComposeCommands::Request request;
    request.zone = zone;
    const auto drafts = ComposeCommands::drafts(lib(), *visits, LogTemplates::defaults(), request, &problem);
    ASSERT_TRUE(drafts);
    ASSERT_EQ(drafts->size(), 4u);
    EXPECT_EQ((*drafts)[0].name, "Challenge: Two Traditionals");

    // A day without a find says so.
    EXPECT_FALSE(ComposeCommands::visitsFoundOn(lib(), QDate(2024, 3, 4), zone, &problem));
    EXPECT_EQ(problem, "You marked no cache found on 2024-03-04.");
}

} // namespace

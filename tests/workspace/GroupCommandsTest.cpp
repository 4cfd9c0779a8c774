// The finds of the people the user caches with: My Finds files imported under
// the people's names, the rule "Found by" none of / any of them, their figures
// side by side (the window's table and trovella-cli stats --people print the
// same values), and their finds carried by Copy to Library.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "CoreTest.h"
#include "core/Library.h"
#include "core/database/SmartSql.h"
#include "core/library/LibraryCopy.h"
#include "workspace/GroupCommands.h"

namespace {

struct GroupCommandsTest : CoreLibraryTest {
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        import(copyFixture("group/area.gpx", "area.gpx"));
        ASSERT_EQ(codes(), QStringList({"GCG001", "GCG002", "GCG003", "GCG004", "GCG005"}));
    }
    Outcome importFinds(const QString &person, const QString &fixture)
    {
        return GroupCommands::importFindsOf(lib(), person, {copyFixture("group/" + fixture, fixture)});
    }
    // The codes a list of the one rule "Found by" <operation> <people> shows.
    static QStringList foundBy(const QString &operation, const QString &people)
    {
        SmartListManager::SmartListRules rules;
        rules.rules.push_back({"Found by", operation, people});
        const QString sql = SmartListManager::CreateSmartSQL(lib(), SmartListManager::CreateSmartXML(rules));
        QStringList out;
        for (auto rs = lib().connection().select(sql); !rs->eof(); rs->moveNext())
            out << rs->field("gcid");
        EXPECT_FALSE(lib().connection().error()) << sql.toStdString();
        out.sort();
        return out;
    }
};

TEST_F(GroupCommandsTest, TwoPeoplesFindsAreKeptUnderTheirNamesAndTheUsersOwnStayAsTheyWere)
{
    const QString before = snapshot();
    const Outcome ann = importFinds("Ann", "ann.gpx");
    ASSERT_TRUE(ann.done) << ann.messages.join('\n').toStdString();
    // Her site name is not the name she is kept under: the file's finder with the most finds is hers.
    EXPECT_EQ(ann.summary, "3 finds of Ann (logged as \"AnnOnTheTrail\") from ann.gpx");
    ASSERT_TRUE(importFinds(" Bob ", "bob.gpx").done);
    EXPECT_EQ(GroupCommands::people(lib()), QStringList({"Ann", "Bob"}));
    // The caches, their logs and the user's found status are what they were.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(count("select count(*) from waypoints where foundstatus='Found'"), 0);
    // A file imported again for a person takes the place of the finds kept, never doubles them.
    ASSERT_TRUE(importFinds("Ann", "ann.gpx").done);
    EXPECT_EQ(count("select count(*) from peoplefinds where person='Ann'"), 3);
    // Refused: a name that cannot be one, a file without finds, a seventh person.
    EXPECT_EQ(importFinds("Ann, Bob", "ann.gpx").messages, QStringList{"A person's name has no comma."});
    const QString noFinds = writeFile("nofinds.gpx", "<?xml version=\"1.0\"?><gpx version=\"1.0\" "
                                                     "xmlns=\"http://www.topografix.com/GPX/1/0\"><wpt lat=\"47\" "
                                                     "lon=\"8\"><name>GCG001</name></wpt></gpx>");
    const Outcome none = GroupCommands::importFindsOf(lib(), "Cy", {noFinds});
    EXPECT_FALSE(none.done);
    EXPECT_EQ(none.messages, QStringList{QDir::toNativeSeparators(noFinds) + " holds no find log."});
    EXPECT_FALSE(GroupCommands::people(lib()).contains("Cy"));
    for (const char *p : {"Dee", "Eve", "Fay", "Gil"})
        importFinds(p, "bob.gpx");
    const Outcome seventh = importFinds("Hal", "bob.gpx");
    EXPECT_EQ(seventh.messages, QStringList{"The library keeps the finds of at most 6 people."});
    EXPECT_TRUE(importFinds("Bob", "bob.gpx").done);   // a person kept already may come again
}

TEST_F(GroupCommandsTest, TheRuleFoundByFindsTheCachesOfTheChosenPeople)
{
    ASSERT_TRUE(importFinds("Ann", "ann.gpx").done);
    ASSERT_TRUE(importFinds("Bob", "bob.gpx").done);
    const struct {
        const char *operation, *people;
        QStringList listed;
    } cases[] = {
        {"none of", "Ann", {"GCG003", "GCG004", "GCG005"}},
        {"none of", "Bob", {"GCG001", "GCG004"}},
        {"none of", "Ann,Bob", {"GCG004"}},
        {"none of", " Bob , Ann ", {"GCG004"}},
        {"any of", "Ann,Bob", {"GCG001", "GCG002", "GCG003", "GCG005"}},
        {"any of", "Bob", {"GCG002", "GCG003", "GCG005"}},
        // Nobody the library keeps: no cache is found by them.
        {"none of", "Cy", {"GCG001", "GCG002", "GCG003", "GCG004", "GCG005"}},
        {"any of", "Cy", {}},
        // A name is a value, never a piece of the statement.
        {"none of", "Ann') or 1=1 --", {"GCG001", "GCG002", "GCG003", "GCG004", "GCG005"}},
        {"any of", "x' union select gcid from waypoints --", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(foundBy(c.operation, c.people), c.listed) << c.operation << " " << c.people;
    EXPECT_EQ(count("select count(*) from waypoints"), 5);
}

TEST_F(GroupCommandsTest, TheFiguresSideBySideAreTheWindowsAndTheCommandLines)
{
    ASSERT_TRUE(importFinds("Ann", "ann.gpx").done);
    ASSERT_TRUE(importFinds("Bob", "bob.gpx").done);
    QString problem;
    const GroupCommands::Comparison c = GroupCommands::compare(lib(), {}, &problem);
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    ASSERT_EQ(c.people, QStringList({"Ann", "Bob"}));
    QStringList table;
    for (const auto &r : c.rows)
        table << r.label + ": " + r.values.join(" | ");
    // GCG900 is not in the library and counts all the same, by what Ann's file says of it.
    EXPECT_EQ(table, QStringList({"Finds: 3 | 3", "Caches found: 3 | 3", "First find: 2022-12-24 | 2024-03-03",
                                  "Newest find: 2024-02-10 | 2024-07-07", "D/T pairs found (of 81): 2 | 3",
                                  "Event Cache: 0 | 1", "Multi-cache: 1 | 1", "Traditional Cache: 2 | 0",
                                  "Unknown Cache: 0 | 1", "Difficulty 1: 0 | 1", "Difficulty 1.5: 2 | 0",
                                  "Difficulty 3: 1 | 1", "Difficulty 4: 0 | 1", "Terrain 1: 0 | 1", "Terrain 2: 3 | 1",
                                  "Terrain 4.5: 0 | 1"}));

    // The command line: the same table, and the JSON of the same figures.
    const Outcome text = GroupCommands::stats(lib(), {"Bob", "Ann"}, false);
    ASSERT_TRUE(text.done);
    EXPECT_TRUE(text.summary.startsWith("\tBob\tAnn\nFinds\t3\t3\nCaches found\t3\t3\nFirst find\t2024-03-03\t2022-12-24\n"))
        << text.summary.toStdString();
    const Outcome json = GroupCommands::stats(lib(), {"Ann"}, true);
    const QJsonArray people = QJsonDocument::fromJson(json.summary.toUtf8()).array();
    ASSERT_EQ(people.size(), 1);
    EXPECT_EQ(people[0]["person"].toString(), "Ann");
    EXPECT_EQ(people[0]["finds"].toInt(), c.figures[0].finds);
    EXPECT_EQ(people[0]["last"].toString(), c.figures[0].last);
    EXPECT_EQ(people[0]["byType"]["Traditional Cache"].toInt(), 2);
    EXPECT_EQ(people[0]["dtPairs"].toInt(), 2);
    // A person the library does not keep is said, with those it keeps.
    const Outcome unknown = GroupCommands::stats(lib(), {"Ann", "Cy"}, false);
    EXPECT_EQ(unknown.messages, QStringList{"The library keeps no finds of Cy (it keeps those of: Ann, Bob)."});
}

TEST_F(GroupCommandsTest, ThePeoplesFindsGoWithTheirCachesToAnotherLibrary)
{
    ASSERT_TRUE(importFinds("Ann", "ann.gpx").done);
    ASSERT_TRUE(importFinds("Bob", "bob.gpx").done);
    QDir(home()).mkpath("elsewhere");
    LibrarySettings settings = testSettings();
    settings.name = "Other";
    std::unique_ptr<Library> other = Library::open(home() + "/elsewhere/Other.rsd", settings).library;
    ASSERT_TRUE(other);
    ASSERT_TRUE(LibraryCopy::copyCaches(lib(), *other, {"GCG002", "GCG003"}).ok);
    // Twice: nothing doubles.
    ASSERT_TRUE(LibraryCopy::copyCaches(lib(), *other, {"GCG002"}).ok);
    QStringList rows;
    auto q = other->connection().select("select person||' '||gcid||' '||logtype from peoplefinds order by 1");
    for (; !q->eof(); q->moveNext())
        rows << q->idxField(1);
    EXPECT_EQ(rows, QStringList({"Ann GCG002 Found it", "Bob GCG002 Found it", "Bob GCG003 Found it"}));
}

} // namespace

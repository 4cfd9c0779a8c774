// Challenges checked offline: the twelve rule families as one table (each
// with finds that qualify, finds one short, naming what is missing where the
// rule names it, and finds far off), the caches that would close a gap
// against a scan that tries every cache not found, the proposer on listings'
// words, and the rules and verdicts in the library through a refresh, Copy
// to Library, Undo and a delete.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <memory>
#include <set>

#include "CoreTest.h"
#include "core/Library.h"
#include "core/challenges/ChallengeStore.h"
#include "core/challenges/Challenges.h"
#include "core/database/ListColumns.h"
#include "core/database/MapWorker.h"
#include "core/edits/EditHistory.h"
#include "core/library/DuplicateQuestion.h"
#include "core/library/LibraryCopy.h"
#include "core/library/LibraryManager.h"
#include "core/database/SmartSql.h"
#include "core/tools/GPSConvert.h"

namespace {

using Challenges::Family;
using Challenges::Rule;
using Challenges::Verdict;
using FindStats::FoundCache;

// One find of a made-up cache: found on 2020-01-01 plus `i` days unless told otherwise.
FoundCache found(int i)
{
    // Each field of a find gets a plain default (a Traditional in Switzerland, Bern, D2/T2, placed
    // 2015-06-01, 5 km away), so a family case only has to change the field its rule looks at.
    FoundCache c;
    // The code is the index plus one, padded to five digits: i = 0 gives "GC00001" and i = 41
    // gives "GC00042", so every find in a run has its own code.
    c.find.code = QStringLiteral("GC%1").arg(i + 1, 5, 10, QLatin1Char('0'));
    c.find.name = QStringLiteral("Cache ") + c.find.code;
    c.find.date = QDate(2020, 1, 1).addDays(i);
    c.type = QStringLiteral("Traditional Cache");
    c.country = QStringLiteral("Switzerland");
    c.state = QStringLiteral("Bern");
    c.owner = QStringLiteral("owner");
    c.difficulty = c.terrain = 2;
    c.placed = QDate(2015, 6, 1);
    c.km = 5;
    return c;
}

// Starts from the family's default rule and replaces only its count; the range and list rules
// below pass 0 and then set their own fields.
Rule rule(Family f, int n)
{
    Rule r = Challenges::defaultRule(f);
    r.count = n;
    return r;
}

// `k` finds, the i-th made by `make`, numbered in order.
std::vector<FoundCache> finds(int k, const std::function<void(FoundCache &, int)> &make)
{
    std::vector<FoundCache> out;
    // The maker runs after the defaults so that it can override them, and the number is set after
    // the maker so that no maker can change it.
    for (int i = 0; i < k; ++i) {
        FoundCache c = found(i);
        make(c, i);
        // The numbers run 1..k in list order, and the tests compare the evidence numbers against
        // this order.
        c.find.number = i + 1;
        out.push_back(c);
    }
    return out;
}

// One row of the family table, checked three ways: with exactly `need` qualifying finds, with one
// fewer, and with `far` finds.
struct FamilyCase {
    const char *name;
    Rule rule;
    int need;                                     // finds that qualify (each adds one to the count)
    int far;                                      // finds far off
    std::function<void(FoundCache &, int)> make;  // the i-th find
    QString lastMissing;                          // named when one short (empty: the rule names none)
};

// The rules that need more than a count are built here, before the table, so that the table rows
// can use them by value.
std::vector<FamilyCase> familyCases()
{
    // Nine ratings from 1 to 5 in half steps, giving 9 × 9 = 81 D/T cells.
    const double ratings[] = {1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5};
    // With count 0 and the years 2001 to 2001, the rule asks for every month of that year, which
    // is why its row needs 12 finds.
    Rule placedRange = rule(Family::PlacedMonths, 0);
    placedRange.fromYear = 2001;
    placedRange.toYear = 2001;
    Rule type = rule(Family::Type, 10);
    type.text = "Letterbox Hybrid";
    Rule listed = rule(Family::Regions, 0);
    listed.names = QStringList{"Norway", "Germany", "Switzerland", "Austria"};
    Rule older = rule(Family::OlderThan, 5);
    older.before = QDate(2003, 1, 1);
    Rule withAttribute = rule(Family::Attributes, 5);
    withAttribute.attribute = 6;
    Rule distance = rule(Family::Distance, 3);
    distance.km = 1000;
    return {
        {"DTGrid", rule(Family::DTGrid, 81), 81, 10,
         [=](FoundCache &c, int i) {
             // Index i walks the grid row by row: i / 9 picks the difficulty and i % 9 the
             // terrain, so i = 0 is D1/T1 and i = 80 is D5/T5. With 80 finds the only cell left
             // empty is "D5/T5".
             c.difficulty = ratings[i / 9];
             c.terrain = ratings[i % 9];
         },
         "D5/T5"},
        {"DTGridOfN", rule(Family::DTGrid, 20), 20, 10,
         [=](FoundCache &c, int i) {
             // The same walk, but with a count of 20 any further cell would do, so no single
             // missing cell is named.
             c.difficulty = ratings[i / 9];
             c.terrain = ratings[i % 9];
         },
         ""},
        // Through 2024, a leap year: the last day missing is 31 December.
        {"Calendar", rule(Family::Calendar, 366), 366, 100,
         [](FoundCache &c, int i) { c.find.date = QDate(2024, 1, 1).addDays(i); }, "12-31"},
        {"PlacedMonthsRange", placedRange, 12, 3,
         [](FoundCache &c, int i) { c.placed = QDate(2001, i + 1, 15); }, "2001-12"},
        {"PlacedMonthsN", rule(Family::PlacedMonths, 30), 30, 5,
         [](FoundCache &c, int i) { c.placed = QDate(2000, 5, 1).addMonths(i); }, ""},
        {"Type", type, 10, 2, [](FoundCache &c, int) { c.type = "Letterbox Hybrid"; }, ""},
        {"RegionsListed", listed, 4, 1,
         [](FoundCache &c, int i) { c.country = QStringList{"Norway", "germany", "Switzerland", "Austria"}[i]; },
         "Austria"},
        {"RegionsN", rule(Family::Regions, 12), 12, 2,
         [](FoundCache &c, int i) { c.country = QStringLiteral("Land %1").arg(i); }, ""},
        // Across a year's end.
        {"Streak", rule(Family::Streak, 20), 20, 5,
         [](FoundCache &c, int i) { c.find.date = QDate(2023, 12, 20).addDays(i); }, ""},
        {"OneDay", rule(Family::OneDay, 20), 20, 5, [](FoundCache &c, int) { c.find.date = QDate(2024, 6, 15); }, ""},
        {"Owners", rule(Family::Owners, 30), 30, 5, [](FoundCache &c, int i) { c.owner = QStringLiteral("Owner%1").arg(i); },
         ""},
        {"OlderThan", older, 5, 1, [](FoundCache &c, int i) { c.placed = QDate(2002, 12, 31).addDays(-i); }, ""},
        {"AttributeX", withAttribute, 5, 1, [](FoundCache &c, int) { c.attributes = {1, 6, 40}; }, ""},
        {"AttributesDistinct", rule(Family::Attributes, 20), 20, 4,
         [](FoundCache &c, int i) { c.attributes = {i + 1}; }, ""},
        {"Alphabet", rule(Family::Alphabet, 26), 26, 5,
         [](FoundCache &c, int i) { c.find.name = QString(QChar('A' + i)) + QStringLiteral("lpine view"); }, "Z"},
        {"Distance", distance, 3, 0, [](FoundCache &c, int i) { c.km = 1000 + i; }, ""},
    };
}

// For each family there are three checks: `need` finds plus one repeat must qualify, `need` − 1
// must be Close and one short, and `far` must be Not.
TEST(ChallengeFamilies, EachQualifiesIsCloseOneShortAndNotFarOff)
{
    // Collecting the families seen and comparing their number with FamilyCount at the end means a
    // new family fails this test until it has a row.
    std::set<Family> covered;
    for (const FamilyCase &fc : familyCases()) {
        SCOPED_TRACE(fc.name);
        covered.insert(fc.rule.family);
        Challenges::Finds f;
        // A fixed day keeps the results off the clock. The home must be set, because without one
        // the Distance rule cannot be met (see the end of the next test).
        f.today = QDate(2025, 12, 14);
        f.home = true;
        // Besides: a find that counts for nothing new (a second find of the first kind).
        f.found = finds(fc.need, fc.make);
        // A copy of the first find, with a new number and the last find's date, meets the same
        // condition as a find already counted and adds no new day. So `have` stays at `need`, and
        // the evidence must leave this extra find out.
        FoundCache again = f.found.front();
        again.find.number = fc.need + 1;
        again.find.date = f.found.back().find.date;
        f.found.push_back(again);

        Challenges::Result r = Challenges::check(fc.rule, f);
        EXPECT_EQ(r.verdict, Verdict::Qualifies);
        EXPECT_EQ(r.have, fc.need);
        EXPECT_EQ(r.need, fc.need);
        EXPECT_TRUE(r.missing.isEmpty());
        EXPECT_TRUE(r.missingText.isEmpty());
        // The evidence: the finds that count, in order.
        ASSERT_EQ(int(r.evidence.size()), fc.need);
        for (std::size_t i = 0; i < r.evidence.size(); ++i)
            EXPECT_EQ(r.evidence[i].number, int(i) + 1);

        // One find fewer. For example, Calendar from 2024-01-01 with 365 finds stops at 12-30, so
        // the text reads "1 more…: 12-31".
        f.found = finds(fc.need - 1, fc.make);
        r = Challenges::check(fc.rule, f);
        EXPECT_EQ(r.verdict, Verdict::Close);
        EXPECT_EQ(r.have, fc.need - 1);
        EXPECT_TRUE(r.missingText.startsWith("1 more")) << r.missingText.toStdString();
        if (!fc.lastMissing.isEmpty()) {
            EXPECT_EQ(r.missing, QStringList{fc.lastMissing});
            EXPECT_TRUE(r.missingText.endsWith(": " + fc.lastMissing)) << r.missingText.toStdString();
        }

        // For Distance `far` is 0, so this checks that no finds at all give Not with no evidence.
        f.found = finds(fc.far, fc.make);
        r = Challenges::check(fc.rule, f);
        EXPECT_EQ(r.verdict, Verdict::Not);
        EXPECT_EQ(r.have, fc.far);
        EXPECT_EQ(int(r.evidence.size()), fc.far);
    }
    // The table must hold at least one row for each family.
    EXPECT_EQ(int(covered.size()), Challenges::FamilyCount);
}

TEST(ChallengeFamilies, TheCountsFollowTheFamiliesRules)
{
    Challenges::Finds f;
    f.today = QDate(2025, 12, 14);
    f.home = true;
    // A streak broken by one day counts its longest run; a leap day fills its own calendar cell.
    f.found = finds(12, [](FoundCache &c, int i) { c.find.date = QDate(2024, 2, 20).addDays(i < 6 ? i : i + 1); });
    Challenges::Result r = Challenges::check(rule(Family::Streak, 10), f);
    EXPECT_EQ(r.have, 6);
    EXPECT_EQ(r.evidence.front().date, QDate(2024, 2, 20));   // the first of the two longest
    r = Challenges::check(rule(Family::Calendar, 366), f);
    EXPECT_EQ(r.have, 12);
    EXPECT_FALSE(r.missing.contains("02-29"));
    EXPECT_TRUE(r.missing.contains("02-26"));
    // A cache found twice in a day counts once for that day; owners and names ignore case and accents.
    f.found = finds(4, [](FoundCache &c, int i) {
        c.find.date = QDate(2024, 6, 15);
        c.find.code = i < 2 ? "GCSAME" : c.find.code;
        c.owner = i % 2 ? "alice" : "Alice";
        c.find.name = i == 3 ? QString::fromUtf8("Ölberg") : "oak";
    });
    EXPECT_EQ(Challenges::check(rule(Family::OneDay, 10), f).have, 3);
    EXPECT_EQ(Challenges::check(rule(Family::Owners, 10), f).have, 1);
    EXPECT_EQ(Challenges::check(rule(Family::Alphabet, 26), f).have, 1);
    // The distance rule without a home is not met, and says why.
    f.home = false;
    Rule far = rule(Family::Distance, 1);
    far.km = 1;
    r = Challenges::check(far, f);
    EXPECT_EQ(r.verdict, Verdict::Not);
    EXPECT_EQ(r.missingText, "No home is set.");
}

// Each default rule, and each table rule, must come back unchanged when written out as family key
// plus parameter text and read back in.
TEST(ChallengeRules, TheStoredTextGivesTheRuleBackAndRefusesWhatIsNoRule)
{
    for (int i = 0; i < Challenges::FamilyCount; ++i) {
        const Rule r = Challenges::defaultRule(Family(i));
        const auto back = Challenges::readRule(Challenges::familyKey(r.family), Challenges::parametersText(r));
        ASSERT_TRUE(back) << Challenges::familyKey(r.family).toStdString();
        EXPECT_TRUE(*back == r);
    }
    for (const FamilyCase &fc : familyCases()) {
        const auto back = Challenges::readRule(Challenges::familyKey(fc.rule.family), Challenges::parametersText(fc.rule));
        ASSERT_TRUE(back) << fc.name;
        // The table rules are compared by their written text rather than with ==, so the round
        // trip must give back the same parameters.
        EXPECT_EQ(Challenges::parametersText(*back), Challenges::parametersText(fc.rule)) << fc.name;
    }
    // readRule must reject each of these: a count above the 81 grid cells, a count of zero, text
    // that is not JSON, an unknown family key, an unknown kind of region, a "before" that is no
    // date, and a year range that runs backwards.
    EXPECT_FALSE(Challenges::readRule("dt", "{\"n\":82}"));
    EXPECT_FALSE(Challenges::readRule("dt", "{\"n\":0}"));
    EXPECT_FALSE(Challenges::readRule("calendar", "not json"));
    EXPECT_FALSE(Challenges::readRule("nosuch", "{\"n\":1}"));
    EXPECT_FALSE(Challenges::readRule("regions", "{\"of\":\"planets\",\"n\":3}"));
    EXPECT_FALSE(Challenges::readRule("older", "{\"before\":\"someday\",\"n\":3}"));
    EXPECT_FALSE(Challenges::readRule("placed", "{\"from\":2010,\"to\":2005}"));
}

// The proposer reads a listing's name and HTML description. Each case pins both the family it
// picks and the exact parameter text.
TEST(ChallengeProposer, TheListingsWordsSuggestTheFamilyAndItsNumbers)
{
    const QDate today(2025, 12, 14);
    const struct {
        const char *name, *description, *family, *parameters;
    } cases[] = {
        {"Fizzy Challenge", "<p>Find a cache of each of the <b>81</b> D/T combinations.</p>", "dt", "{\"n\":81}"},
        {"The Grid", "Fill 40 cells of your difficulty/terrain grid.", "dt", "{\"n\":40}"},
        {"Jasmer Challenge", "Find caches placed in every month from 2000 to 2004.", "placed", "{\"from\":2000,\"to\":2004}"},
        {"Jasmer light", "A Jasmer: caches hidden in 60 different months.", "placed", "{\"n\":60}"},
        {"Challenge: 366", "Have a find on every day of the year (the calendar).", "calendar", "{\"n\":366}"},
        {"Streak Challenge", "Find a cache on 100 consecutive days.", "streak", "{\"n\":100}"},
        {"Busy day", "Find 50 caches in one day.", "oneday", "{\"n\":50}"},
        {"Border hopper challenge", "Find caches in 10 countries.", "regions", "{\"n\":10,\"of\":\"countries\"}"},
        {"A to Z challenge", "Find caches whose names begin with each letter of the alphabet.", "alphabet", "{\"n\":26}"},
        {"Owner challenge", "Find caches of 200 different owners.", "owners", "{\"n\":200}"},
        {"Letterbox challenge", "Find 25 letterbox caches.", "type", "{\"n\":25,\"type\":\"Letterbox Hybrid\"}"},
        // The number a few words after the family's word; a "<" that opens no tag hides nothing.
        {"Run challenge", "A streak of days: 45 of them.", "streak", "{\"n\":45}"},
        {"Keep going", "Terrain < 2 does not count. Find caches on 40 consecutive days<br>", "streak", "{\"n\":40}"},
    };
    // The year span for "Jasmer" (2000 to 2004) becomes a from/to range, while "60 different
    // months" becomes a plain count. Both land in the same family.
    for (const auto &c : cases) {
        const std::optional<Rule> r = Challenges::propose(c.name, c.description, today);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(Challenges::familyKey(r->family), QString(c.family)) << c.name;
        EXPECT_EQ(Challenges::parametersText(*r), QString(c.parameters)) << c.name;
    }
    // A listing whose words name no family gives no rule at all.
    EXPECT_FALSE(Challenges::propose("Bridge puzzle", "Solve the puzzle to find the final.", today));
}

// A cache counts as a challenge only if its type is Unknown or Mystery, and then only if the flag
// is true or the name holds "challenge" in any case. A Traditional is not one even with both.
TEST(ChallengeCaches, AMysteryWithTheAttributeOrTheWordIsOne)
{
    EXPECT_TRUE(Challenges::isChallenge("Unknown Cache", "Fizzy", true));
    EXPECT_TRUE(Challenges::isChallenge("Mystery Cache", "My CHALLENGE", false));
    EXPECT_FALSE(Challenges::isChallenge("Unknown Cache", "Fizzy", false));
    EXPECT_FALSE(Challenges::isChallenge("Traditional Cache", "Challenge", true));
}

// ---------------------------------------------------------------- in the library

struct LibraryChallenges : CoreLibraryTest {
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        // The finder id and home are set before the import, and the edit history and recorder are
        // then cleared. Each test therefore starts with no Undo steps and no notices from setting
        // up.
        LibrarySettings s = lib().settings();
        s.finderId = "4711";
        s.home = GeoShapes::Point{47.0, 8.0};
        lib().setSettings(s);
        import(copyFixture("stats/myfinds.gpx", "myfinds.gpx"));
        EditHistory::of(&lib())->clear();
        recorder.clear();
    }
    // Clearing the history again after the test keeps one test's steps from being undone in
    // another.
    void TearDown() override { EditHistory::of(&lib())->clear(); }
    // Reads the finds as of the same fixed day. A failure is reported but turns into empty finds,
    // so the rest of the test still runs.
    static Challenges::Finds readFinds()
    {
        const auto f = Challenges::readFinds(lib(), QDate(2025, 12, 14));
        EXPECT_TRUE(f);
        return f.value_or(Challenges::Finds());
    }
    // Loads the stored rules and verdicts, keyed by cache code. On failure the error text is
    // reported and an empty map is returned.
    static std::map<QString, ChallengeStore::Stored> stored(SqlDatabase &db)
    {
        QString error;
        const auto s = ChallengeStore::load(db, &error);
        EXPECT_TRUE(s) << error.toStdString();
        return s.value_or(std::map<QString, ChallengeStore::Stored>());
    }
    // Asks for all 81 D/T cells, which the fixture's finds do not fill.
    static Rule fizzy() { return rule(Family::DTGrid, 81); }
};

TEST_F(LibraryChallenges, TheFindsAreTheStatisticsFinds)
{
    const Challenges::Finds f = readFinds();
    // The fixture file holds 57 finds.
    ASSERT_EQ(f.found.size(), 57u);   // the file's finds (the statistics' test adds field notes)
    EXPECT_TRUE(f.home);
    // The fixture's grid has 14 cells; the streak through the leap day is ten days long.
    EXPECT_EQ(Challenges::check(fizzy(), f).have, 14);
    const Challenges::Result streak = Challenges::check(rule(Family::Streak, 10), f);
    EXPECT_EQ(streak.verdict, Verdict::Qualifies);
    EXPECT_EQ(streak.evidence.front().date, QDate(2024, 2, 24));
    EXPECT_EQ(Challenges::check(rule(Family::Owners, 16), f).verdict, Verdict::Qualifies);
    EXPECT_EQ(Challenges::check(rule(Family::OneDay, 13), f).verdict, Verdict::Close);
}

// Each cache that closingCaches returns must be exactly one that, added as a further find, raises
// the count. The test checks this by trying every unfound cache of the library.
TEST_F(LibraryChallenges, TheCachesThatCloseAGapAreThoseAScanOfEveryCacheFinds)
{
    // Brute force: every cache of the library not found, tried as one more find, adds to the count.
    const Challenges::Finds f = readFinds();
    // The same point as the home in the settings, so the distances here agree with the library's
    // own.
    const GeoShapes::Point home{47.0, 8.0};
    Rule type = rule(Family::Type, 100);
    type.text = "Traditional Cache";
    Rule older = rule(Family::OlderThan, 100);
    older.before = QDate(2011, 2, 15);
    Rule far = rule(Family::Distance, 100);
    far.km = 20;
    Rule listed = rule(Family::Regions, 0);
    listed.names = QStringList{"Switzerland", "Austria"};
    Rule placed = rule(Family::PlacedMonths, 0);
    placed.fromYear = 2005;
    placed.toYear = 2011;
    // The counts are high, so none of these rules already holds. A rule that holds returns no
    // caches (see below).
    const std::vector<Rule> rules = {fizzy(), rule(Family::Owners, 100), type, older, far, listed, placed,
                                     rule(Family::Attributes, 50)};
    // Adds up the caches found for all rules, so that an empty answer everywhere cannot pass.
    int closingSeen = 0;
    for (const Rule &r : rules) {
        SCOPED_TRACE(Challenges::describe(r).toStdString());
        const auto closing = Challenges::closingCaches(lib(), r, f, home);
        ASSERT_TRUE(closing);
        QStringList got;
        for (const FindStats::GapCache &g : *closing)
            got << g.code;
        // The nearest first.
        for (std::size_t i = 1; i < closing->size(); ++i)
            EXPECT_LE((*closing)[i - 1].km, (*closing)[i].km);
        // The count before any extra find; a cache belongs in the answer only if it raises this
        // number.
        const int now = Challenges::check(r, f).have;
        QStringList expected;
        // The caches not found: an empty or NULL last-found date, and a found status other than
        // Found or Owner.
        for (const QString &code : column("select gcid from waypoints where ifnull(lastfound,'')='' and "
                                          "ifnull(foundstatus,'') not in ('Found','Owner')")) {
            const QString where = " from waypoints where gcid='" + code + "'";
            // The pretend find gets a date after every fixture find and the next number after the
            // last one.
            Challenges::Finds more = f;
            FoundCache c;
            c.find.code = code;
            c.find.name = value("select name" + where);
            c.find.date = QDate(2025, 12, 1);
            c.find.number = int(f.found.size()) + 1;
            c.difficulty = value("select difficulty" + where).toDouble();
            c.terrain = value("select terrain" + where).toDouble();
            // The first ten characters of the date column are read as an ISO date for the placed
            // day.
            c.placed = QDate::fromString(value("select substr(date,1,10)" + where), Qt::ISODate);
            c.type = value("select type" + where);
            c.country = value("select country" + where);
            c.state = value("select state" + where);
            c.owner = value("select owner" + where);
            // Multiplying by 1.609344, the kilometres in one mile, turns the distance from home
            // into the kilometres held in `km`.
            c.km = GPSConvert::DistanceBetween(home.lat, home.lon, value("select latitude" + where).toDouble(),
                                               value("select longitude" + where).toDouble())
                   * 1.609344;
            for (const QString &a : column("select attrid from cacheattributes where inc<>0 and gcid='" + code + "'"))
                c.attributes.push_back(a.toInt());
            // The attributes are sorted, so their order does not depend on the order the query
            // returns them in.
            std::sort(c.attributes.begin(), c.attributes.end());
            more.found.push_back(c);
            if (Challenges::check(r, more).have > now)
                expected << code;
        }
        // closingCaches orders by distance, so both lists are sorted by code before they are
        // compared.
        got.sort();
        expected.sort();
        EXPECT_EQ(got, expected);
        closingSeen += int(got.size());
    }
    // The sum must exceed eight, which is more than an empty or near-empty answer for every rule
    // would give.
    EXPECT_GT(closingSeen, 8);   // the scan found caches for most rules, not nothing everywhere
    // A rule about the days of finds has no caches that close it; nor one that holds.
    EXPECT_TRUE(Challenges::closingCaches(lib(), rule(Family::Calendar, 366), f, home)->empty());
    EXPECT_TRUE(Challenges::closingCaches(lib(), rule(Family::Owners, 3), f, home)->empty());
}

TEST_F(LibraryChallenges, ARuleIsOneEditAndItsVerdictIsKeptForThatRule)
{
    EditHistory *history = EditHistory::of(&lib());
    // Setting a rule is one undoable edit named "Challenge Rule". A new rule starts out Unchecked.
    ASSERT_TRUE(ChallengeStore::setRule(lib(), "GCN001", fizzy()));
    EXPECT_EQ(history->undoName(), "Challenge Rule");
    auto s = stored(lib().connection());
    ASSERT_EQ(s.size(), 1u);
    EXPECT_TRUE(s["GCN001"].rule == fizzy());
    EXPECT_EQ(s["GCN001"].verdict, Verdict::Unchecked);

    const Challenges::Finds f = readFinds();
    // A null list means every cache with a rule is checked. The given timestamp is stored as the
    // time of the check.
    const auto checked = ChallengeStore::checkAll(lib(), f, nullptr, "2025-12-14 10:00:00");
    ASSERT_TRUE(checked);
    ASSERT_EQ(checked->size(), 1u);
    EXPECT_EQ((*checked)[0].name, "Cache GCN001");
    s = stored(lib().connection());
    EXPECT_EQ(s["GCN001"].verdict, Verdict::Not);
    EXPECT_EQ(s["GCN001"].evidence, 14);
    EXPECT_EQ(s["GCN001"].checked, "2025-12-14 10:00:00");
    // 81 − 14 = 67 cells are missing. The text lists them starting with D1/T1.5, so D1/T1 is among
    // the 14 found.
    EXPECT_TRUE(s["GCN001"].missing.startsWith("67 more: D1/T1.5, "));
    // The list's column and a smart list show the verdict.
    auto marks = ListColumns::perCache(lib().connection(), ListColumns::Counted::Challenge);
    ASSERT_TRUE(marks);
    EXPECT_EQ(marks->at("GCN001"), "not");
    // So does the cache's marker on the map; a cache without a rule has no sixth value.
    const QJsonArray onMap = QJsonDocument::fromJson(MapWorker::answer(lib().connection().handle(), 1,
                                                                       {46.9, 7.5, 47.6, 8.6}, 17, nullptr))
                                 .object()
                                 .value("caches")
                                 .toArray();
    // Every cache on the map has five values, and only a cache with a rule has a sixth value
    // holding its verdict.
    QStringList marked;
    for (const QJsonValue &c : onMap)
        if (c.toArray().size() > 5)
            marked << c.toArray().at(0).toString() + ":" + c.toArray().at(5).toString();
        else
            EXPECT_EQ(c.toArray().size(), 5);
    EXPECT_EQ(marked, QStringList{"GCN001:not"});

    // Another rule: unchecked until checked; Undo brings the first back with its verdict.
    ASSERT_TRUE(ChallengeStore::setRule(lib(), "GCN001", rule(Family::Streak, 10)));
    EXPECT_EQ(stored(lib().connection())["GCN001"].verdict, Verdict::Unchecked);
    EXPECT_EQ(ListColumns::perCache(lib().connection(), ListColumns::Counted::Challenge)->at("GCN001"), "unchecked");
    ASSERT_TRUE(history->undo());
    s = stored(lib().connection());
    EXPECT_TRUE(s["GCN001"].rule == fizzy());
    EXPECT_EQ(s["GCN001"].verdict, Verdict::Not);
    ASSERT_TRUE(history->redo());
    EXPECT_TRUE(stored(lib().connection())["GCN001"].rule == rule(Family::Streak, 10));
    // Taken away, and back.
    ASSERT_TRUE(ChallengeStore::setRule(lib(), "GCN001", std::nullopt));
    EXPECT_TRUE(stored(lib().connection()).empty());
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(stored(lib().connection()).size(), 1u);
    // None of these steps may raise a notice.
    EXPECT_TRUE(recorder.notices.isEmpty());
}

TEST_F(LibraryChallenges, ASmartListFindsTheCachesByTheirVerdict)
{
    ASSERT_TRUE(ChallengeStore::setRule(lib(), "GCN001", fizzy()));
    ASSERT_TRUE(ChallengeStore::setRule(lib(), "GCN002", rule(Family::Streak, 10)));
    ASSERT_TRUE(ChallengeStore::setRule(lib(), "GCZ001", rule(Family::OneDay, 13)));
    ASSERT_TRUE(ChallengeStore::setRule(lib(), "GCZ002", rule(Family::Owners, 16)));
    // Only three of the four are checked, so GCZ002 stays Unchecked even though Owners 16 would
    // qualify on these finds.
    const QStringList only{"GCN001", "GCN002", "GCZ001"};
    ASSERT_TRUE(ChallengeStore::checkAll(lib(), readFinds(), &only, "2025-12-14 10:00:00"));
    // Builds a one-branch smart list on the noun Challenge with the given operation. It then
    // narrows the generated SQL to the gcid column, ordered by gcid, so the codes can be compared.
    const auto found = [](const char *operation) {
        const QString description = QStringLiteral("<SmartList><Branch id=\"1\"><noun>Challenge</noun><operation>%1"
                                                   "</operation><adj></adj><Limit>0</Limit><LiveUpdate>False</LiveUpdate>"
                                                   "<booleanOperation>and</booleanOperation></Branch></SmartList>")
                                        .arg(QLatin1String(operation));
        return column(SmartListManager::CreateSmartSQL(lib(), description, 0, QDate(2025, 12, 14))
                          .replace("select *", "select gcid") + " order by gcid");
    };
    // The four verdicts map to one cache each: the streak qualifies, one-day 13 is close, the grid
    // is not, and the unchecked one was left out of the check.
    EXPECT_EQ(found("qualifies"), QStringList{"GCN002"});
    EXPECT_EQ(found("close"), QStringList{"GCZ001"});
    EXPECT_EQ(found("not"), QStringList{"GCN001"});
    EXPECT_EQ(found("unchecked"), QStringList{"GCZ002"});
    EXPECT_TRUE(recorder.notices.isEmpty()) << recorder.lastText().toStdString();
}

TEST_F(LibraryChallenges, RulesAndVerdictsStayThroughARefreshAndGoWithACopy)
{
    ASSERT_TRUE(ChallengeStore::setRule(lib(), "GCN001", fizzy()));
    ASSERT_TRUE(ChallengeStore::checkAll(lib(), readFinds(), nullptr, "2025-12-14 10:00:00"));
    // The same file again refreshes the caches: the rule and its verdict stay.
    recorder.answerDuplicate(DuplicateQuestion::ReplaceExisting);
    import(copyFixture("stats/myfinds.gpx", "myfinds.gpx"));
    // Importing the same file again with "replace existing" keeps the rule and its verdict.
    auto s = stored(lib().connection());
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s["GCN001"].verdict, Verdict::Not);

    // A second library in its own folder, to copy into.
    QDir(home()).mkpath("elsewhere");
    LibrarySettings settings = testSettings();
    settings.name = "Other";
    std::unique_ptr<Library> other = Library::open(home() + "/elsewhere/Other.rsd", settings).library;
    ASSERT_TRUE(other);
    // Both caches are copied, but only GCN001 has a rule, so the other library ends up with one
    // stored row. That row keeps its verdict and check time.
    const LibraryCopy::Result r = LibraryCopy::copyCaches(lib(), *other, {"GCN001", "GCN002"});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    s = stored(other->connection());
    ASSERT_EQ(s.size(), 1u);
    EXPECT_TRUE(s["GCN001"].rule == fizzy());
    EXPECT_EQ(s["GCN001"].verdict, Verdict::Not);
    EXPECT_EQ(s["GCN001"].checked, "2025-12-14 10:00:00");
}

TEST_F(LibraryChallenges, DeletingACacheTakesItsRuleAndUndoBringsItBack)
{
    ASSERT_TRUE(ChallengeStore::setRule(lib(), "GCN001", fizzy()));
    ASSERT_TRUE(ChallengeStore::setRule(lib(), "GCN002", rule(Family::Streak, 10)));
    ASSERT_TRUE(ChallengeStore::checkAll(lib(), readFinds(), nullptr, "2025-12-14 10:00:00"));
    EditHistory *history = EditHistory::of(&lib());
    // Deleting the cache removes its rule but leaves the other cache's rule alone.
    ASSERT_TRUE(LibraryManager::removeCaches(lib(), {"GCN001"}, "All"));
    auto s = stored(lib().connection());
    EXPECT_EQ(s.count("GCN001"), 0u);
    EXPECT_EQ(s.count("GCN002"), 1u);
    ASSERT_TRUE(history->undo());
    s = stored(lib().connection());
    ASSERT_EQ(s.count("GCN001"), 1u);
    EXPECT_TRUE(s["GCN001"].rule == fizzy());
    // Undo brings back both the rule and the verdict that was found for it, and Redo deletes them
    // again.
    EXPECT_EQ(s["GCN001"].verdict, Verdict::Not);   // its verdict was for this rule
    ASSERT_TRUE(history->redo());
    EXPECT_EQ(stored(lib().connection()).count("GCN001"), 0u);
    EXPECT_TRUE(recorder.notices.isEmpty());
}

} // namespace

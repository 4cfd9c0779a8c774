// The solver's sheet: variables of each kind, the coordinate template in the
// forms the coordinate fields take, a multi-cache worked out stage by stage,
// and ranges giving exactly their candidates.
#include <QLocale>
#include <set>

#include "CoreTest.h"
#include "core/solver/Solver.h"

namespace {

using SolverSheetTest = CoreTest;

// Converts a UTF-8 literal to a QString, so that the degree signs and ellipses in the expected
// texts compare as single characters.
QString u(const char *text) { return QString::fromUtf8(text); }

// Builds a sheet by setting each variable in the order given, then the coordinate template and the
// conditions. Both default to empty, so a call with variables alone builds a sheet with no
// template. The variable tests rely on variables() reporting in this order.
SolverSheet sheet(std::initializer_list<std::pair<const char *, const char *>> vars, const char *coordinates = "",
                  QStringList conditions = {})
{
    SolverSheet s;
    for (const auto &[name, text] : vars)
        s.set(u(name), u(text));
    s.coordinates = u(coordinates);
    s.conditions = conditions;
    return s;
}

// The tolerance for latitudes and longitudes, which come from minutes divided by 60 or seconds
// divided by 3600 in floating point.
constexpr double kNear = 1e-9;

TEST_F(SolverSheetTest, VariablesOfEachKindAndTheirErrors)
{
    // D divides by A - 3 = 0. Its error column is 4, the '/' counted from 1 in "10 / (A - 3)". X
    // and Y read each other, and Z reads U, which reads the unset Q.
    const Solver solver(sheet({{"A", "3"}, {"W", "\"Tanne\""}, {"F", "A*2 + lv(W)"}, {"R", "1..20 step 2"},
                               {"L", "2,4,6"}, {"U", "Q + 1"}, {"X", "Y + 1"}, {"Y", "X * 2"}, {"Z", "U * 2"},
                               {"D", "10 / (A - 3)"}}));
    const QList<Solver::Variable> v = solver.variables();
    ASSERT_EQ(v.size(), 10);
    // One row per variable in the order set. A range reports its first value and its count: "1..20
    // step 2" gives 1 with 10 values, and "2,4,6" gives 2 with 3. Both X and Y report the cycle
    // under X's name. Z reports U's cause rather than naming U.
    const struct { Solver::Kind kind; const char *value; const char *error; int rangeSize; } want[] = {
        {Solver::Kind::Number, "3", "", 0},
        {Solver::Kind::Word, "Tanne", "", 0},
        {Solver::Kind::Formula, "60", "", 0},    // 6 + T20 A1 N14 N14 E5
        {Solver::Kind::Range, "1", "", 10},
        {Solver::Kind::Range, "2", "", 3},
        {Solver::Kind::Formula, "", "Q is not set", 0},
        {Solver::Kind::Formula, "", "X depends on itself", 0},
        {Solver::Kind::Formula, "", "X depends on itself", 0},
        {Solver::Kind::Formula, "", "Q is not set", 0},   // the cause, where Z reads U
        {Solver::Kind::Formula, "", "D: division by zero at column 4", 0},
    };
    for (int i = 0; i < v.size(); ++i) {
        EXPECT_EQ(v[i].kind, want[i].kind) << i;
        EXPECT_EQ(v[i].value, u(want[i].value)) << i;
        EXPECT_EQ(v[i].error.message, u(want[i].error)) << i;
        EXPECT_EQ(v[i].rangeSize, want[i].rangeSize) << i;
    }
}

// V0 = 1 and each Vi = Vi-1 + 1, so V89 works out to 90. A chain of 150 passes the 100-variable
// limit, and the first variable reports it.
TEST_F(SolverSheetTest, AChainOfVariablesBeyondReasonIsRefused)
{
    // The last first: working it out reads every other one down the chain.
    for (const int length : {90, 150}) {
        SolverSheet s;
        // Setting from the top down puts V(length-1), the variable that reads the whole chain, at
        // the front of variables().
        for (int i = length - 1; i > 0; --i)
            s.set(QStringLiteral("V%1").arg(i), QStringLiteral("V%1 + 1").arg(i - 1));
        s.set("V0", "1");
        const QList<Solver::Variable> v = Solver(s).variables();
        if (length == 90)
            EXPECT_EQ(v.front().value, "90");
        else
            EXPECT_TRUE(v.front().error.message.endsWith("reads a chain of more than 100 variables"))
                << v.front().error.message.toStdString();
    }
}

// Each Vi is Vi-1 + 90 inside 90 parentheses. With 11 variables, V10 = 1 + 10 × 90 = 901 at 900
// levels deep. With 99 variables the depth is 98 × 90 = 8820, beyond the 2000 limit.
TEST_F(SolverSheetTest, VariablesNestedDeeplyReadingEachOtherAreWorkedOutOrRefused)
{
    // Variables each 90 parentheses deep round the one before, the last
    // first: working it out (on the window's thread, and on the candidates'
    // threads) reads every other one down the chain.
    for (const int length : {11, 99}) {
        SolverSheet s;
        for (int i = length - 1; i > 0; --i)
            s.set(QStringLiteral("V%1").arg(i),
                  QString("1+(").repeated(90) + QStringLiteral("V%1").arg(i - 1) + QString(90, u')'));
        s.set("V0", "1");
        // R gives four candidates, 0 to 3, which are checked against the condition on the last
        // variable.
        s.set("R", "0..3");
        s.coordinates = "N 47 30.000 E 008 30.000";
        s.conditions << QStringLiteral("V%1 > R").arg(length - 1);
        const Solver solver(s);
        const QString last = solver.variables().front().error.message;
        SolverError error;
        const std::vector<Solver::Result> all = solver.candidates(&error);
        // Four candidates come back in both cases: a variable that cannot be worked out fails the
        // condition that reads it without removing any candidate.
        ASSERT_EQ(all.size(), 4u) << error.message.toStdString();
        if (length == 11) {
            EXPECT_EQ(solver.variables().front().value, "901");
            // R = 3 is the last candidate. 901 > 3 holds, so no condition fails.
            EXPECT_TRUE(all[3].ok && all[3].failed.isEmpty()) << all[3].failed.join(" ").toStdString();
        } else {
            EXPECT_TRUE(last.endsWith("reads variables nested more than 2000 deep")) << last.toStdString();
            // The last variable is refused, so its one condition cannot hold and is listed as
            // failed.
            EXPECT_EQ(all[3].failed.size(), 1);
        }
    }
}

TEST_F(SolverSheetTest, MessagesOfTheSheetQuoteALongTextByItsBeginning)
{
    const QString longName = QString(90000, u'N');
    const QString longCondition = QString(90000, u'1') + " = 2";
    // Messages quote a long text by its first 40 characters followed by an ellipsis.
    const QString cut = QString(40, u'N') + QChar(u'\u2026');
    SolverSheet s;
    s.set(longName, "Q + 1");
    s.set("R", "0..1");
    s.coordinates = "N 47 30.000 E 008 30.000";
    s.conditions << longCondition + " + R * 0";
    const Solver solver(s);
    // The long-named variable reads the unset Q. The message names Q, the cause, so the long name
    // is not quoted.
    EXPECT_EQ(solver.variables().front().error.message, "Q is not set");
    s.set("T", longName + " + 1");
    EXPECT_EQ(Solver(s).variables().back().error.message, "Q is not set");
    // Q = T closes the cycle of the long name, T and Q. The cycle is reported under the long name,
    // cut to 40 characters.
    s.set("Q", "T");
    EXPECT_EQ(Solver(s).variables().front().error.message, cut + " depends on itself");
    // Uses the solver built before T and Q were set. R = 0..1 gives two candidates, and the long
    // condition fails for the first.
    const std::vector<Solver::Result> all = solver.candidates();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].failed, QStringList{QString(40, u'1') + QChar(u'\u2026')});
}

TEST_F(SolverSheetTest, TemplatesInEveryCoordinateForm)
{
    const auto vars = {std::pair{"A", "3"}, {"B", "1"}, {"C", "2"}, {"D", "4"}, {"E", "5"}, {"F", "6"},
                       {"G", "9"}, {"H", "2"}, {"Long", "12"}};
    // In the first case, 2A = 23, B = 1, (C+1) = 3 and (D*2) = 8 give 23.138. The E before 008° is
    // read as the hemisphere, while 3E gives 35. In the S case, [A*4] = 12 and [B+C] = 3 give
    // 12.300. S and W make the values negative.
    const struct { const char *coordinates; const char *text; double lat, lon; } cases[] = {
        // degrees and decimal minutes: E both the hemisphere and a variable
        {"N 47° 2A.B(C+1)(D*2) E 008° 3E.F(G-H)", "N 47° 23.138 E 008° 35.67", 47 + 23.138 / 60, 8 + 35.67 / 60},
        {"N47 2A.BCD E8 3E.FGH", "N47 23.124 E8 35.692", 47 + 23.124 / 60, 8 + 35.692 / 60},
        {"S 33° [A*4].[B+C]00 W 070° 4[D].0(G)0", "S 33° 12.300 W 070° 44.090", -(33 + 12.3 / 60), -(70 + 44.09 / 60)},
        // decimal degrees, with a longer name
        {"47.A(B*2)3, 8.Long5", "47.323, 8.125", 47.323, 8.125},
        {"-33.4A, 151.2B", "-33.43, 151.21", -33.43, 151.21},
        // degrees, minutes and seconds
        {"N 47° 2A' 3(B+C).5\" E 8° 3C' 1D\"", "N 47° 23' 33.5\" E 8° 32' 14\"", 47 + 23 / 60.0 + 33.5 / 3600,
         8 + 32 / 60.0 + 14 / 3600.0},
        {"47°2A'1B\"N 8°3C'0D\"E", "47°23'11\"N 8°32'04\"E", 47 + 23 / 60.0 + 11 / 3600.0, 8 + 32 / 60.0 + 4 / 3600.0},
    };
    for (const auto &c : cases) {
        SolverSheet s;
        for (const auto &[name, text] : vars)
            s.set(u(name), u(text));
        s.coordinates = u(c.coordinates);
        const Solver::Result r = Solver(s).result();
        EXPECT_TRUE(r.ok) << c.coordinates << ": " << r.error.message.toStdString();
        EXPECT_EQ(r.text, u(c.text)) << c.coordinates;
        EXPECT_NEAR(r.latitude, c.lat, kNear) << c.coordinates;
        EXPECT_NEAR(r.longitude, c.lon, kNear) << c.coordinates;
        // As a candidate (its latitude and longitude read apart where they can be), the same place.
        const std::vector<Solver::Result> one = Solver(s).candidates();
        ASSERT_EQ(one.size(), 1u);
        EXPECT_TRUE(one[0].ok) << c.coordinates;
        EXPECT_EQ(one[0].latitude, r.latitude) << c.coordinates;
        EXPECT_EQ(one[0].longitude, r.longitude) << c.coordinates;
    }
    // What cannot be worked out or read says why.
    const struct { const char *coordinates; const char *error; int column; } refused[] = {
        {"N 47° 2A.B(C+1)(Q) E 008° 35.670", "Q is not set", 17},
        {"N 47° 2A.BX1 E 008° 35.670", "X is not set", 11},
        {"N 47° 2A.B(C/(D-4))1 E 008° 35.670", "division by zero at column 13", 13},
        {"N 47° 2A.B(C+1 E 008° 35.670", "missing ) at column 29", 29},
        {"N 47° 7A.123 E 008° 35.670", "\"N 47° 73.123 E 008° 35.670\" is no position: minutes are below 60 (read 73.123)", 0},
        {"", "the coordinates are not set", 0},
    };
    // Columns count characters of the template from 1, with ° as one. In the first case, Q is the
    // 17th character of "N 47° 2A.B(C+1)(Q)".
    for (const auto &c : refused) {
        SolverSheet s;
        for (const auto &[name, text] : vars)
            s.set(u(name), u(text));
        s.coordinates = u(c.coordinates);
        const Solver::Result r = Solver(s).result();
        EXPECT_FALSE(r.ok) << c.coordinates;
        EXPECT_EQ(r.error.message, u(c.error)) << c.coordinates << "\n" << r.error.message.toStdString();
        EXPECT_EQ(r.error.column, c.column) << c.coordinates;
        const Solver again(s);
        const std::vector<Solver::Result> one = again.candidates();
        // An error of the sheet as a whole gives no candidates. Any other error gives a single
        // candidate that carries the same message as result().
        if (again.sheetError().message.isEmpty()) {
            ASSERT_EQ(one.size(), 1u);
            EXPECT_EQ(one[0].error.message, r.error.message) << c.coordinates;
        } else {
            EXPECT_TRUE(one.empty()) << c.coordinates;
        }
    }
}

// A letter stands for one digit: a value of more is named, and the listing's
// own template can take the place of the one typed.
TEST_F(SolverSheetTest, AValueWiderThanItsLetterIsNamedAndTheListingsTemplateFound)
{
    // A bare letter takes one digit, so A = 12 in "3A" is listed as too wide. Written as (A) it is
    // an expression and may be wider, and A = 1 fits its letter.
    EXPECT_EQ(Solver(sheet({{"A", "12"}, {"B", "3"}}, "N 47 3A.B00 E 008 30.000")).result().wide, QStringList{"A = 12"});
    EXPECT_TRUE(Solver(sheet({{"A", "12"}, {"B", "3"}}, "N 47 3(A).B00 E 008 30.000")).result().wide.isEmpty());
    EXPECT_TRUE(Solver(sheet({{"A", "1"}, {"B", "3"}}, "N 47 3A.B00 E 008 30.000")).result().wide.isEmpty());

    // listingTemplate returns the first coordinates in the listing that contain letters, rewritten
    // with degree signs and three-digit longitude. Coordinates made of digits alone, like the
    // parking place, are passed over. An empty result means there is no template.
    const struct {
        const char *listing, *found;
    } listings[] = {
        {"The final is at N 47° 3A.BCD E 008° 3E.FGH, bring a pen.", "N 47° 3A.BCD E 008° 3E.FGH"},
        {"Final: N47 2A.(B+1)00 E8 30.CDE", "N 47° 2A.(B+1)00 E 008° 30.CDE"},
        {"Parking at N 47° 33.000 E 008° 30.000; the final at S 33 5A.1B2 W 151 1C.D00",
         "S 33° 5A.1B2 W 151° 1C.D00"},
        {"Parking at N 47° 33.000 E 008° 30.000 only.", ""},
        {"No coordinates here.", ""},
    };
    for (const auto &l : listings)
        EXPECT_EQ(Solver::listingTemplate(u(l.listing)), u(l.found)) << l.listing;
}

TEST_F(SolverSheetTest, AMultiOfFourStagesGivesItsFinal)
{
    // Stage 1: the year on the bridge (1894); stage 2: the letters of the
    // church's name; stage 3: the number of windows (12); stage 4: the
    // Roman numeral over the door (MCMXII).
    const Solver solver(sheet({{"Year", "1894"},
                               {"Church", "\"Kreuzkirche\""},
                               {"Windows", "12"},
                               {"Door", "rom(\"MCMXII\")"},
                               {"A", "cs(Year)"},                 // 22
                               {"B", "lv(Church) % 100"},         // 135 % 100 = 35
                               {"C", "Windows / 4"},              // 3
                               {"D", "Door - Year"},              // 18
                               {"E", "ics(A * B)"}},              // 770 -> 14 -> 5
                              "N 47° (A).(B*10 + C) E 008° (D+15).(E)(C)0"));
    // The template traces as (A) = 22, B*10 + C = 353, D+15 = 33, and (E)(C)0 = 530.
    const Solver::Result r = solver.result();
    ASSERT_TRUE(r.ok) << r.error.message.toStdString();
    EXPECT_EQ(r.text, u("N 47° 22.353 E 008° 33.530"));
    EXPECT_NEAR(r.latitude, 47 + 22.353 / 60, kNear);
    EXPECT_NEAR(r.longitude, 8 + 33.53 / 60, kNear);
}

TEST_F(SolverSheetTest, RangesGiveExactlyTheirCandidates)
{
    // Two ranges the template reads and one it does not (it multiplies nothing).
    const Solver solver(sheet({{"A", "0..2"}, {"B", "2,4"}, {"Unused", "0..9"}, {"C", "A + B"}},
                              "N 47° 2A.1(C)0 E 008° 3B.000", {QStringLiteral("C != 4")}));
    // Unused is not read by the template, directly or through C, so it is left out. A and B give 3
    // × 2 = 6 combinations.
    EXPECT_EQ(solver.rangeNames(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(solver.combinations(), 6);
    SolverError error;
    const std::vector<Solver::Result> all = solver.candidates(&error);
    EXPECT_TRUE(error.message.isEmpty());
    std::vector<std::pair<QString, QStringList>> got;
    for (const auto &c : all) {
        EXPECT_TRUE(c.ok);
        got.emplace_back(c.text, c.failed);
    }
    const QStringList fails{QStringLiteral("C != 4")};
    // A varies slowest and B fastest. A candidate whose condition fails is kept, with the
    // condition listed. For example, A = 0 with B = 4 and A = 2 with B = 2 both make C = 4.
    const std::vector<std::pair<QString, QStringList>> want = {
        {u("N 47° 20.120 E 008° 32.000"), {}},   {u("N 47° 20.140 E 008° 34.000"), fails},
        {u("N 47° 21.130 E 008° 32.000"), {}},   {u("N 47° 21.150 E 008° 34.000"), {}},
        {u("N 47° 22.140 E 008° 32.000"), fails}, {u("N 47° 22.160 E 008° 34.000"), {}},
    };
    EXPECT_EQ(got, want);
    // all[3] is A = 1 with B = 4. The values come in the order of rangeNames().
    EXPECT_EQ(all[3].values, (std::vector<QString>{QStringLiteral("1"), QStringLiteral("4")}));

    // Without a step a range counts towards its end, even downwards. A step may be a fraction, or
    // negative when the end is lower than the start.
    const struct { const char *range; std::vector<const char *> values; } ranges[] = {
        {"1..20 step 2", {"1", "3", "5", "7", "9", "11", "13", "15", "17", "19"}},
        {"5..1", {"5", "4", "3", "2", "1"}},
        {"0..1 step 0.25", {"0", "0.25", "0.5", "0.75", "1"}},
        {"10..0 step -5", {"10", "5", "0"}},
        {"7, 3, 9", {"7", "3", "9"}},
    };
    for (const auto &r : ranges) {
        const auto values = SolverRange::values(u(r.range));
        ASSERT_TRUE(values) << r.range;
        QStringList texts, want2;
        for (const ExactNumber &v : *values)
            texts << v.toString();
        for (const char *w : r.values)
            want2 << u(w);
        EXPECT_EQ(texts, want2) << r.range;
    }
    QString why;
    EXPECT_FALSE(SolverRange::values(QStringLiteral("1..5 step 0"), &why));
    EXPECT_EQ(why, QStringLiteral("a range cannot step by 0"));
    EXPECT_FALSE(SolverRange::values(QStringLiteral("1..5 step -1"), &why));
    EXPECT_EQ(why, QStringLiteral("the step goes away from the range's end"));
    // A comma inside a call does not make the text a range.
    EXPECT_FALSE(SolverRange::looksLikeRange(QStringLiteral("max(1,2)")));

    // More combinations than are tried: none, and the user is told to narrow them.
    const Solver wide(sheet({{"A", "0..99"}, {"B", "0..99"}, {"C", "0..10"}}, "N 47° (A).(B)(C) E 8° 30.000"));
    EXPECT_GT(wide.combinations(), Solver::kMostCandidates);
    EXPECT_TRUE(wide.candidates(&error).empty());
    EXPECT_EQ(error.message, QStringLiteral("the ranges give more than 100000 candidates: narrow them"));
    // 100 × 100 × 10 = 100000 is exactly the limit, so all of them are produced. A%60 keeps the
    // minutes below 60.
    const Solver full(sheet({{"A", "0..99"}, {"B", "0..99"}, {"C", "0..9"}}, "N 47° (A%60).(B)(C) E 8° 30.000"));
    EXPECT_EQ(full.candidates(&error).size(), 100000u);
}

// Where the language shown writes a decimal comma (German), "1,5" is a number
// wherever the comma cannot part a function's values; in a call it still
// does, and a value of numbers and commas alone stays a list of values. In
// English a comma is never a decimal one.
TEST_F(SolverSheetTest, ADecimalCommaIsANumberOnlyWhereNoCommaPartsValues)
{
    // Restores the default locale when the test ends, even when an ASSERT returns early, so later
    // tests keep the locale they expect.
    struct DefaultLocale {
        QLocale before;
        ~DefaultLocale() { QLocale::setDefault(before); }
    } restore;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const Solver german(sheet({{"A", "1,5 * 2"}, {"B", "(1,5)"}, {"C", "max(1,5)"}, {"D", "max((1,5), 1)"},
                               {"E", "if(1,25,3)"}, {"F", "2,4,6"}, {"G", "1,5"}, {"H", "A + 0,25"}, {"I", "1.5 + 1,5"}}));
    const QList<Solver::Variable> v = german.variables();
    ASSERT_EQ(v.size(), 9);
    // In order: A = 1,5 × 2 = 3. B is the number 1.5. C is max(1, 5) = 5. D is max(1.5, 1). E is
    // if(1, 25, 3) = 25. F and G stay lists, G giving 1 and 5. H = 3 + 0.25. I = 1.5 + 1.5.
    const struct { Solver::Kind kind; const char *value; int rangeSize; } want[] = {
        {Solver::Kind::Formula, "3", 0},   {Solver::Kind::Number, "1.5", 0},  {Solver::Kind::Formula, "5", 0},
        {Solver::Kind::Formula, "1.5", 0}, {Solver::Kind::Formula, "25", 0},  {Solver::Kind::Range, "2", 3},
        {Solver::Kind::Range, "1", 2},     {Solver::Kind::Formula, "3.25", 0}, {Solver::Kind::Formula, "3", 0},
    };
    for (int i = 0; i < v.size(); ++i) {
        SCOPED_TRACE(v[i].name.toStdString());
        EXPECT_EQ(v[i].kind, want[i].kind);
        EXPECT_EQ(v[i].value, u(want[i].value));
        EXPECT_EQ(v[i].error.message, QString());
        EXPECT_EQ(v[i].rangeSize, want[i].rangeSize);
    }

    QLocale english(QLocale::English, QLocale::UnitedStates);
    QLocale::setDefault(english);
    const Solver inEnglish(sheet({{"A", "1,5 * 2"}, {"B", "max(1,5)"}}));
    // In English the comma in "1,5 * 2" is unexpected at column 2, while max(1,5) still parts its
    // values. QList::value returns an empty variable rather than failing when the index is out of
    // range.
    EXPECT_EQ(inEnglish.variables().value(0).error.message, "A: unexpected , at column 2");
    EXPECT_EQ(inEnglish.variables().value(1).value, "5");
}

} // namespace

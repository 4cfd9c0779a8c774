// The log composer: the number and the day a visit's draft says, the
// templates' placeholders filled from the library, the checks before a draft
// leaves, the drafts file read back by Get Field Notes, and "Mark as Logged".
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include "CoreTest.h"
#include "core/Library.h"
#include "core/challenges/ChallengeStore.h"
#include "core/compose/LogComposer.h"
#include "core/compose/LogNumbers.h"
#include "core/compose/LogTemplates.h"
#include "core/compose/OwnLogStore.h"
#include "core/edits/EditHistory.h"
#include "core/export/FieldNotes.h"
#include "core/stats/FindStats.h"

namespace {

FieldNotes::Note visit(const char *code, const char *utc, const char *type = "Found it", const QString &text = {})
{
    return {QString::fromLatin1(code), QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODate), QString::fromLatin1(type),
            text};
}

struct NumberCase {
    const char *name;
    int offsetMinutes;                          // the user's time zone, east of UTC
    std::vector<LogNumbers::RecordFind> record;   // the user's finds, at local moments
    QList<FieldNotes::Note> visits;               // in the file's order
    std::vector<int> numbers;                     // [NUMBER] of each, in the file's order
    QStringList when;                             // "[DATE] [TIME] [DAYOFWEEK]" of each
};

TEST(LogNumbers, EachVisitHasTheNumberAndDayOfItsOwnMoment)
{
    const auto f = [](const char *code, const char *moment) {
        return LogNumbers::RecordFind{QString::fromLatin1(code), QString::fromLatin1(moment)};
    };
    const std::vector<NumberCase> cases = {
        {"an empty record: the first find is 1", 0, {}, {visit("GC1", "2024-05-01T10:00:00Z")}, {1},
         {"2024-05-01 10:00 Wednesday"}},
        {"29 February", 0, {f("GC0", "2024-02-28 12:00:00"), f("GCX", "2023-02-28 12:00:00")},
         {visit("GC1", "2024-02-29T12:00:00Z")}, {3}, {"2024-02-29 12:00 Thursday"}},
        {"23:59 local is the next day in UTC", -5 * 60, {}, {visit("GC1", "2024-03-11T04:59:00Z")}, {1},
         {"2024-03-10 23:59 Sunday"}},
        {"00:30 local is the day before in UTC", 2 * 60, {}, {visit("GC1", "2024-03-10T22:30:00Z")}, {1},
         {"2024-03-11 00:30 Monday"}},
        {"a find at 00:10 local the next day is after 23:59 local", -5 * 60, {f("GC0", "2024-03-11 00:10:00")},
         {visit("GC1", "2024-03-11T04:59:00Z")}, {1}, {"2024-03-10 23:59 Sunday"}},
        {"a find at 23:00 local is before 00:30 local of the next day", 2 * 60, {f("GC0", "2024-03-10 23:00:00")},
         {visit("GC1", "2024-03-10T22:30:00Z")}, {2}, {"2024-03-11 00:30 Monday"}},
        {"two finds a minute apart", 0, {},
         {visit("GC1", "2024-05-01T10:00:00Z"), visit("GC2", "2024-05-01T10:01:00Z")}, {1, 2},
         {"2024-05-01 10:00 Wednesday", "2024-05-01 10:01 Wednesday"}},
        {"two finds a minute apart, the later first in the file", 0, {},
         {visit("GC2", "2024-05-01T10:01:00Z"), visit("GC1", "2024-05-01T10:00:00Z")}, {2, 1},
         {"2024-05-01 10:01 Wednesday", "2024-05-01 10:00 Wednesday"}},
        {"Attended counts", 0, {},
         {visit("GC1", "2024-05-01T09:00:00Z"), visit("GC2", "2024-05-01T10:00:00Z", "Attended"),
          visit("GC3", "2024-05-01T11:00:00Z")},
         {1, 2, 3}, {"2024-05-01 09:00 Wednesday", "2024-05-01 10:00 Wednesday", "2024-05-01 11:00 Wednesday"}},
        {"Webcam Photo Taken counts", 0, {},
         {visit("GC1", "2024-05-01T09:00:00Z", "Webcam Photo Taken"), visit("GC2", "2024-05-01T10:00:00Z")}, {1, 2},
         {"2024-05-01 09:00 Wednesday", "2024-05-01 10:00 Wednesday"}},
        {"a DNF between finds does not count", 0, {},
         {visit("GC1", "2024-05-01T09:00:00Z"), visit("GC2", "2024-05-01T10:00:00Z", "Didn't find it"),
          visit("GC3", "2024-05-01T11:00:00Z")},
         {1, 1, 2}, {"2024-05-01 09:00 Wednesday", "2024-05-01 10:00 Wednesday", "2024-05-01 11:00 Wednesday"}},
        {"notes between finds do not count", 0, {},
         {visit("GC1", "2024-05-01T09:00:00Z"), visit("GC2", "2024-05-01T10:00:00Z", "Write note"),
          visit("GC3", "2024-05-01T10:30:00Z", "Needs Maintenance"), visit("GC4", "2024-05-01T11:00:00Z")},
         {1, 1, 1, 2},
         {"2024-05-01 09:00 Wednesday", "2024-05-01 10:00 Wednesday", "2024-05-01 10:30 Wednesday",
          "2024-05-01 11:00 Wednesday"}},
        {"field notes out of order", 0, {f("GC0", "2024-04-01 00:00:00")},
         {visit("GC3", "2024-05-01T12:00:00Z"), visit("GC1", "2024-05-01T09:00:00Z"),
          visit("GC2", "2024-05-01T10:30:00Z")},
         {4, 2, 3}, {"2024-05-01 12:00 Wednesday", "2024-05-01 09:00 Wednesday", "2024-05-01 10:30 Wednesday"}},
        {"a second find of a cache logged before counts again", 0,
         {f("GC1", "2023-05-01 00:00:00"), f("GC2", "2024-01-01 00:00:00")}, {visit("GC1", "2024-05-01T10:00:00Z")},
         {3}, {"2024-05-01 10:00 Wednesday"}},
        {"a find already stored as the user's log is not counted twice", 0,
         {f("GC2", "2024-04-01 00:00:00"), f("GC1", "2024-05-01 00:00:00")}, {visit("GC1", "2024-05-01T10:00:00Z")},
         {2}, {"2024-05-01 10:00 Wednesday"}},
        {"finds the field notes marked already are not counted twice", 0,
         {f("GC0", "2024-04-01 00:00:00"), f("GC2", "2024-05-01 10:05:00"), f("GC1", "2024-05-01 10:00:00")},
         {visit("GC1", "2024-05-01T10:00:00Z"), visit("GC2", "2024-05-01T10:05:00Z")}, {2, 3},
         {"2024-05-01 10:00 Wednesday", "2024-05-01 10:05 Wednesday"}},
        {"the stored log's day is the local day of the visit", -5 * 60, {f("GC1", "2024-03-10 00:00:00")},
         {visit("GC1", "2024-03-11T02:00:00Z")}, {1}, {"2024-03-10 21:00 Sunday"}},
        {"finds after the visit do not count", 0, {f("GC9", "2025-01-01 00:00:00")},
         {visit("GC1", "2024-05-01T10:00:00Z")}, {1}, {"2024-05-01 10:00 Wednesday"}},
        {"a cache found twice in the day, the record holding one", 0, {f("GC1", "2024-05-01 09:00:00")},
         {visit("GC1", "2024-05-01T09:00:00Z"), visit("GC1", "2024-05-01T15:00:00Z")}, {1, 2},
         {"2024-05-01 09:00 Wednesday", "2024-05-01 15:00 Wednesday"}},
    };
    ASSERT_GE(cases.size(), 15u);
    for (const NumberCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QTimeZone zone(c.offsetMinutes * 60);
        EXPECT_EQ(LogNumbers::numbers(c.record, c.visits, zone), c.numbers);
        LogComposer::Options o;
        o.zone = zone;
        QStringList when;
        for (const FieldNotes::Note &v : c.visits)
            when << LogComposer::fill("[DATE] [TIME] [DAYOFWEEK]", LogComposer::visitValues(v, o));
        EXPECT_EQ(when, c.when);
    }
}

TEST(LogComposer, APlaceholderNotKnownIsLeftAsTypedAndMarked)
{
    QStringList unknown;
    const QString text = LogComposer::fill("[NAME] by [OWNER] [FOO] [name] [Foo] [FOO] [[NAME]]",
                                           {{"NAME", "[OWNER]"}, {"OWNER", "ann"}}, &unknown);
    // One pass: the name's own text is not read again.
    EXPECT_EQ(text, "[OWNER] by ann [FOO] [name] [Foo] [FOO] [[OWNER]]");
    EXPECT_EQ(unknown, QStringList{"[FOO]"});
    const std::vector<LogComposer::Mark> marks = LogComposer::check("TFTC [FOO] and [BAR] and [FOO]");
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].kind, LogComposer::Mark::Kind::Unknown);
    EXPECT_EQ(marks[0].text, "[FOO]");
    EXPECT_EQ(marks[1].text, "[BAR]");
}

TEST(LogComposer, AnEmptyNoteOrStoryLeavesNoBlankRun)
{
    const QString templ = "[STORY]\n\n[NOTE]\n\nFound [NAME].\n\n[PROOF]\n";
    const struct {
        const char *story, *note, *draft;
    } cases[] = {
        {"", "", "Found Mill."},
        {"Sunny.", "", "Sunny.\n\nFound Mill."},
        {"", "Wet log.", "Wet log.\n\nFound Mill."},
        {"Sunny.", "Wet log.", "Sunny.\n\nWet log.\n\nFound Mill."},
        // The user's own blank lines stay (and are marked).
        {"Sunny.\n\n\nRain.", "", "Sunny.\n\n\nRain.\n\nFound Mill."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.draft);
        EXPECT_EQ(LogComposer::fillTemplate(templ, {{"STORY", c.story}, {"NOTE", c.note}, {"NAME", "Mill"}, {"PROOF", ""}}),
                  QString(c.draft));
    }
    // A line of an unknown placeholder stays.
    EXPECT_EQ(LogComposer::fillTemplate("[NOTE]\n[FOO]", {{"NOTE", ""}}), "[FOO]");
}

TEST(LogComposer, OverLengthAndBlankRunsAreMarked)
{
    using Kind = LogComposer::Mark::Kind;
    EXPECT_TRUE(LogComposer::check(QString(5000, 'x')).empty());
    const auto over = LogComposer::check(QString(5001, 'x'));
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(over[0].kind, Kind::TooLong);
    EXPECT_EQ(over[0].count, 5001);
    EXPECT_NE(LogComposer::markText(over[0]).indexOf("5001"), -1);
    // One blank line between paragraphs stays; two or more in a row (blanks count as empty) are marked.
    EXPECT_TRUE(LogComposer::check("a\n\nb").empty());
    const auto runs = LogComposer::check("a\n\n \nb\n\n\n\nc\n\n");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0], (LogComposer::Mark{Kind::BlankLines, 2, 2, {}}));
    EXPECT_EQ(runs[1], (LogComposer::Mark{Kind::BlankLines, 3, 5, {}}));
    EXPECT_EQ(runs[2], (LogComposer::Mark{Kind::BlankLines, 2, 9, {}}));
}

TEST(LogComposer, ALineThatStartsAsAFieldNoteIsMarked)
{
    using Kind = LogComposer::Mark::Kind;
    // The first line follows the note's own start, so it cannot start one; a later line can.
    const QString text = "GC1,2024-05-01 on the first line is fine\n"
                         "Then on to\n"
                         "  gc2abc,2024-05-02T10:00Z,Found it,\"next\n"
                         "GC3, not a date\n"
                         "GC4 2024-05-03 without a comma";
    const auto marks = LogComposer::check(text);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0], (LogComposer::Mark{Kind::SplitsNote, 0, 3, {}}));
    EXPECT_EQ(LogComposer::markText(marks[0]), "Line 3 starts like a field note: read back, the draft would end there.");
    // What the mark warns of: the drafts file read back is split at that line.
    const QList<FieldNotes::Note> back =
        FieldNotes::parse(FieldNotes::decode(FieldNotes::encode({visit("GC9", "2024-05-01T10:00:00Z", "Found it", text)})));
    EXPECT_GT(back.size(), 1);
    EXPECT_NE(back[0].text, text);
}

TEST(LogComposer, TheDraftsFileIsReadBackToTheSameVisitsAndTexts)
{
    const QList<FieldNotes::Note> notes = {
        visit("GC1", "2024-05-01T10:00:00Z", "Found it", "Plain"),
        visit("GC2", "2024-05-01T10:01:00Z", "Didn't find it", "Quotes \"here\", commas, and a \"\" pair\"\n"
                                                               "a second line\n\nafter a blank; \"end\""),
        visit("GC3", "2024-05-01T11:00:00Z", "Write note", QString::fromUtf8("Grüße 🦔 ß €")),
        visit("GC4", "2024-05-01T12:00:00Z", "Attended", ""),
        visit("GC5", "2024-05-01T12:30:00Z", "Webcam Photo Taken", "\""),
    };
    const QByteArray bytes = FieldNotes::encode(notes);
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    EXPECT_EQ(FieldNotes::encodingOf(bytes), FieldNotes::Encoding::Utf16LE);
    const QString text = FieldNotes::decode(bytes);
    EXPECT_EQ(text.count("\n"), text.count("\r\n"));   // every line ends CR LF
    EXPECT_TRUE(text.startsWith("GC1,2024-05-01T10:00Z,Found it,\"Plain\"\r\n"));
    int unreadable = -1, unclosed = -1;
    const QList<FieldNotes::Note> back = FieldNotes::parse(text, &unreadable, &unclosed);
    EXPECT_EQ(unreadable, 0);
    EXPECT_EQ(unclosed, 0);
    ASSERT_EQ(back.size(), notes.size());
    for (qsizetype i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(back[i].code, notes[i].code);
        EXPECT_EQ(back[i].when, notes[i].when);
        EXPECT_EQ(back[i].type, notes[i].type);
        EXPECT_EQ(back[i].text, notes[i].text);
    }
    EXPECT_EQ(FieldNotes::encode(back), bytes);   // byte for byte
}

TEST(LogTemplates, TheFileKeepsWhatDiffersAndTheRestIsBuiltIn)
{
    const QString file = QDir::tempPath() + "/compose-templates-" + QString::number(QDateTime::currentMSecsSinceEpoch())
                         + "/trovella log templates.json";
    const auto none = LogTemplates::load(file);
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, LogTemplates::defaults());
    LogTemplates::Templates t = LogTemplates::defaults();
    t["Found it"] = "TFTC [NAME] #[NUMBER]";
    QString error;
    ASSERT_TRUE(LogTemplates::save(file, t, &error)) << error.toStdString();
    const auto read = LogTemplates::load(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, t);
    EXPECT_EQ(LogTemplates::templateFor(*read, "found IT"), "TFTC [NAME] #[NUMBER]");
    EXPECT_EQ(LogTemplates::templateFor(*read, "Did not find it"), t.at("Didn't find it"));
    EXPECT_EQ(LogTemplates::templateFor(*read, "Unattempted"), t.at("Write note"));
    QFile broken(file);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{ not json");
    broken.close();
    EXPECT_FALSE(LogTemplates::load(file, &error));
    EXPECT_NE(error.indexOf(file), -1);
    QDir(QFileInfo(file).absolutePath()).removeRecursively();
}

// A library with the user's two finds of January, five caches, one of them a challenge.
struct ComposeLibrary : CoreLibraryTest {
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        LibrarySettings s = lib().settings();
        s.finderId = "4711";
        lib().setSettings(s);
        import(copyFixture("compose/day.gpx", "day.gpx"));
        Challenges::Rule rule;
        rule.family = Challenges::Family::Type;
        rule.count = 2;
        rule.text = "Traditional Cache";
        ASSERT_TRUE(ChallengeStore::setRule(lib(), "GCK004", rule));
    }
    static int finds()
    {
        FindStats::Options o;
        o.today = QDate(2024, 3, 2);
        const auto s = FindStats::compute(lib(), o);
        return s ? s->finds : -1;
    }
    static std::vector<LogComposer::Draft> drafts(const QList<FieldNotes::Note> &visits,
                                                  const LogTemplates::Templates &templates)
    {
        LogComposer::Options o;
        o.zone = QTimeZone::utc();
        o.today = QDate(2024, 3, 2);
        o.story = "A sunny day with [USER].";
        const auto d = LogComposer::compose(lib(), visits, templates, o);
        EXPECT_TRUE(d);
        return d ? *d : std::vector<LogComposer::Draft>();
    }
};

TEST_F(ComposeLibrary, TheDraftsTellTheCacheTheStoryAndTheProof)
{
    LogTemplates::Templates t = LogTemplates::defaults();
    t["Found it"] = "[STORY]|[NAME]|[CODE]|[OWNER]|[TYPE]|[DIFFICULTY]/[TERRAIN]|[SIZE]|[LOCATION]|[NOTE]|#[NUMBER]|[PROOF]|[BOGUS]";
    const auto d = drafts({visit("GCK004", "2024-03-01T10:30:00Z", "Found it", "Solved at home"),
                           visit("GCK003", "2024-03-01T10:00:00Z", "Found it", "Under the bench"),
                           visit("GCZZZ9", "2024-03-01T11:00:00Z", "Write note", "Not here")},
                          t);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].visit.code, "GCK003");   // in the order of the visits
    EXPECT_EQ(d[0].text, "A sunny day with Trovella Tester.|Castle View|GCK003|carol|Traditional Cache|1/1|Micro|"
                         "Bern, Switzerland|Under the bench|#3||[BOGUS]");
    ASSERT_EQ(d[0].marks.size(), 1u);
    EXPECT_EQ(d[0].marks[0].kind, LogComposer::Mark::Kind::Unknown);
    // The challenge: two Traditionals found (GCK001 in January, GCK003 marked by no record yet: one).
    EXPECT_EQ(d[1].number, 4);
    EXPECT_NE(d[1].text.indexOf("|Challenge: "), -1) << d[1].text.toStdString();
    EXPECT_NE(d[1].text.indexOf("2024-01-10 GCK001 Old Mill"), -1) << d[1].text.toStdString();
    // A cache the library does not hold: its own placeholders empty, marked.
    EXPECT_FALSE(d[2].inLibrary);
    EXPECT_EQ(d[2].text, "Not here");
    ASSERT_FALSE(d[2].marks.empty());
    EXPECT_EQ(d[2].marks[0].kind, LogComposer::Mark::Kind::NotInLibrary);
}

TEST_F(ComposeLibrary, MarkAsLoggedIsTheUsersFindAndOneUndo)
{
    const QList<FieldNotes::Note> visits = {visit("GCK003", "2024-03-01T10:00:00Z"),
                                            visit("GCK005", "2024-03-01T10:30:00Z")};
    LogTemplates::Templates t = LogTemplates::defaults();
    t["Found it"] = "#[NUMBER] [NAME]";
    auto d = drafts(visits, t);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].text, "#3 Castle View");
    EXPECT_EQ(d[1].text, "#4 Forest Path");
    ASSERT_EQ(finds(), 2);

    QString error;
    ASSERT_TRUE(OwnLogStore::store(lib(), {"GCK003", "Found it", d[0].visit.when, d[0].text}, QTimeZone::utc(), &error))
        << error.toStdString();
    EXPECT_EQ(finds(), 3);
    EXPECT_EQ(value("select FoundNote from logs where gcid='GCK003'"), "#3 Castle View");
    EXPECT_EQ(value("select FoundBy from logs where gcid='GCK003'"), "Trovella Tester");
    EXPECT_LT(value("select logid from logs where gcid='GCK003'").toLongLong(), 0);
    // Composed again, the stored log is that visit's find, not one more.
    d = drafts(visits, t);
    EXPECT_EQ(d[0].text, "#3 Castle View");
    EXPECT_EQ(d[1].text, "#4 Forest Path");
    // And a visit after it, not in the drafts, counts it.
    EXPECT_EQ(drafts({visit("GCK005", "2024-03-01T10:30:00Z")}, t)[0].text, "#4 Forest Path");

    EXPECT_EQ(EditHistory::of(&lib())->undoName(), "Mark as Logged");
    ASSERT_TRUE(EditHistory::of(&lib())->undo());
    EXPECT_EQ(count("select count(*) from logs where gcid='GCK003'"), 0);
    EXPECT_EQ(finds(), 2);
    EXPECT_EQ(drafts({visit("GCK005", "2024-03-01T10:30:00Z")}, t)[0].text, "#3 Forest Path");
}

TEST_F(ComposeLibrary, AfterGetFieldNotesTheVisitsAreNotCountedTwice)
{
    const QList<FieldNotes::Note> visits = {visit("GCK003", "2024-03-01T10:00:00Z"),
                                            visit("GCK005", "2024-03-01T10:30:00Z")};
    FieldNotes::apply(lib(), visits, QDateTime(QDate(2024, 3, 1), QTime(20, 0), Qt::UTC));
    EXPECT_EQ(finds(), 4);
    LogTemplates::Templates t = LogTemplates::defaults();
    t["Found it"] = "#[NUMBER]";
    const auto d = drafts(visits, t);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].text, "#3");
    EXPECT_EQ(d[1].text, "#4");
}

TEST_F(ComposeLibrary, ALogOfNobodyIsRefused)
{
    LibrarySettings s = lib().settings();
    s.finderId.clear();
    s.owner = "Not Set";
    lib().setSettings(s);
    QString error;
    EXPECT_FALSE(OwnLogStore::store(lib(), {"GCK003", "Found it", QDateTime::currentDateTimeUtc(), "x"},
                                    QTimeZone::utc(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(OwnLogStore::store(lib(), {"GCNONE", "Found it", QDateTime::currentDateTimeUtc(), "x"},
                                    QTimeZone::utc(), &error));
    EXPECT_EQ(count("select count(*) from logs where logid<0"), 0);
}

} // namespace

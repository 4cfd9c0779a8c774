// The head of the details pane: the facts and the user's history read from
// the library, the logs' times as written, and the hint's cipher with its
// bracketed text left plain.
#include "CoreTest.h"
#include "core/database/CachePage.h"
#include "core/database/CacheQueries.h"

// logWhen prefers the time as it was written: a zero seconds part is dropped, fractions and a
// trailing Z are cut, and an offset is kept after a space; with nothing written, or with only a
// day or a midnight, it falls back to the day alone.
TEST(CachePageTest, LogTimesAreShownAsWrittenAndDateOnlyLogsAsTheirDay)
{
    const struct {
        const char *date, *written, *shown;
    } cases[] = {
        {"2026-12-10 00:00:00", "2026-12-10T09:42:00Z", "2026-12-10 09:42"},
        {"2026-12-10 00:00:00", "2026-12-10T09:42:17Z", "2026-12-10 09:42:17"},
        {"2026-12-10 00:00:00", "2026-12-10T09:42:17.123Z", "2026-12-10 09:42:17"},
        {"2026-12-10 00:00:00", "2026-12-10T18:05:00-08:00", "2026-12-10 18:05 -08:00"},
        {"2026-12-10 00:00:00", "2026-12-10 07:30", "2026-12-10 07:30"},
        // Date-only logs: nothing written, the day alone, or the site's midnight.
        {"2026-12-10 00:00:00", "", "2026-12-10"},
        {"2026-12-10", "", "2026-12-10"},
        {"2026-12-10 00:00:00", "2026-12-10", "2026-12-10"},
        {"2026-12-10 00:00:00", "2026-12-10T00:00:00Z", "2026-12-10"},
        {"2026-12-10 00:00:00", "2026-12-10T00:00:00", "2026-12-10"},
        // A text that is no date shows as it is.
        {"", "last spring", "last spring"},
    };
    // Each case fills only the two date fields of a fresh log, so no other field can change the
    // result.
    for (const auto &c : cases) {
        Log log;
        log.date = QString::fromLatin1(c.date);
        log.dateTime = QString::fromLatin1(c.written);
        // The written text is streamed with a failing case so the row can be found.
        EXPECT_EQ(CachePage::logWhen(log).toStdString(), c.shown) << c.written;
    }
}

// hintRot13 turns each letter outside brackets by 13 places and leaves everything from "[" to the
// next "]" unchanged; a "]" with no "[" before it is ignored, and a "[" that is never closed keeps
// the rest of the text plain.
TEST(CachePageTest, TheHintCipherLeavesBracketedTextPlainAndUndoesItself)
{
    const struct {
        const char *plain, *encoded;
    } cases[] = {
        {"Under the bridge", "Haqre gur oevqtr"},
        {"[Magnetic] behind the sign", "[Magnetic] oruvaq gur fvta"},
        {"Look [N 47 23.500] up [2 m]", "Ybbx [N 47 23.500] hc [2 m]"},
        {"a ] stray [open to the end", "n ] fgenl [open to the end"},
        {"Zürich 42!", "Müevpu 42!"},
        {"", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CachePage::hintRot13(QString::fromUtf8(c.plain)).toStdString(), c.encoded);
        // Because 13 is half of 26, a second pass undoes the first, and each case is checked in
        // both directions.
        EXPECT_EQ(CachePage::hintRot13(QString::fromUtf8(c.encoded)).toStdString(), c.plain);
    }
}

// foundState builds its text from the status and the two dates, each date cut to the day: "Found"
// adds the last find, a DNF date is added after a middle dot, "Owner" has its own text, and any
// other status, empty included, reads as not found.
TEST(CachePageTest, TheFoundStateSaysWhatTheLibraryKnowsOfTheUsersHistory)
{
    const struct {
        const char *status, *lastFound, *lastDnf, *shown;
    } cases[] = {
        {"Found", "2026-12-10T09:42:00Z", "", "Found by me on 2026-12-10"},
        {"Found", "", "", "Found by me"},
        {"Not Found", "", "2026-11-02", "DNF on 2026-11-02"},
        {"Found", "2026-12-10", "2026-11-02 00:00:00", "Found by me on 2026-12-10 \u00b7 DNF on 2026-11-02"},
        {"Owner", "", "", "My own cache"},
        {"Not Found", "", "", "Not found by me"},
        {"", "", "", "Not found by me"},
    };
    for (const auto &c : cases) {
        CachePage::Header h;
        h.status = QString::fromLatin1(c.status);
        h.lastFound = QString::fromLatin1(c.lastFound);
        h.lastDnf = QString::fromLatin1(c.lastDnf);
        EXPECT_EQ(CachePage::foundState(h).toStdString(), c.shown) << c.status << " " << c.lastFound;
    }
}

// A fixture of its own over the library fixture, so these tests run against a library.
struct CachePageLibraryTest : CoreLibraryTest {};

TEST_F(CachePageLibraryTest, TheHeadReadsTheCacheAndItsLogsKeepTheirTimes)
{
    SqlDatabase &db = lib().connection();
    // The owner is left empty while a placer is set, so the facts must show the placer.
    db.execute("insert into waypoints (waypointid, gcid, name, type, difficulty, terrain, size, owner, placer, date, "
               "foundstatus, lastfound, hint, favpoints, latitude, longitude) values (1, 'GC1AB2', 'Old Mill', "
               "'Geocache|Traditional Cache', '1.5', '2', 'Small', '', 'Mill Keeper', '2004-08-01T07:00:00Z', 'Found', "
               "'2026-12-10', 'Under the [big] stone', 42, 47.391660, 8.565)");
    db.execute("insert into logs (logid, gcid, foundType, FoundBy, FoundDate, FoundNote, FoundDateTime) values "
               "(1, 'GC1AB2', 'Found it', 'Anna', '2026-12-10 00:00:00', 'TFTC', '2026-12-10T09:42:00Z')");
    // The rows are committed before header and detailLogs read them back.
    ASSERT_TRUE(db.commit());
    const auto h = CachePage::header(lib(), "GC1AB2");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->name, "Old Mill");
    // The favourite points are stored as a number and read back as the text "42".
    EXPECT_EQ(h->favorites, "42");
    EXPECT_EQ(h->hint, "Under the [big] stone");
    EXPECT_TRUE(h->hasPosition);
    EXPECT_DOUBLE_EQ(h->latitude, 47.39166);
    // factsText keeps the part of the type after "|", then difficulty, terrain, size and the
    // placer, and cuts the placed date to its day, joining all of them with middle dots.
    EXPECT_EQ(CachePage::factsText(*h).toStdString(),
              "Traditional Cache \u00b7 D 1.5 \u00b7 T 2 \u00b7 Small \u00b7 by Mill Keeper \u00b7 placed 2004-08-01");
    EXPECT_EQ(CachePage::foundState(*h).toStdString(), "Found by me on 2026-12-10");
    // A code the library does not hold gives no header.
    EXPECT_FALSE(CachePage::header(lib(), "GC404"));

    const auto logs = CacheQueries::detailLogs(lib(), "GC1AB2");
    ASSERT_TRUE(logs);
    ASSERT_EQ(logs->size(), 1u);
    // detailLogs carries FoundDateTime through, so the log shows 09:42 rather than its midnight
    // FoundDate.
    EXPECT_EQ(CachePage::logWhen(logs->front()), "2026-12-10 09:42");
    // None of the reads may record a notice; if one does, the last one is printed.
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.lastText().toStdString();
}

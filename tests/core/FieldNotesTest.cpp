// Field notes back from a Garmin: the file's encodings and its quoting, what
// a reading changes in the library, and that reading the same file again
// changes nothing at all.
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTimeZone>

#include "CoreTest.h"
#include "core/database/tvDatabase.h"
#include "core/export/FieldNotes.h"
#include "core/library/LibraryManager.h"
#include "core/platform/SqlDatabase.h"

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(FieldNotesFile, EveryEncodingAGarminOrAnEditorWritesReadsTheSame)
{
    const QString text = QString::fromUtf8("GC1,2024-05-01T09:15Z,Found it,\"Zürich, süß\"\r\n");
    const QByteArray utf16le = QStringEncoder(QStringEncoder::Utf16LE)(text);
    const QByteArray utf16be = QStringEncoder(QStringEncoder::Utf16BE)(text);
    const QByteArray utf8 = text.toUtf8();
    const std::pair<const char *, QByteArray> cases[] = {
        {"UTF-16LE with its mark", "\xFF\xFE" + utf16le},
        {"UTF-16BE with its mark", "\xFE\xFF" + utf16be},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8},
        {"UTF-8", utf8},
        {"UTF-16LE without a mark", utf16le},
    };
    for (const auto &[what, bytes] : cases)
        EXPECT_EQ(FieldNotes::decode(bytes), text) << what;
}

TEST(FieldNotesFile, QuotesCommasLinesAndWhatIsNoNote)
{
    int unreadable = -1;
    const QList<FieldNotes::Note> notes = FieldNotes::parse(
        "GC1A1,2024-05-01T09:15Z,Found it,\"Easy, thanks! Log \"\"signed\"\"\"\r\n"
        "\r\n"
        "gc2b,2024-05-02T10:02Z,Didn't find it,\"two\r\nlines, here\"\r\n"
        "GC3C,2024-05-03T11:40:30Z,Write note,unquoted, with a comma\n"
        "GC4D,2024-05-04T12:00Z,Found it,\"\"\n"
        "GC5E,2024-05-05T12:00Z,Found it,\"He said \"hi\" there\"\n"
        "not a note at all\n"
        "GC6F,yesterday,Found it,\"no date\"\n"
        "GC7G,2024-05-07T12:00Z,,\"no type\"\n"
        "../x,2024-05-07T12:00Z,Found it,\"no code\"\n",
        &unreadable);
    ASSERT_EQ(notes.size(), 5);
    EXPECT_EQ(unreadable, 4);
    EXPECT_EQ(notes[0].code, "GC1A1");
    EXPECT_EQ(notes[0].when, QDateTime(QDate(2024, 5, 1), QTime(9, 15), QTimeZone::utc()));
    EXPECT_EQ(notes[0].type, "Found it");
    EXPECT_EQ(notes[0].text, "Easy, thanks! Log \"signed\"");
    EXPECT_EQ(notes[1].code, "GC2B");
    EXPECT_EQ(notes[1].text, "two\nlines, here");
    EXPECT_EQ(notes[2].when, QDateTime(QDate(2024, 5, 3), QTime(11, 40, 30), QTimeZone::utc()));
    EXPECT_EQ(notes[2].text, "unquoted, with a comma");
    EXPECT_EQ(notes[3].text, "");
    EXPECT_EQ(notes[4].text, "He said \"hi\" there");

    for (const char *t : {"Found it", "attended", "Webcam Photo Taken"})
        EXPECT_TRUE(FieldNotes::isFound(t)) << t;
    for (const char *t : {"Didn't find it", "Write note", "Needs Maintenance"})
        EXPECT_FALSE(FieldNotes::isFound(t)) << t;
    EXPECT_TRUE(FieldNotes::isNotFound("Didn't find it"));
    EXPECT_TRUE(FieldNotes::isNotFound(QString::fromUtf8("Didn\u2019t find it")));
    EXPECT_FALSE(FieldNotes::isNotFound("Found it"));
}

struct FieldNotesReading : CoreLibraryTest {
    const QDateTime now{QDate(2024, 6, 1), QTime(8, 0)};

    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        tvDatabase::db->execute(
            "insert into waypoints (waypointid,gcid,name,foundstatus,symbol,usernote,lastfound) values "
            "(1,'GC1A1','Old Mill Bridge','Not Found','Geocache','Bring a pen.',NULL),"
            "(2,'GC1A2','Cleo''s Tower','Not Found','Geocache',NULL,NULL),"
            "(3,'GC1A3','Hill view','Found','Geocache Found',NULL,'2024-07-01 10:00:00'),"
            "(4,'GC1A4','Untouched','Not Found','Geocache',NULL,NULL)");
        tvDatabase::db->commit();
        notes = copyFixture("export/garmin-drive/Garmin/geocache_visits.txt");
    }
    static QString local(int day, int hour, int minute, const QString &format = "yyyy-MM-dd HH:mm")
    {
        return QDateTime(QDate(2024, 5, day), QTime(hour, minute), QTimeZone::utc()).toLocalTime().toString(format);
    }
    QString notes;
};

TEST_F(FieldNotesReading, ReadingMarksTheCachesAndReadingAgainChangesNothing)
{
    const QByteArray fileBefore = bytesOf(notes);
    const QDateTime modified = QFileInfo(notes).lastModified();
    QString error;
    const auto first = FieldNotes::readFile(notes, now, &error);
    ASSERT_TRUE(first) << error.toStdString();
    EXPECT_EQ(first->read, 5);
    EXPECT_EQ(first->found, 2);
    EXPECT_EQ(first->notFound, 1);
    EXPECT_EQ(first->unknown, 1);
    EXPECT_EQ(first->unknownCodes, QStringList{"GCZZZ9"});
    EXPECT_EQ(first->readBefore, 0);
    EXPECT_EQ(first->list, "Field Notes 2024-06-01");
    EXPECT_EQ(FieldNotes::summaryText(*first), "Field notes read: 5\nFound: 2\nNot found: 1\nUnknown caches: 1 (GCZZZ9)\n"
                                               "The caches are in the list \"Field Notes 2024-06-01\".");

    // Found: the status, the found symbol and the time; the note gets the text with its date, after the user's own.
    EXPECT_EQ(value("select foundstatus||'|'||symbol||'|'||lastfound from waypoints where gcid='GC1A1'"),
              "Found|Geocache Found|" + local(1, 9, 15, "yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(value("select usernote from waypoints where gcid='GC1A1'"),
              "Bring a pen.\n" + local(1, 9, 15) + " Found it: Easy find, thanks! Log \"signed\" at the bridge");
    // Not found: only the time of the search; the status stays.
    EXPECT_EQ(value("select foundstatus||'|'||symbol||'|'||lastdnf from waypoints where gcid='GC1A2'"),
              "Not Found|Geocache|" + local(1, 10, 2, "yyyy-MM-dd HH:mm:ss"));
    // Two notes of one cache: both lines in order; a later found time already stored stays.
    EXPECT_EQ(value("select usernote from waypoints where gcid='GC1A3'"),
              local(1, 11, 40) + " Write note: Coming back with a torch\n" + local(1, 16, 5) + " Found it: Found it with the torch");
    EXPECT_EQ(value("select lastfound from waypoints where gcid='GC1A3'"), "2024-07-01 10:00:00");
    EXPECT_EQ(members("Field Notes 2024-06-01"), QStringList({"GC1A1", "GC1A2", "GC1A3"}));
    EXPECT_EQ(value("select ifnull(usernote,'')||ifnull(lastfound,'')||ifnull(lastdnf,'') from waypoints where gcid='GC1A4'"), "");

    // The same file again, another day: nothing changes, and the summary says so.
    const QString before = snapshot();
    const QStringList listsBefore = lists();
    const auto second = FieldNotes::readFile(notes, now.addDays(1), &error);
    ASSERT_TRUE(second);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(lists(), listsBefore);
    EXPECT_EQ(second->readBefore, 4);
    EXPECT_TRUE(second->list.isEmpty());
    EXPECT_EQ(FieldNotes::summaryText(*second), "Field notes read: 5\nFound: 2\nNot found: 1\nUnknown caches: 1 (GCZZZ9)\n"
                                                "4 notes were read before and changed nothing.");
    // The device's file is never changed.
    EXPECT_EQ(bytesOf(notes), fileBefore);
    EXPECT_EQ(QFileInfo(notes).lastModified(), modified);
}

TEST_F(FieldNotesReading, TheSameNotesAsUtf8ReadTheSameAndAnUnknownCacheIsTakenOnceItIsThere)
{
    const QString utf8 = writeFile("visits-utf8.txt", FieldNotes::decode(bytesOf(notes)).toUtf8());
    const auto r = FieldNotes::readFile(utf8, now);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->found, 2);
    EXPECT_EQ(r->unknown, 1);
    const QString afterUtf8 = snapshot();
    ASSERT_TRUE(FieldNotes::readFile(notes, now));   // the device's own file: read before
    EXPECT_EQ(snapshot(), afterUtf8);

    // The cache comes into the library later: its note is read then, once.
    tvDatabase::db->execute("insert into waypoints (waypointid,gcid,name,foundstatus) values (9,'GCZZZ9','Later','Not Found')");
    tvDatabase::db->commit();
    const auto later = FieldNotes::readFile(notes, now);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->unknown, 0);
    EXPECT_EQ(later->readBefore, 4);
    EXPECT_EQ(value("select foundstatus from waypoints where gcid='GCZZZ9'"), "Found");
    EXPECT_EQ(members("Field Notes 2024-06-01"), QStringList({"GC1A1", "GC1A2", "GC1A3", "GCZZZ9"}));
}

TEST_F(FieldNotesReading, AFileThatCannotBeReadChangesNothing)
{
    const QString before = snapshot();
    QString error;
    EXPECT_FALSE(FieldNotes::readFile(home() + "/no such file.txt", now, &error));
    EXPECT_FALSE(error.isEmpty());
    const auto garbage = FieldNotes::readFile(writeFile("garbage.txt", QByteArray("\x00\x01\x02 not notes\n", 14)), now);
    ASSERT_TRUE(garbage);
    EXPECT_EQ(garbage->read, 0);
    EXPECT_EQ(garbage->unreadable, 1);
    EXPECT_EQ(snapshot(), before);
}

} // namespace

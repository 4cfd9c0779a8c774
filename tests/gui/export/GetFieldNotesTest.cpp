// GPS > Get Field Notes... through the real menu: from a connected Garmin
// drive, or from a file the user picks when none is connected; the library
// pane shows the new list, and the device's file stays as it was.
#include "ModalScript.h"
#include "ExportTestSupport.h"

#include <QAction>
#include <QFileInfo>
#include <QTimeZone>

#include "gui/app/MenuBar1.h"
#include "gui/mainwindow/LibraryPaneBox.h"

namespace {

// Before each test the small library is added and the library pane is shown, so a list the import
// makes can be found among the pane's rows.
struct GetFieldNotesTest : ExportTest {
    void SetUp() override
    {
        ExportTest::SetUp();
        addSmallLibrary();
        showPane();
    }
    // Triggers the menu action found by its item name, as the menu does. The windows it raises
    // meet whatever ModalScript has queued.
    static void chooseMenuItem() { MenuBar1::item(QStringLiteral("GPSGetFieldNotes"))->trigger(); }
    // Collects the text of column 1 of every row of the pane's list box; the tests look for the
    // new field-notes list among these names.
    QStringList paneLists() const
    {
        QStringList out;
        for (int row = 0; row < w->LibraryListBox->rowCount(); ++row)
            out << w->LibraryListBox->cell(row, 1);
        return out;
    }
    // The new list's name ends with the current date in this form, so the expected name is built
    // at run time.
    static QString today() { return QDate::currentDate().toString("yyyy-MM-dd"); }
    // Runs the query and returns its one selected column, read with idxField(1). Each query here
    // yields a single value, and an empty string stands for an empty field.
    static QString value(const QString &sql) { return tvDatabase::db->select(sql)->idxField(1); }
};

// Two volumes are mounted, a plain stick first and then the Garmin copy, so the command has to
// find the Garmin among them rather than take the first root.
TEST_F(GetFieldNotesTest, FromAConnectedGarminDrive)
{
    const QString garmin = makeFolder("media/GARMIN");
    copyTree(testDataPath("export/garmin-drive"), garmin);
    MountedVolumes::setRoots(QStringList{makeFolder("media/STICK"), garmin});
    const QString notes = garmin + "/Garmin/geocache_visits.txt";
    // Kept so the end of the test can show that reading the notes leaves the device's file byte
    // for byte as it was.
    const QByteArray before = readFile(notes);

    chooseMenuItem();
    const QString list = "Field Notes " + today();
    // The single summary gives the totals by outcome and names the unknown code. It then names the
    // new list and ends with the device's label and the notes path.
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList{"Field notes read: 5\nFound: 2\nNot found: 1\nUnknown caches: 1 (GCZZZ9)\nThe caches are in the "
                          "list \"" + list + "\".\n\nFrom the Trail Test 10: " + notes});
    // A found note sets both the found status and the map symbol; the two are joined with '|' so
    // that one query checks both.
    EXPECT_EQ(value("select foundstatus||'|'||symbol from waypoints where gcid='GC1A1'"), "Found|Geocache Found");
    // A not-found note leaves the found status empty but records a last DNF.
    EXPECT_EQ(value("select foundstatus from waypoints where gcid='GC1A2'"), "");
    EXPECT_FALSE(value("select lastdnf from waypoints where gcid='GC1A2'").isEmpty());
    // The note's time is 09:15 UTC in the file, and the user note shows it in local time. The
    // expectation converts it the same way so that the test holds in any time zone.
    const QString when = QDateTime(QDate(2024, 5, 1), QTime(9, 15), QTimeZone::utc()).toLocalTime().toString("yyyy-MM-dd HH:mm");
    EXPECT_EQ(value("select usernote from waypoints where gcid='GC1A1'"),
              when + " Found it: Easy find, thanks! Log \"signed\" at the bridge");
    EXPECT_TRUE(paneLists().contains(list)) << paneLists().join("|").toStdString();

    // Again: the summary says nothing changed, and nothing did.
    ModalScript::clear();
    // A snapshot of all user notes, with NULL read as empty, to compare after the second run.
    const QString usernotes = value("select group_concat(ifnull(usernote,''),'|') from waypoints");
    chooseMenuItem();
    ASSERT_EQ(ModalScript::shownTexts().size(), 1);
    // The second run shows one window only, and its text reports 4 notes as already read.
    EXPECT_TRUE(ModalScript::lastShown().contains("4 notes were read before and changed nothing."))
        << ModalScript::lastShown().toStdString();
    EXPECT_EQ(value("select group_concat(ifnull(usernote,''),'|') from waypoints"), usernotes);
    // The second run adds no list of the same name.
    EXPECT_EQ(paneLists().count(list), 1);
    EXPECT_EQ(readFile(notes), before);
}

TEST_F(GetFieldNotesTest, FieldNotesThatLeadOutOfTheDriveAreNotRead)
{
    // The Garmin's notes file is a link to another file of the user's.
    const QString garmin = makeFolder("media/GARMIN");
    // The notes file is replaced by a symbolic link to a copy with the same contents elsewhere in
    // the home, so only the link, not the data, can make the read fail.
    copyTree(testDataPath("export/garmin-drive"), garmin);
    const QString other = home.path() + "/Documents/geocache_visits.txt";
    writeFile(other, readFile(garmin + "/Garmin/geocache_visits.txt"));
    const QString notes = garmin + "/Garmin/geocache_visits.txt";
    QFile::remove(notes);
    ASSERT_TRUE(QFile::link(other, notes));
    MountedVolumes::setRoots(QStringList{garmin});

    chooseMenuItem();
    // The refusal names the path of the notes, the relative path inside the drive that was
    // followed, and the target of the link as its canonical path.
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList{"The field notes could not be read:\n" + notes + "\nGarmin/geocache_visits.txt leads out of the drive (to "
                          + QFileInfo(other).canonicalFilePath() + ")."});
    // Nothing from the linked file reached the database: no cache is found and no user note is
    // set.
    EXPECT_EQ(value("select count(*) from waypoints where foundstatus='Found' or ifnull(usernote,'')<>''"), "0");
    EXPECT_FALSE(paneLists().contains("Field Notes " + today()));
}

TEST_F(GetFieldNotesTest, WithoutAGarminTheUserPicksTheFile)
{
    // Only a plain stick is mounted, so the command falls back to a file picker and first shows
    // why.
    MountedVolumes::setRoots(QStringList{makeFolder("media/STICK")});
    const QString file = home.path() + "/Downloads/geocache_visits.txt";
    writeFile(file, readFile(testDataPath("export/garmin-drive/Garmin/geocache_visits.txt")));

    // Cancelled: nothing is read.
    ModalScript::queueFile(QString());
    // The null file name queued stands for the picker being cancelled; the no-Garmin note is still
    // shown first.
    chooseMenuItem();
    EXPECT_EQ(ModalScript::shownTexts(), QStringList{"No Garmin with field notes is connected. Select a field notes file "
                                                     "(geocache_visits.txt)."});
    EXPECT_EQ(value("select count(*) from waypoints where foundstatus='Found'"), "0");

    // Starts the record of shown texts and queued answers afresh, so the counts below cover this
    // run alone.
    ModalScript::clear();
    ModalScript::queueFile(file);
    chooseMenuItem();
    // Two texts: the no-Garmin note again, then the summary. With a picked file the summary ends
    // with "From" and the path, and no device label.
    ASSERT_EQ(ModalScript::shownTexts().size(), 2);
    EXPECT_TRUE(ModalScript::lastShown().startsWith("Field notes read: 5\nFound: 2\n"));
    EXPECT_TRUE(ModalScript::lastShown().endsWith("\n\nFrom " + file));
    EXPECT_EQ(value("select count(*) from waypoints where foundstatus='Found'"), "2");
}

TEST_F(GetFieldNotesTest, AFileOfAnotherToolIsReadAsWrittenAndTheSummarySaysHow)
{
    // The first note opens a quote that never closes and holds a doubled quote; the second note
    // follows on its own line with CRLF line ends.
    MountedVolumes::setRoots(QStringList{makeFolder("media/STICK")});
    const QString file = home.path() + "/Downloads/geocache_visits.txt";
    // Windows-1252, and a quote that does not close before the next note.
    writeFile(file, "GC1A1,2024-05-01T09:15Z,Write note,\"Gr\xFC\xDF" "e aus \"\"M\xFC" "nchen\r\n"
                    "GC1A2,2024-05-01T10:00Z,Found it,\"Sch\xF6n\"\r\n");

    // The file is picked through the queued name, since no Garmin is mounted.
    ModalScript::queueFile(file);
    chooseMenuItem();
    ASSERT_EQ(ModalScript::shownTexts().size(), 2);
    // The summary reports the unclosed quote and the encoding used besides the usual totals. The
    // line with the unclosed quote is read to its end, and the next note is still read on its own.
    EXPECT_EQ(ModalScript::lastShown(),
              "Field notes read: 2\nFound: 1\nNot found: 0\nUnknown caches: 0\n"
              "1 line had a quote that did not close; it was read to its end.\n"
              "The file is neither UTF-8 nor UTF-16 and was read as Windows-1252.\n"
              "The caches are in the list \"Field Notes " + today() + "\".\n\nFrom " + file);
    const QString when = QDateTime(QDate(2024, 5, 1), QTime(9, 15), QTimeZone::utc()).toLocalTime().toString("yyyy-MM-dd HH:mm");
    EXPECT_EQ(value("select usernote from waypoints where gcid='GC1A1'"),
              when + QString::fromUtf8(" Write note: Grüße aus \"München"));
    // The second note of the same file is read normally and marks GC1A2 as found.
    EXPECT_EQ(value("select foundstatus from waypoints where gcid='GC1A2'"), "Found");
}

} // namespace

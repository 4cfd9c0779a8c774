/*
 * Tests the cache editor window (frmEditCoord) through its real controls, on a library of three
 * caches that each test's SetUp builds and shows in the main list. The helper open() selects a
 * cache in the main list and shows the editor for it, so each test starts where a user would. The
 * tests then check the results in three places: the waypoints rows read back with stored(), the
 * main list's cells, and the messages recorded by ModalScript. The groups cover loading, saving,
 * stepping with Next and Previous, links and views, and corrected coordinates with notes. Windows
 * closed by a test are removed with settleDeletes() before the next check, because WindowAccessor
 * would still find a window that is only marked for deletion.
 */
#include "ModalScript.h"
#include "OpenedUrls.h"
#include "ToolsFixture.h"
#include "workspace/CacheListModel.h"
#include "gui/mainwindow/DetailsBrowser.h"
#include "settings/Preferences.h"
#include "gui/maps/MapView.h"
#include "UserInput.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QRegularExpression>
#include <QUrlQuery>

#include <map>
#include <sqlite3.h>

#include "core/library/GPXhelper.h"
#include "core/edits/EditHistory.h"
#include "gui/app/MenuBar1.h"
#include "gui/shown/ShownForms.h"
#include "workspace/Workspace.h"

namespace {

// Today's date in the form the editor shows it. Stored dates carry a time after it, so checks
// against the library use startsWith.
const QString kToday = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

// The text of every row of a combo box in row order, so a test can compare a box's whole list with
// one expected QStringList.
QStringList rows(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Carries out the deleteLater calls still pending. A closed editor is only gone once its deferred
// delete runs, and until then WindowAccessor::exists and instance would still return it.
void settleDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace

// Fixture: three caches chosen so that loading meets its edge cases. GC100 holds ordinary values
// and every text field; GC200 holds ratings written "3.0" and "5", a last-seen date, and a
// lastupdate that is no date; GC300 holds a lower-case size "regular" and the type "OTHER".
struct CacheEditorTest : ToolsTest {
    void SetUp() override
    {
        ToolsTest::SetUp();
        addCache(QStringLiteral("GC100"), QStringLiteral("Alpha"), QStringLiteral("34.215066"), QStringLiteral("-104.5"),
                 {QStringLiteral("difficulty=2"), QStringLiteral("terrain=1.5"), QStringLiteral("size=Regular"),
                  QStringLiteral("type=traditional cache"), QStringLiteral("foundstatus=Not Found"),
                  QStringLiteral("hint=Under the rock 12"), QStringLiteral("placer=Finder Fred"),
                  QStringLiteral("state=NM"), QStringLiteral("country=USA"), QStringLiteral("elevation=1500"),
                  QStringLiteral("shortdesc=Short alpha"), QStringLiteral("longdesc=Long alpha"),
                  QStringLiteral("URL=http://example.org/GC100"), QStringLiteral("lastupdate=2021-03-04 00:00:00")});
        addCache(QStringLiteral("GC200"), QStringLiteral("Beta"), QStringLiteral("35.5"), QStringLiteral("-105"),
                 {QStringLiteral("difficulty=3.0"), QStringLiteral("terrain=5"), QStringLiteral("size=Micro"),
                  QStringLiteral("type=Webcam Cache"), QStringLiteral("foundstatus=Found"),
                  QStringLiteral("lastsaw=2019-07-08 10:00:00"), QStringLiteral("lastupdate=not a date")});
        addCache(QStringLiteral("GC300"), QStringLiteral("Gamma"), QStringLiteral("36"), QStringLiteral("-106"),
                 {QStringLiteral("difficulty=1"), QStringLiteral("terrain=1"), QStringLiteral("size=regular"),
                  QStringLiteral("type=OTHER"), QStringLiteral("foundstatus=Owner")});
        show();
        // The main list shows the caches in the order they were added, and the stepping tests rely
        // on that order.
        ASSERT_EQ(codes(), (QStringList{"GC100", "GC200", "GC300"}));
    }

    // Settles pending deletions first, so instance() does not hand back a window that is closing.
    // It then selects the cache in the main list, where the editor takes its record from, and sets
    // Mode before showing the window. When an editor is already open, instance() returns that same
    // window.
    frmEditCoord *open(const QString &code)
    {
        settleDeletes();
        select(code);
        frmEditCoord *e = WindowAccessor::instance<frmEditCoord>();
        e->Mode = QStringLiteral("Edit");
        e->show();
        return e;
    }
    // Clears line and plain-text fields, then types the text key by key. The widgets get their
    // edit signals as they do from a user, which a setText call would not give them the same way.
    static void retype(QWidget *field, const QString &text)
    {
        if (auto *line = qobject_cast<QLineEdit *>(field))
            line->clear();
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
            plain->clear();
        QTest::keyClicks(field, text);
    }
};

// ---------------------------------------------------------------- loading

TEST_F(CacheEditorTest, OpeningLoadsTheCacheSelectedInTheMainList)
{
    // A freshly selected GC100 loaded with default preferences: the coordinate format shows
    // degrees and decimal minutes, and the hint is hidden.
    frmEditCoord *e = open(QStringLiteral("GC100"));
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(e->windowTitle(), "Coordinate Editor");
    // The form grew to the right by the panel of corrected coordinates and the
    // note; the original controls keep their places.
    EXPECT_EQ(e->size(), QSize(521 + frmEditCoord::kPanelWidth, 513));
    // The designer-placed controls keep their original geometry. The extra panel starts at x =
    // 521, the width of the original form.
    EXPECT_EQ(e->btnCancel->geometry(), QRect(429, 471, 80, 20));
    EXPECT_EQ(e->txtURL->geometry(), QRect(20, 279, 422, 22));
    for (QWidget *added : std::initializer_list<QWidget *>{e->txtCorrectedLat, e->txtCorrectedLon, e->btnResetPosted,
                                                           e->txtUserNote})
        EXPECT_GE(added->x(), 521) << added->objectName().toStdString();
    EXPECT_EQ(e->Wayname, "GC100");
    EXPECT_EQ(e->txtName->text(), "GC100");
    // 34.215066 gives 34 degrees and 0.215066 × 60 = 12.90396 minutes, shown rounded to 12.904.
    // -104.5 gives W 104 degrees and 0.5 × 60 = 30.000 minutes.
    EXPECT_EQ(e->txtLatitude->text(), QStringLiteral("N 34\u00BA 12.904'"));
    EXPECT_EQ(e->txtLongitude->text(), QStringLiteral("W 104\u00BA 30.000'"));
    EXPECT_EQ(e->txtDesc->text(), "Alpha");
    EXPECT_EQ(e->txtDesc->toolTip(), "Alpha");
    EXPECT_EQ(e->txtURL->toolTip(), "http://example.org/GC100");
    EXPECT_EQ(e->txtShortDesc->toPlainText(), "Short alpha");
    EXPECT_EQ(e->txtLongDesc->toPlainText(), "Long alpha");
    EXPECT_EQ(e->txtElevation->text(), "1500");
    EXPECT_EQ(e->txtPlacedBy->text(), "Finder Fred");
    EXPECT_EQ(e->txtState->text(), "NM");
    EXPECT_EQ(e->txtCountry->text(), "USA");
    // The hint is shown encoded, and hidden while the setting is off.
    EXPECT_EQ(e->txtHint->text(), "Haqre gur ebpx 12");
    EXPECT_TRUE(e->txtHint->isHidden());
    EXPECT_EQ(e->txtHint->toolTip(), "");
    EXPECT_FALSE(e->chkShowHint->isChecked());
    // The stored "2" is shown on the row "2.0", matching the rating rows by number and not by
    // text.
    EXPECT_EQ(e->cboDifficulty->currentText(), "2.0");
    EXPECT_EQ(e->cboTerain->currentText(), "1.5");
    EXPECT_EQ(e->cboSize->currentText(), "Regular");
    // A stored type that differs from a row only in case selects the row.
    EXPECT_EQ(e->cboType->currentText(), "Traditional Cache");
    EXPECT_EQ(e->cboStatus->currentText(), "Not Found");
    EXPECT_EQ(e->txtLastSaw->text(), "");
    // Only the date part of lastupdate "2021-03-04 00:00:00" is shown.
    EXPECT_EQ(e->txtDBUpdate->text(), "2021-03-04");
    // Fields the user may not change: the code, the posted coordinates, the hint and the two
    // dates.
    for (QWidget *disabled : std::initializer_list<QWidget *>{e->txtName, e->txtLatitude, e->txtLongitude, e->txtHint,
                                                              e->txtLastSaw, e->txtDBUpdate})
        EXPECT_FALSE(disabled->isEnabled()) << disabled->objectName().toStdString();
    EXPECT_TRUE(e->btnOK->isDefault());
}

// Each stored rating is written into GC300 and reloaded with FillFields into the same open editor.
// The box must land on the row of equal value, e.g. "0" on "0.0" and "2" on "2.0", while "3.0" and
// "5.5" match their rows as written.
TEST_F(CacheEditorTest, RatingsSelectTheirRowByTheNumberRule)
{
    frmEditCoord *e = open(QStringLiteral("GC100"));
    const struct {
        const char *stored, *shown;
    } cases[] = {{"2", "2.0"}, {"1.5", "1.5"}, {"3.0", "3.0"}, {"0", "0.0"}, {"5.5", "5.5"}};
    for (const auto &c : cases) {
        tvDatabase::db->execute(QStringLiteral("update waypoints set difficulty='%1', terrain='%1' where gcid='GC300'")
                                    .arg(QLatin1String(c.stored)));
        e->FillFields(QStringLiteral("GC300"));
        EXPECT_EQ(e->cboDifficulty->currentText(), QLatin1String(c.shown)) << c.stored;
        EXPECT_EQ(e->cboTerain->currentText(), QLatin1String(c.shown)) << c.stored;
    }
}

// GC400 adds a type that differs from an existing one only in case, and an empty size. Together
// they check that rows from the library are added once and that empty sizes are not offered.
TEST_F(CacheEditorTest, TypeRowsFollowTheDesignerRowsAndSizeRowsComeOnlyFromTheLibrary)
{
    addCache(QStringLiteral("GC400"), QStringLiteral("Delta"), QStringLiteral("1"), QStringLiteral("1"),
             {QStringLiteral("type=webcam cache"), QStringLiteral("size=")});
    frmEditCoord *e = open(QStringLiteral("GC100"));
    const QStringList types = rows(e->cboType);
    // The first ten rows are the designer's, in the designer's order; rows from the library follow
    // them.
    ASSERT_GE(types.size(), 10);
    EXPECT_EQ(types.mid(0, 10),
              (QStringList{"Traditional Cache", "Virtual Cache", "Earthcache", "Multi-Stage Cache", "MultiCache",
                           "Mystery/Puzzle Cache", "Letterbox (Hybrid)", "Geocaching Event ", "Event Cache", "MegaEvent"}));
    // Each library type once whatever its case; "OTHER" in the library stands for "Other".
    QStringList added = types.mid(10);
    // Library types here are "traditional cache", "Webcam Cache", "OTHER" and "webcam cache". The
    // first matches a designer row whatever its case, and the two webcam spellings give one row,
    // which leaves two added rows. Sorting makes the check independent of the order they are added
    // in.
    added.sort(Qt::CaseInsensitive);
    EXPECT_EQ(added, (QStringList{"OTHER", "Webcam Cache"}));

    // Stored sizes are "Regular", "Micro", "regular" and "". Case duplicates collapse to one row
    // whose spelling is not fixed, the empty size adds no row, and "Other" is always appended
    // last.
    QStringList sizes = rows(e->cboSize);
    sizes.sort(Qt::CaseInsensitive);
    ASSERT_EQ(sizes.size(), 3);
    EXPECT_EQ(sizes.at(0), "Micro");
    EXPECT_EQ(sizes.at(1), "Other");
    EXPECT_EQ(sizes.at(2).toLower(), "regular");
    EXPECT_EQ(rows(e->cboSize).last(), "Other");
}

TEST_F(CacheEditorTest, ALibraryWithoutSizesOffersOnlyOther)
{
    // Every cache now has an empty size and a type that is already a designer row. Sizes then
    // offer only "Other", and types get only the appended "Other" after the ten designer rows: 11
    // rows.
    tvDatabase::db->execute(QStringLiteral("update waypoints set size='', type='Virtual Cache'"));
    frmEditCoord *e = open(QStringLiteral("GC100"));
    EXPECT_EQ(rows(e->cboSize), QStringList{"Other"});
    EXPECT_EQ(rows(e->cboType).size(), 11);
    EXPECT_EQ(rows(e->cboType).last(), "Other");
    // The empty stored size is shown as it is, on no row.
    EXPECT_EQ(e->cboSize->currentIndex(), -1);
    EXPECT_EQ(e->cboSize->currentText(), "");
}

TEST_F(CacheEditorTest, OpeningAgainKeepsTheWindowAndItFollowsTheSelection)
{
    frmEditCoord *e = open(QStringLiteral("GC100"));
    // The typed state is not saved by any button; only the change of selection below saves it.
    retype(e->txtState, QStringLiteral("AZ"));
    // Another cache selected in the main list: the open editor saves what it
    // showed (as Next does) and shows that cache.
    EXPECT_EQ(open(QStringLiteral("GC200")), e);
    EXPECT_EQ(e->Wayname, "GC200");
    EXPECT_EQ(e->txtName->text(), "GC200");
    EXPECT_EQ(stored("GC100", "state"), "AZ");
}

// ---------------------------------------------------------------- saving

TEST_F(CacheEditorTest, OKSavesTheEditsRefreshesTheListRowAndCloses)
{
    frmEditCoord *e = open(QStringLiteral("GC100"));
    retype(e->txtDesc, QStringLiteral("Alpha Prime"));
    retype(e->txtState, QStringLiteral("AZ"));
    retype(e->txtShortDesc, QStringLiteral("New short"));
    // findText gives the row "4.5", which is then saved as the text "4.5".
    e->cboDifficulty->setCurrentIndex(e->cboDifficulty->findText(QStringLiteral("4.5")));
    // Row 1 of the status box is "Found". Choosing it fills the last-seen field with today, as the
    // next check shows.
    e->cboStatus->setCurrentIndex(1);
    EXPECT_EQ(e->txtLastSaw->text(), kToday);
    // Flips the hint field's text. The save after it shows that the hint column is never written
    // from that field.
    QTest::mouseClick(e->btnROT13, Qt::LeftButton);
    QTest::mouseClick(e->btnOK, Qt::LeftButton);
    settleDeletes();

    EXPECT_FALSE(WindowAccessor::exists<frmEditCoord>());
    EXPECT_EQ(stored("GC100", "name"), "Alpha Prime");
    EXPECT_EQ(stored("GC100", "state"), "AZ");
    EXPECT_EQ(stored("GC100", "shortdesc"), "New short");
    EXPECT_EQ(stored("GC100", "difficulty"), "4.5");
    EXPECT_EQ(stored("GC100", "foundstatus"), "Found");
    EXPECT_TRUE(stored("GC100", "lastsaw").startsWith(kToday));
    // The hint is never written, whatever the field shows.
    EXPECT_EQ(stored("GC100", "hint"), "Under the rock 12");
    // Marked Found here, the cache gets the found symbol too.
    EXPECT_EQ(stored("GC100", "symbol"), "Geocache Found");
    EXPECT_EQ(stored("GC100", "latitude"), "34.215066");
    // The main list row is refreshed from the saved record without reloading the whole list.
    EXPECT_EQ(cellOf("GC100", "Name"), "Alpha Prime");
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::lastShown().toStdString();
}

TEST_F(CacheEditorTest, AnUntouchedSaveWritesEveryStoredTextBackUnchanged)
{
    // CRLF line ends and a no-break space: an untouched save must not normalise either of them.
    const QString longText = QStringLiteral("line one\r\nline\u00A0two\r\n");
    addCache(QStringLiteral("GC150"), QStringLiteral("  Odd  "), QStringLiteral("35"), QStringLiteral("-105"),
             {QStringLiteral("longdesc=") + longText, QStringLiteral("shortdesc=a\rb"), QStringLiteral("difficulty=7"),
              QStringLiteral("terrain=2.25"), QStringLiteral("foundstatus=Archived"), QStringLiteral("size=Huge"),
              QStringLiteral("type=Ape Cache")});
    show();
    // GC150 is the fourth row, so Next from GC300 reaches it.
    ASSERT_EQ(codes(), (QStringList{"GC100", "GC200", "GC300", "GC150"}));
    // Coming from a cache with ordinary values, the boxes must not keep them.
    frmEditCoord *e = open(QStringLiteral("GC300"));
    QTest::mouseClick(e->btnNext, Qt::LeftButton);
    ASSERT_EQ(e->Wayname, "GC150");
    // A rating of 7 has no row, so the box shows the stored text itself and the save writes it
    // back.
    EXPECT_EQ(e->cboDifficulty->currentText(), "7");
    EXPECT_EQ(e->cboStatus->currentText(), "Archived");
    QTest::mouseClick(e->btnPrev, Qt::LeftButton);
    ASSERT_EQ(e->Wayname, "GC300");

    EXPECT_EQ(stored("GC150", "longdesc"), longText);
    EXPECT_EQ(stored("GC150", "shortdesc"), "a\rb");
    EXPECT_EQ(stored("GC150", "name"), "  Odd  ");
    EXPECT_EQ(stored("GC150", "difficulty"), "7");
    EXPECT_EQ(stored("GC150", "terrain"), "2.25");
    EXPECT_EQ(stored("GC150", "foundstatus"), "Archived");
    EXPECT_EQ(stored("GC150", "size"), "Huge");
    EXPECT_EQ(stored("GC150", "type"), "Ape Cache");
    // No date is added to a cache whose status was not changed, even though it is loaded and
    // saved.
    EXPECT_EQ(stored("GC150", "lastsaw"), "");
}

TEST_F(CacheEditorTest, AnUnchangedSaveKeepsEveryColumnAsStoredNullsAndNumbersIncluded)
{
    // A cache as a LOC file leaves it (most columns NULL), and one whose
    // columns hold numbers, an empty text and texts that match a row only
    // when case is ignored.
    tvDatabase::db->execute(QStringLiteral(
        "insert into waypoints (waypointid,gcid,name,latitude,longitude) values (50,'GCLOC','Loc cache','35.1','-106.2');"
        "insert into waypoints (waypointid,gcid,name,latitude,longitude,difficulty,terrain,elevation,size,type,"
        "foundstatus,lastsaw,state,country,placer,URL) values (51,'GCNUM','Numbers',35.2,-106.3,2,1.5,1234.5,"
        "'regular','traditional cache','found','2019-07-08 10:00:00','',NULL,'  Fred ',NULL)"));
    ASSERT_FALSE(tvDatabase::db->error()) << tvDatabase::db->errorMessage().toStdString();
    tvDatabase::db->commit();
    show();
    ASSERT_EQ(codes(), (QStringList{"GC100", "GC200", "GC300", "GCLOC", "GCNUM"}));

    // Every column with its storage class, as SQLite's quote() writes it.
    auto row = [](const QString &code) {
        QStringList columns;
        for (auto info = tvDatabase::db->select(QStringLiteral("pragma table_info(waypoints)")); !info->eof();
             info->moveNext())
            columns << info->field(QStringLiteral("name"));
        QStringList quoted;
        for (const QString &c : columns)
            quoted << QStringLiteral("quote(\"%1\")").arg(c);
        auto rs = tvDatabase::db->select(QStringLiteral("select %1 from waypoints where gcid='%2'")
                                             .arg(quoted.join(QLatin1Char(',')), code));
        QStringList out;
        for (int i = 0; i < columns.size(); ++i)
            out << columns[i] + QLatin1Char('=') + rs->idxField(i + 1);
        return out;
    };
    const QStringList codesSaved{"GC300", "GCLOC", "GCNUM"};
    std::map<QString, QStringList> before;
    for (const QString &code : codesSaved)
        before[code] = row(code);
    // quote() shows the storage class: a NULL column appears as difficulty=NULL, and a number
    // appears unquoted as difficulty=2.
    ASSERT_TRUE(before["GCLOC"].contains("difficulty=NULL"));
    ASSERT_TRUE(before["GCNUM"].contains("difficulty=2"));

    // Stepping saves each cache left, unedited: from a cache with ordinary
    // values into the empty one, on to the numbers and back, then OK.
    frmEditCoord *e = open(QStringLiteral("GC300"));
    QTest::mouseClick(e->btnNext, Qt::LeftButton);
    ASSERT_EQ(e->Wayname, "GCLOC");
    QTest::mouseClick(e->btnNext, Qt::LeftButton);
    ASSERT_EQ(e->Wayname, "GCNUM");
    // GCNUM's numeric 2 selects the row "2.0" and its lower-case type selects the designer row.
    // The save must still write back the stored values, not these row texts.
    EXPECT_EQ(e->cboDifficulty->currentText(), "2.0");
    EXPECT_EQ(e->cboType->currentText(), "Traditional Cache");
    QTest::mouseClick(e->btnPrev, Qt::LeftButton);
    ASSERT_EQ(e->Wayname, "GCLOC");
    // OK saves GCLOC a second time. By now GC300, GCNUM and GCLOC have all been saved at least
    // once.
    QTest::mouseClick(e->btnOK, Qt::LeftButton);
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::lastShown().toStdString();
    for (const QString &code : codesSaved)
        EXPECT_EQ(row(code), before[code]) << code.toStdString();

    // A smart list over those columns keeps its caches.
    auto count = [] {
        auto rs = tvDatabase::db->select(
            QStringLiteral("select count(*) from waypoints where type = 'Traditional Cache' or difficulty > 1.5"));
        return rs->idxField(1);
    };
    const QString matching = count();
    e = open(QStringLiteral("GCLOC"));
    QTest::mouseClick(e->btnOK, Qt::LeftButton);
    EXPECT_EQ(count(), matching);

    // What is changed is written as typed; the rest stays as it was.
    e = open(QStringLiteral("GCLOC"));
    retype(e->txtState, QStringLiteral("NM"));
    QTest::mouseClick(e->btnOK, Qt::LeftButton);
    // The only column expected to change is state, from NULL to the quoted text 'NM'. Every other
    // entry of the earlier snapshot must stay identical.
    QStringList expected = before["GCLOC"];
    expected.replaceInStrings(QRegularExpression(QStringLiteral("^state=NULL$")), QStringLiteral("state='NM'"));
    EXPECT_EQ(row(QStringLiteral("GCLOC")), expected);
}

TEST_F(CacheEditorTest, LastSawShowsTheStoredDateOfAFoundCacheAndTodayOnlyWithoutOne)
{
    frmEditCoord *e = open(QStringLiteral("GC200"));
    EXPECT_EQ(e->txtLastSaw->text(), "2019-07-08");
    QTest::mouseClick(e->btnOK, Qt::LeftButton);
    // Saving the found GC200 keeps its stored date instead of replacing it with today.
    EXPECT_TRUE(stored("GC200", "lastsaw").startsWith("2019-07-08"));
    // "Added On:" of a cache whose lastupdate holds no date is empty.
    e = open(QStringLiteral("GC200"));
    EXPECT_EQ(e->txtDBUpdate->text(), "");

    // Found but without a date: loading fills in today.
    tvDatabase::db->execute(QStringLiteral("update waypoints set lastsaw=NULL where gcid='GC200'"));
    e->FillFields(QStringLiteral("GC200"));
    EXPECT_EQ(e->txtLastSaw->text(), kToday);

    // Choosing "Found" dates today; going back to "Not Found" leaves the date
    // shown but a save does not write it.
    e->FillFields(QStringLiteral("GC100"));
    // The save writes the cache named by Wayname, so Wayname is set to the cache just loaded with
    // FillFields.
    e->Wayname = QStringLiteral("GC100");
    // An empty date field, so choosing Found below has a date to fill.
    e->txtLastSaw->clear();
    e->cboStatus->setCurrentIndex(1);
    EXPECT_EQ(e->txtLastSaw->text(), kToday);
    // Row 0 is "Not Found". The date shown stays on screen, but the save below stores no date for
    // a cache that is not Found.
    e->cboStatus->setCurrentIndex(0);
    EXPECT_EQ(e->txtLastSaw->text(), kToday);
    QTest::mouseClick(e->btnOK, Qt::LeftButton);
    EXPECT_EQ(stored("GC100", "lastsaw"), "");
    EXPECT_EQ(stored("GC100", "foundstatus"), "Not Found");
}

TEST_F(CacheEditorTest, CancelAndTheCancelKeyCloseWithoutSaving)
{
    frmEditCoord *e = open(QStringLiteral("GC100"));
    retype(e->txtDesc, QStringLiteral("Changed"));
    QTest::mouseClick(e->btnCancel, Qt::LeftButton);
    settleDeletes();
    EXPECT_FALSE(WindowAccessor::exists<frmEditCoord>());

    e = open(QStringLiteral("GC100"));
    EXPECT_EQ(e->txtDesc->text(), "Alpha");
    retype(e->txtDesc, QStringLiteral("Changed"));
    // Escape typed into a field closes the window like Cancel, and the typed name is discarded.
    QTest::keyClick(e->txtDesc, Qt::Key_Escape);
    settleDeletes();
    EXPECT_FALSE(WindowAccessor::exists<frmEditCoord>());
    EXPECT_EQ(stored("GC100", "name"), "Alpha");
}

TEST_F(CacheEditorTest, ReturnSavesAndClosesLikeOK)
{
    frmEditCoord *e = open(QStringLiteral("GC100"));
    retype(e->txtCountry, QStringLiteral("Mexico"));
    // Return in a single-line field works as the default OK button: it saves and closes.
    QTest::keyClick(e->txtCountry, Qt::Key_Return);
    settleDeletes();
    EXPECT_FALSE(WindowAccessor::exists<frmEditCoord>());
    EXPECT_EQ(stored("GC100", "country"), "Mexico");
}

TEST_F(CacheEditorTest, ACacheTheListNoLongerShowsIsSavedAndTheMissingRowReported)
{
    frmEditCoord *e = open(QStringLiteral("GC100"));
    retype(e->txtState, QStringLiteral("TX"));
    // Removes GC100's row (row 0) from the main list while the editor is open. The save still
    // writes the library and then reports the row it could not refresh.
    w->CoordList->removeRow(0);
    QTest::mouseClick(e->btnOK, Qt::LeftButton);
    EXPECT_EQ(stored("GC100", "state"), "TX");
    EXPECT_EQ(ModalScript::shownTexts(), QStringList{"Tried to update Cache, but couldn't find it in the table!"});
}

TEST_F(CacheEditorTest, AFailedSaveIsRolledBackFreesTheLibraryAndKeepsTheWindowWithTheEdits)
{
    // Aborts every update of waypoints with the message "no". That message ends the error text
    // checked below.
    tvDatabase::db->execute(
        QStringLiteral("create trigger refuse before update on waypoints begin select raise(abort, 'no'); end"));
    tvDatabase::db->commit();
    frmEditCoord *e = open(QStringLiteral("GC100"));
    retype(e->txtState, QStringLiteral("TX"));
    // Tried with OK and then with Next. Each must roll back only its own update, report it, and
    // leave the editor on GC100 with the typed state.
    for (QPushButton *button : {e->btnOK, e->btnNext}) {
        const std::string which = button->text().toStdString();
        // Work of others pending on the shared connection (an import between two steps).
        tvDatabase::db->execute(QStringLiteral("insert into logs (logid,gcid,FoundNote) values (%1,'GC300','pending')")
                                    .arg(nextId++));
        ModalScript::clear();
        QTest::mouseClick(button, Qt::LeftButton);
        settleDeletes();
        ASSERT_EQ(ModalScript::shownTexts().size(), 1) << which;
        EXPECT_TRUE(ModalScript::lastShown().startsWith("Failed to save the cache GC100.\nupdate waypoints set ")) << which;
        EXPECT_TRUE(ModalScript::lastShown().endsWith("\nno")) << which;
        // The window stays on the cache with what the user typed.
        ASSERT_TRUE(WindowAccessor::exists<frmEditCoord>()) << which;
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(e->Wayname, "GC100");
        EXPECT_EQ(e->txtState->text(), "TX");
        // Nothing is left pending, and another program can write at once.
        EXPECT_FALSE(tvDatabase::db->inTransaction()) << which;
        // A second, independent connection with a busy timeout of 0, so any lock still held makes
        // its write fail at once instead of waiting.
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(tvDatabase::db->databaseFile().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE,
                                  nullptr),
                  SQLITE_OK);
        sqlite3_busy_timeout(other, 0);
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(other, "create table probe(x); drop table probe;", nullptr, nullptr, &error), SQLITE_OK)
            << which << ": " << (error ? error : "");
        sqlite3_free(error);
        // The other work was kept (committed), not rolled back with the failed save.
        sqlite3_stmt *count = nullptr;
        sqlite3_prepare_v2(other, "select count(*) from logs where FoundNote='pending'", -1, &count, nullptr);
        ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
        // One pending log has been added per pass and all of them are kept: 1 after the OK pass, 2
        // after the Next pass.
        EXPECT_EQ(sqlite3_column_int(count, 0), button == e->btnOK ? 1 : 2) << which;
        sqlite3_finalize(count);
        sqlite3_close(other);
    }
    // Neither failed attempt changed the stored state, NM from SetUp.
    EXPECT_EQ(stored("GC100", "state"), "NM");

    // Once the database takes it, OK saves the edits kept on screen.
    tvDatabase::db->execute(QStringLiteral("drop trigger refuse"));
    tvDatabase::db->commit();
    ModalScript::clear();
    // The same window, still holding "TX", now saves and closes with no message.
    QTest::mouseClick(e->btnOK, Qt::LeftButton);
    settleDeletes();
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::lastShown().toStdString();
    EXPECT_FALSE(WindowAccessor::exists<frmEditCoord>());
    EXPECT_EQ(stored("GC100", "state"), "TX");
}

TEST_F(CacheEditorTest, WithoutARecordNothingCanBeEditedOrSaved)
{
    // Index -1 leaves the list with no selected cache, so the editor opens with an empty Wayname.
    w->CoordList->setListIndex(-1);
    frmEditCoord *e = WindowAccessor::instance<frmEditCoord>();
    EXPECT_EQ(e->Wayname, "");
    EXPECT_EQ(e->txtName->text(), "");
    EXPECT_EQ(e->txtLatitude->text(), "");
    EXPECT_FALSE(e->txtDesc->isEnabled());
    EXPECT_FALSE(e->cboStatus->isEnabled());
    // OK with no record shows no message and writes nothing; GC100 keeps its name.
    QTest::mouseClick(e->btnOK, Qt::LeftButton);
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::lastShown().toStdString();
    EXPECT_EQ(stored("GC100", "name"), "Alpha");
}

TEST_F(CacheEditorTest, ACodeWithAQuoteIsLoadedAndSaved)
{
    // The code contains a single quote. Loading and saving must both use it as one value, and
    // GC100 left unchanged shows that the update reached no other row.
    addCache(QStringLiteral("GC'Q"), QStringLiteral("Quote"), QStringLiteral("30"), QStringLiteral("-100"));
    show();
    frmEditCoord *e = open(QStringLiteral("GC'Q"));
    EXPECT_EQ(e->txtDesc->text(), "Quote");
    retype(e->txtDesc, QStringLiteral("It's quoted"));
    QTest::mouseClick(e->btnOK, Qt::LeftButton);
    EXPECT_EQ(stored("GC'Q", "name"), "It's quoted");
    EXPECT_EQ(stored("GC100", "name"), "Alpha");
}

// ---------------------------------------------------------------- stepping

TEST_F(CacheEditorTest, NextAndPreviousSaveThenStepThroughTheMainList)
{
    frmEditCoord *e = open(QStringLiteral("GC100"));
    retype(e->txtState, QStringLiteral("AZ"));
    QTest::mouseClick(e->btnNext, Qt::LeftButton);
    // Next saved GC100 before moving on to GC200, whose ratings "3.0" and "5" show as "3.0" and
    // "5.0".
    EXPECT_EQ(stored("GC100", "state"), "AZ");
    EXPECT_EQ(e->Wayname, "GC200");
    EXPECT_EQ(e->txtName->text(), "GC200");
    EXPECT_EQ(e->cboDifficulty->currentText(), "3.0");
    EXPECT_EQ(e->cboTerain->currentText(), "5.0");

    QTest::mouseClick(e->btnNext, Qt::LeftButton);
    EXPECT_EQ(e->Wayname, "GC300");
    EXPECT_EQ(e->cboStatus->currentText(), "Owner");
    // Next on the last row neither saves nor moves.
    retype(e->txtState, QStringLiteral("CA"));
    // GC300 is the last row, so there is nowhere to go. The typed "CA" stays unsaved until a later
    // step actually moves.
    QTest::mouseClick(e->btnNext, Qt::LeftButton);
    EXPECT_EQ(e->Wayname, "GC300");
    EXPECT_EQ(stored("GC300", "state"), "");

    // Previous saves GC300's "CA" and moves to GC200; the next Previous saves GC200 and moves to
    // GC100, which shows the "AZ" saved earlier.
    QTest::mouseClick(e->btnPrev, Qt::LeftButton);
    EXPECT_EQ(stored("GC300", "state"), "CA");
    QTest::mouseClick(e->btnPrev, Qt::LeftButton);
    EXPECT_EQ(e->Wayname, "GC100");
    EXPECT_EQ(e->txtState->text(), "AZ");
    retype(e->txtState, QStringLiteral("UT"));
    // On the first row Previous neither moves nor saves, so "UT" is not written and the stored
    // state stays AZ.
    QTest::mouseClick(e->btnPrev, Qt::LeftButton);
    EXPECT_EQ(e->Wayname, "GC100");
    EXPECT_EQ(stored("GC100", "state"), "AZ");
    // The main list's selection went along.
    EXPECT_EQ(w->CoordList->listIndex(), 0);
}

// Opened on the first of nine caches, stepped three times with Next and
// closed with OK: the main list, the details pane and the editor showed the
// same cache at every step, and a list update that follows (run by the
// event loop) neither brings the editor back nor takes the selection back to
// the first row.
TEST_F(CacheEditorTest, StepsReachTheListAndTheDetailsAndOKStaysClosedOverListUpdates)
{
    // Six more caches, GC400 to GC900, giving nine rows so that three steps and a jump to row 5
    // stay inside the list.
    for (int i = 4; i <= 9; ++i)
        addCache(QStringLiteral("GC%1").arg(i * 100), QStringLiteral("Cache %1").arg(i), QStringLiteral("40.%1").arg(i),
                 QStringLiteral("-100"));
    show();
    ASSERT_EQ(codes().size(), 9);
    const QStringList order = codes();
    // The first line of the details pane holds the cache's name, which is compared with the
    // editor's name field.
    const auto detailsName = [&] { return w->txtDescription->toPlainText().section(QLatin1Char('\n'), 0, 0); };
    const auto settle = [&] {
        // Runs the event loop at least five times and then goes on while the main window is
        // refreshing, up to 200 rounds of at most 20 ms each. Deferred deletes are settled in
        // every round.
        for (int i = 0; i < 200 && (w->isRefreshing() || i < 5); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            settleDeletes();
        }
    };

    frmEditCoord *e = open(order.first());
    for (int step = 1; step <= 3; ++step) {
        // UserInput::click delivers to whatever widget really sits at the button's centre, and
        // fails if another widget covers the button.
        ASSERT_TRUE(UserInput::click(e->btnNext));
        settle();
        ASSERT_EQ(e->Wayname, order.at(step));
        EXPECT_EQ(w->CoordList->cell(w->CoordList->listIndex(), 0), order.at(step)) << step;
        EXPECT_EQ(detailsName(), e->txtDesc->text()) << step;
    }
    // A click on another row of the list: the editor shows that cache.
    const QRect cell = w->CoordList->visualRect(w->CoordList->model()->index(int(order.indexOf(order.at(5))), 0));
    QTest::mouseClick(w->CoordList->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(e->Wayname, order.at(5));
    // Two Previous steps from row 5 reach row 3.
    ASSERT_TRUE(UserInput::click(e->btnPrev));
    ASSERT_TRUE(UserInput::click(e->btnPrev));
    ASSERT_EQ(e->Wayname, order.at(3));

    ASSERT_TRUE(UserInput::click(e->btnOK));
    // The list shown changes under it while the window goes (as an undo or a
    // field-notes run tells), and is shown again.
    emit shownLibrary()->cachesWritten({{}, true, QString()});
    settle();
    EXPECT_FALSE(WindowAccessor::exists<frmEditCoord>());
    EXPECT_EQ(w->CoordList->cell(w->CoordList->listIndex(), 0), order.at(3));
    EXPECT_EQ(detailsName(), stored(order.at(3), "name"));
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::lastShown().toStdString();
}

TEST_F(CacheEditorTest, NextWithCoordinatesThatFailTheTestStepsWithoutSaving)
{
    // Format 0 shows decimal degrees, so the stored "0" is shown as is and the editor's validation
    // rejects it.
    Preferences::settings().prefCoordFormat = 0;
    tvDatabase::db->execute(QStringLiteral("update waypoints set latitude='0' where gcid='GC100'"));
    frmEditCoord *e = open(QStringLiteral("GC100"));
    EXPECT_EQ(e->txtLatitude->text(), "0");
    retype(e->txtState, QStringLiteral("AZ"));
    // Next reports the format once and still steps to GC200, but GC100's typed state is not saved.
    QTest::mouseClick(e->btnNext, Qt::LeftButton);
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList{"Latitude not a valid format.\nEnter coordinate as:  xx.xxxx\nExample: 34.2342"});
    EXPECT_EQ(stored("GC100", "state"), "NM");
    EXPECT_EQ(e->Wayname, "GC200");
}

// ---------------------------------------------------------------- links, hint and views

TEST_F(CacheEditorTest, GoOpensTheWebAddressOrTheCachePageOrSaysWhyNot)
{
    // The listing site address the editor builds cache and profile links from.
    const QString site = QLatin1String(frmEditCoord::kListingSite);
    const struct {
        const char *url, *code;
        QString opened;   // empty: nothing opened, a message instead
        const char *message;
    } cases[] = {
        {"http://example.org/x?a=1", "XY1", "http://example.org/x?a=1", nullptr},
        {"https://example.org/", "GC1", "https://example.org/", nullptr},
        {"", "GC1A2B3", site + "/seek/cache_details.aspx?wp=GC1A2B3", nullptr},
        {"", "gc1a2b3", site + "/seek/cache_details.aspx?wp=gc1a2b3", nullptr},
        {"", "XY123", QString(), "No URL in box and not a Geocaching Waypoint."},
        {"", "G", QString(), "No URL in box and not a Geocaching Waypoint."},
        {"www.example.org/page", "XY1", "http://www.example.org/page", nullptr},
        {"file:///etc/passwd", "GC1", QString(), "Only web addresses (http or https) can be opened:\nfile:///etc/passwd"},
        {"javascript:alert(1)", "GC1", QString(),
         "Only web addresses (http or https) can be opened:\njavascript:alert(1)"},
    };
    frmEditCoord *e = open(QStringLiteral("GC100"));
    for (const auto &c : cases) {
        OpenedUrls::clear();
        ModalScript::clearScript();
        e->txtURL->setText(QLatin1String(c.url));
        e->txtName->setText(QLatin1String(c.code));
        QTest::mouseClick(e->btnURLGo, Qt::LeftButton);
        if (c.message) {
            EXPECT_TRUE(OpenedUrls::list().isEmpty()) << c.url << " " << c.code;
            EXPECT_EQ(ModalScript::shownTexts(), QStringList{QLatin1String(c.message)}) << c.url << " " << c.code;
        } else {
            EXPECT_EQ(OpenedUrls::list(), QStringList{c.opened}) << c.url << " " << c.code;
            EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << c.url << " " << c.code;
        }
    }
}

TEST_F(CacheEditorTest, PlacedByOpensTheOwnersProfileWithTheNameAsOneValue)
{
    frmEditCoord *e = open(QStringLiteral("GC100"));
    e->txtPlacedBy->setText(QStringLiteral("Fred & Co #1"));
    // The "placed by" label opens the owner's profile. The name goes in the query item u and, once
    // decoded, keeps "&" and "#" inside the single value.
    QTest::mouseClick(e->StaticText19, Qt::LeftButton);
    ASSERT_EQ(OpenedUrls::list().size(), 1);
    const QUrl url(OpenedUrls::list().first());
    EXPECT_EQ(url.toString(QUrl::RemoveQuery), QLatin1String(frmEditCoord::kListingSite) + "/profile/");
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("u"), QUrl::FullyDecoded), "Fred & Co #1");
}

TEST_F(CacheEditorTest, CypherFlipsTheHintAndTheBigViewShowsBothForms)
{
    // Letters change under the cypher, while digits, punctuation and the accented letter pass
    // through it unchanged.
    tvDatabase::db->execute(QStringLiteral("update waypoints set hint='Abc 123! xyz \u00E9' where gcid='GC100'"));
    frmEditCoord *e = open(QStringLiteral("GC100"));
    const QString encoded = QStringLiteral("Nop 123! klm \u00E9");
    EXPECT_EQ(e->txtHint->text(), encoded);

    // The hint label opens the big view. It shows the field's text passed through the cypher, a
    // line of nine dashes, then the text as the field shows it.
    QTest::mouseClick(e->StaticText25, Qt::LeftButton);
    BigWindow *big = WindowAccessor::existing<BigWindow>();
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(big->isVisible());
    EXPECT_EQ(big->BigField->toPlainText(), QStringLiteral("Abc 123! xyz \u00E9\n---------\n") + encoded);

    // After a flip the field shows the other form, and the big view's two halves swap places.
    QTest::mouseClick(e->btnROT13, Qt::LeftButton);
    EXPECT_EQ(e->txtHint->text(), QStringLiteral("Abc 123! xyz \u00E9"));
    QTest::mouseClick(e->StaticText25, Qt::LeftButton);
    EXPECT_EQ(big->BigField->toPlainText(), encoded + QStringLiteral("\n---------\nAbc 123! xyz \u00E9"));
    QTest::mouseClick(e->btnROT13, Qt::LeftButton);
    EXPECT_EQ(e->txtHint->text(), encoded);

    // An empty hint still gives the separator line between two empty halves.
    e->txtHint->clear();
    QTest::mouseClick(e->StaticText25, Qt::LeftButton);
    EXPECT_EQ(big->BigField->toPlainText(), "\n---------\n");
}

TEST_F(CacheEditorTest, BigViewsCopyTheDescriptionsAsEditedAndGiveNothingBack)
{
    frmEditCoord *e = open(QStringLiteral("GC100"));
    retype(e->txtShortDesc, QStringLiteral("Unsaved short"));
    QTest::mouseClick(e->StaticText23, Qt::LeftButton);
    BigWindow *big = WindowAccessor::existing<BigWindow>();
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->BigField->toPlainText(), "Unsaved short");
    // Typing in the big view leaves the editor's field untouched: the view holds a copy.
    QTest::keyClicks(big->BigField, " more");
    EXPECT_EQ(e->txtShortDesc->toPlainText(), "Unsaved short");

    // The long description's label reuses the open big view and replaces its text.
    QTest::mouseClick(e->StaticText24, Qt::LeftButton);
    EXPECT_EQ(WindowAccessor::existing<BigWindow>(), big);
    EXPECT_EQ(big->BigField->toPlainText(), "Long alpha");
}

TEST_F(CacheEditorTest, TheShowHintBoxShowsOrHidesTheHintAndIsRemembered)
{
    frmEditCoord *e = open(QStringLiteral("GC100"));
    // The box writes its state into the preferences at once; the later reopen reads it from there.
    QTest::mouseClick(e->chkShowHint, Qt::LeftButton);
    EXPECT_TRUE(Preferences::settings().prefShowHint);
    EXPECT_FALSE(e->txtHint->isHidden());
    // While shown, the hint's tooltip carries the stored form, and a flip of the field does not
    // change it.
    EXPECT_EQ(e->txtHint->toolTip(), "Haqre gur ebpx 12");
    QTest::mouseClick(e->btnROT13, Qt::LeftButton);
    EXPECT_EQ(e->txtHint->toolTip(), "Haqre gur ebpx 12");

    QTest::mouseClick(e->chkShowHint, Qt::LeftButton);
    EXPECT_FALSE(Preferences::settings().prefShowHint);
    EXPECT_TRUE(e->txtHint->isHidden());
    EXPECT_EQ(e->txtHint->toolTip(), "");

    // The next editor follows the setting as last chosen.
    QTest::mouseClick(e->chkShowHint, Qt::LeftButton);
    QTest::mouseClick(e->btnCancel, Qt::LeftButton);
    e = open(QStringLiteral("GC100"));
    EXPECT_TRUE(e->chkShowHint->isChecked());
    EXPECT_FALSE(e->txtHint->isHidden());
    EXPECT_EQ(e->txtHint->toolTip(), "Haqre gur ebpx 12");
}

TEST_F(CacheEditorTest, TheCoordinateLabelsHandAPlainDecimalValueToTheConverter)
{
    // Decimal format, so the latitude field holds a plain number the converter can read.
    Preferences::settings().prefCoordFormat = 0;
    frmEditCoord *e = open(QStringLiteral("GC100"));
    EXPECT_EQ(e->txtLatitude->text(), "34.215066");
    // The latitude label opens the converter with its decimal input at 0. 34.215066 splits into 34
    // degrees and 12 whole minutes.
    QTest::mouseClick(e->StaticText6, Qt::LeftButton);
    frmGPSConvert *c = WindowAccessor::existing<frmGPSConvert>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(c->initDec, 0);
    EXPECT_EQ(c->txtDecDegs->text(), "34.215066");
    EXPECT_EQ(c->txtDD->text(), "34");
    EXPECT_EQ(c->txtMM->text(), "12");
    // The longitude label fills the same converter: -104.5 becomes -104 degrees and 30 minutes.
    QTest::mouseClick(e->StaticText5, Qt::LeftButton);
    EXPECT_EQ(c->txtDecDegs->text(), "-104.5");
    EXPECT_EQ(c->txtGPSDeg->text(), "-104");
    EXPECT_EQ(c->txtGPSMin->text(), "30");

    // Text that begins with a hemisphere letter hands over nothing.
    delete c;
    Preferences::settings().prefCoordFormat = 2;
    // Format 2 shows "N 34º ..."; text that begins with a hemisphere letter is not handed to the
    // converter.
    e->FillFields(QStringLiteral("GC100"));
    QTest::mouseClick(e->StaticText6, Qt::LeftButton);
    c = WindowAccessor::existing<frmGPSConvert>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->txtDecDegs->text(), "");
    EXPECT_EQ(c->txtDD->text(), "");
}

TEST_F(CacheEditorTest, LogsListsTheLogsOfTheCacheShownAfterStepping)
{
    addLog(QStringLiteral("GC100"), QStringLiteral("Found it"), QStringLiteral("Ann"), QStringLiteral("2020-05-06"),
           QStringLiteral("Alpha log"));
    addLog(QStringLiteral("GC200"), QStringLiteral("Found it"), QStringLiteral("Bob"), QStringLiteral("2020-05-07"),
           QStringLiteral("Beta log"));
    frmEditCoord *e = open(QStringLiteral("GC100"));
    // Next moves the editor to GC200, and the log viewer follows the cache shown, not the one
    // opened.
    QTest::mouseClick(e->btnNext, Qt::LeftButton);
    QTest::mouseClick(e->btnLogs, Qt::LeftButton);
    LogViewer *v = WindowAccessor::existing<LogViewer>();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->windowTitle(), "Log Viewer: GC200");
    // Each log is shown as "date - type - finder", then its text, then a blank line.
    EXPECT_EQ(v->ListLogs->toPlainText(), "2020-05-07 - Found it - Bob\nBeta log\n\n");
}

TEST_F(CacheEditorTest, TheMapButtonShowsTheCacheOnTheMapOnceTheTermsAreAccepted)
{
    frmEditCoord *e = open(QStringLiteral("GC100"));
    // Terms declined: no map.
    Preferences::settings().prefAgreeMapTerms = false;
    // The terms window is answered from inside its own modal loop: PushButton1 declines, so no map
    // window may show.
    ModalScript::queueScript("MapTerms", [](QWidget *t) {
        UserInput::click(t->findChild<QPushButton *>(QStringLiteral("PushButton1")));
    });
    ASSERT_TRUE(UserInput::click(e->btnGoogleMap));
    EXPECT_EQ(ModalScript::shownWindows(), QStringList{"MapTerms"});
    EXPECT_FALSE(MapView::exists() && MapView::instance()->isVisible());

    // Accepted: the map window shows the editor's cache.
    ModalScript::queueScript("MapTerms", [](QWidget *t) {
        UserInput::click(t->findChild<QPushButton *>(QStringLiteral("PushButton2")));
    });
    ASSERT_TRUE(UserInput::click(e->btnGoogleMap));
    ASSERT_TRUE(MapView::exists());
    EXPECT_TRUE(MapView::instance()->isVisible());
    EXPECT_EQ(MapView::instance()->ProcessGCID, "GC100");
    // The map window is separate from the editor and stays open after the editor closes, so it is
    // hidden here.
    MapView::instance()->hide();
}

// ---------------------------------------------------------------- corrections and notes

TEST_F(CacheEditorTest, ACorrectionMovesTheCacheKeepsThePostedPlaceAndResetBringsItBack)
{
    frmEditCoord *e = open(QStringLiteral("GC100"));
    // Without a correction the panel is empty and Reset is disabled.
    EXPECT_TRUE(e->txtCorrectedLat->text().isEmpty());
    EXPECT_FALSE(e->btnResetPosted->isEnabled());
    EXPECT_EQ(e->lblPosted->text(), "The posted coordinates are in use.");

    // Typed in the format the user reads (degrees and decimal minutes), saved with OK.
    retype(e->txtCorrectedLat, QStringLiteral("N 34d 13.000'"));   // "d" types the degree mark
    retype(e->txtCorrectedLon, QStringLiteral("W 104d 31.500'"));
    retype(e->txtUserNote, QStringLiteral("Final: under the bridge."));
    // Return in the multi-line note inserts a line break instead of pressing OK, so the stored
    // note holds "\n".
    QTest::keyClick(e->txtUserNote, Qt::Key_Return);
    QTest::keyClicks(e->txtUserNote, QStringLiteral("Bring a torch."));
    QTest::mouseClick(e->btnOK, Qt::LeftButton);
    settleDeletes();
    EXPECT_EQ(stored("GC100", "corrected"), "1");
    // N 34d 13.000' gives 34 + 13/60 = 34.216667, and W 104d 31.500' gives -(104 + 31.5/60) =
    // -104.525. The posted place moves to the old columns.
    EXPECT_NEAR(stored("GC100", "latitude").toDouble(), 34.216667, 1e-6);
    EXPECT_NEAR(stored("GC100", "longitude").toDouble(), -104.525, 1e-6);
    EXPECT_EQ(stored("GC100", "oldlatitude"), "34.215066");
    EXPECT_EQ(stored("GC100", "oldlongitude"), "-104.5");
    EXPECT_EQ(stored("GC100", "usernote"), "Final: under the bridge.\nBring a torch.");
    // The list shows the corrected place in the user's format and marks the row as corrected.
    EXPECT_EQ(cellOf("GC100", "Latitude"), QStringLiteral("N 34\u00BA 13.000'")) << "the list shows the corrected place";
    EXPECT_TRUE(w->CoordList->listModel()->isCorrected(int(codes().indexOf("GC100")))) << "and marks the cache";
    EXPECT_TRUE(w->txtDescription->toPlainText().contains("Final: under the bridge."))
        << "the details of the cache shown show what was saved";

    // Opened again: the correction, the posted place and the note are shown.
    e = open(QStringLiteral("GC100"));
    EXPECT_EQ(e->txtCorrectedLat->text(), QStringLiteral("N 34\u00BA 13.000'"));
    EXPECT_EQ(e->lblPosted->text(), QStringLiteral("Posted: N 34\u00BA 12.904' W 104\u00BA 30.000'"));
    EXPECT_EQ(e->txtUserNote->toPlainText(), "Final: under the bridge.\nBring a torch.");
    ASSERT_TRUE(e->btnResetPosted->isEnabled());

    // Reset asks; Return keeps the correction, Yes puts the posted place back.
    ModalScript::queueKey(Qt::Key_Return);
    QTest::mouseClick(e->btnResetPosted, Qt::LeftButton);
    EXPECT_EQ(stored("GC100", "corrected"), "1");
    // Answer 6 is Yes. It resets at once, without OK: the posted place goes back into latitude and
    // longitude, the panel empties and the list is refreshed.
    ModalScript::queueAnswer(6);
    QTest::mouseClick(e->btnResetPosted, Qt::LeftButton);
    EXPECT_EQ(stored("GC100", "corrected"), "0");
    EXPECT_EQ(stored("GC100", "latitude"), "34.215066");
    EXPECT_TRUE(e->txtCorrectedLat->text().isEmpty());
    EXPECT_FALSE(e->btnResetPosted->isEnabled());
    EXPECT_EQ(e->txtLatitude->text(), QStringLiteral("N 34\u00BA 12.904'"));
    EXPECT_EQ(cellOf("GC100", "Latitude"), QStringLiteral("N 34\u00BA 12.904'"));
    EXPECT_FALSE(w->CoordList->listModel()->isCorrected(int(codes().indexOf("GC100"))));
    QTest::mouseClick(e->btnCancel, Qt::LeftButton);
    settleDeletes();
    // Reset touches only the coordinates. The note saved earlier survives both the reset and the
    // Cancel.
    EXPECT_EQ(stored("GC100", "usernote"), "Final: under the bridge.\nBring a torch.") << "the note stays";
}

// One OK is one step of Edit > Undo: the fields, the Found status, the note
// and the correction it saved all go back with one Undo.
TEST_F(CacheEditorTest, OneSaveIsOneUndoOfEveryPartItChanged)
{
    frmEditCoord *e = open(QStringLiteral("GC100"));
    retype(e->txtDesc, QStringLiteral("Alpha Prime"));
    e->cboStatus->setCurrentIndex(1);
    retype(e->txtCorrectedLat, QStringLiteral("N 34d 13.000'"));
    retype(e->txtCorrectedLon, QStringLiteral("W 104d 31.500'"));
    retype(e->txtUserNote, QStringLiteral("Under the bridge."));
    QTest::mouseClick(e->btnOK, Qt::LeftButton);
    settleDeletes();
    ASSERT_EQ(stored("GC100", "corrected"), "1");
    ASSERT_EQ(stored("GC100", "usernote"), "Under the bridge.");

    // The whole OK, with its fields, status, correction and note, is recorded as one history step
    // named "Edit Cache".
    EXPECT_EQ(shownWorkspace().history()->undoName(), "Edit Cache");
    ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("EditUndo")));
    EXPECT_EQ(stored("GC100", "name"), "Alpha");
    EXPECT_EQ(stored("GC100", "foundstatus"), "Not Found");
    EXPECT_EQ(stored("GC100", "corrected"), "0");
    EXPECT_EQ(stored("GC100", "latitude"), "34.215066");
    EXPECT_EQ(stored("GC100", "usernote"), "");
    // No step is left after the one Undo, which proves the save made exactly one.
    EXPECT_FALSE(shownWorkspace().history()->canUndo());
}

TEST_F(CacheEditorTest, ACorrectionThatCannotBeReadKeepsTheEditorAndEverythingTyped)
{
    frmEditCoord *e = open(QStringLiteral("GC100"));
    retype(e->txtDesc, QStringLiteral("Renamed"));
    retype(e->txtCorrectedLat, QStringLiteral("N 34d 13.000'"));
    // A latitude without a longitude is refused with a message. The editor stays open with the
    // typed name, and nothing is written.
    QTest::mouseClick(e->btnOK, Qt::LeftButton);   // no longitude
    EXPECT_EQ(ModalScript::lastShown(), "Corrected coordinates need both a latitude and a longitude.");
    ASSERT_TRUE(WindowAccessor::exists<frmEditCoord>());
    EXPECT_EQ(e->txtDesc->text(), "Renamed");
    EXPECT_EQ(stored("GC100", "name"), "Alpha");

    // A longitude that cannot be read is refused with a second message, and the cache stays
    // uncorrected.
    retype(e->txtCorrectedLon, QStringLiteral("nowhere"));
    QTest::mouseClick(e->btnOK, Qt::LeftButton);
    EXPECT_EQ(ModalScript::shownTexts().size(), 2);
    ASSERT_TRUE(WindowAccessor::exists<frmEditCoord>());
    EXPECT_EQ(stored("GC100", "corrected"), "0");
    QTest::mouseClick(e->btnCancel, Qt::LeftButton);
    settleDeletes();
}

TEST_F(CacheEditorTest, ACorrectionIsTakenAsUsersTypeItTheFormTheMessageOffersIncluded)
{
    // The degree sign U+00B0. The editor itself shows U+00BA, and the correction must accept
    // either.
    const QString degreeSign(QChar(0x00B0));
    // Four spellings of the same place, 47.391667 / 8.565: 23.5 minutes is 23.5/60 = 0.391667 and
    // 33.9/60 = 0.565; in the last pair 23'30" is 23/60 + 30/3600 and 33'54" is 33/60 + 54/3600.
    const struct { QString lat, lon; } cases[] = {
        {"N 47" + degreeSign + " 23.500", "E 8" + degreeSign + " 33.900"},   // no minute mark
        {"N 47d 23.500", "E 008d 33.900"},                                    // as the format's message offers it
        {"47.391667", "8.565"},                                               // another format than the user's
        {"47" + degreeSign + "23'30\"N", "8" + degreeSign + "33'54\"E"},
    };
    for (const auto &k : cases) {
        frmEditCoord *e = open(QStringLiteral("GC100"));
        ModalScript::clear();
        retype(e->txtCorrectedLat, k.lat);
        retype(e->txtCorrectedLon, k.lon);
        ASSERT_TRUE(UserInput::click(e->btnOK));
        settleDeletes();
        EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << k.lat.toStdString() << ": " << ModalScript::lastShown().toStdString();
        EXPECT_FALSE(WindowAccessor::exists<frmEditCoord>()) << k.lat.toStdString();
        EXPECT_EQ(stored("GC100", "corrected"), "1") << k.lat.toStdString();
        EXPECT_NEAR(stored("GC100", "latitude").toDouble(), 47.391667, 1e-6) << k.lat.toStdString();
        EXPECT_NEAR(stored("GC100", "longitude").toDouble(), 8.565, 1e-6) << k.lat.toStdString();
        // Each pass reopens GC100, whose posted latitude stays in the old column, however many
        // times the correction is replaced.
        EXPECT_EQ(stored("GC100", "oldlatitude"), "34.215066");
    }
    // A correction that is no place says what was read and how to write one.
    frmEditCoord *e = open(QStringLiteral("GC100"));
    ModalScript::clear();
    retype(e->txtCorrectedLat, QStringLiteral("N 47d 75"));
    retype(e->txtCorrectedLon, QStringLiteral("E 8d 33.9"));
    ASSERT_TRUE(UserInput::click(e->btnOK));
    // 75 minutes is not below 60. The message gives the reason, what was read in the shown format,
    // and an example.
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList{QStringLiteral("Latitude not a valid format.\nMinutes are below 60 (read 75).\nRead: N 47\u00BA 75'\n"
                                         "Example: N 47\u00BA 23.500'")});
    ASSERT_TRUE(WindowAccessor::exists<frmEditCoord>());
    EXPECT_EQ(e->txtCorrectedLat->text(), QStringLiteral("N 47d 75"));
    QTest::mouseClick(e->btnCancel, Qt::LeftButton);
    settleDeletes();
}

TEST_F(CacheEditorTest, AWholePositionPastedIntoTheLatitudeFillsBothFields)
{
    frmEditCoord *e = open(QStringLiteral("GC100"));
    e->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(e));
    // Both coordinates in one pasted text. Ctrl+V needs the active window and the focus, hence the
    // activation and the click first.
    QGuiApplication::clipboard()->setText(QStringLiteral("47.391667, -8.565"));
    ASSERT_TRUE(UserInput::click(e->txtCorrectedLat));
    QTest::keyClick(e->txtCorrectedLat, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e->txtCorrectedLat->text(), QStringLiteral("47.391667, -8.565"));
    // Leaving the field puts each coordinate in its field, in the user's format.
    ASSERT_TRUE(UserInput::click(e->txtUserNote));
    EXPECT_EQ(e->txtCorrectedLat->text(), QStringLiteral("N 47\u00BA 23.500'"));
    EXPECT_EQ(e->txtCorrectedLon->text(), QStringLiteral("W 8\u00BA 33.900'"));
    ASSERT_TRUE(UserInput::click(e->btnOK));
    settleDeletes();
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::lastShown().toStdString();
    EXPECT_NEAR(stored("GC100", "latitude").toDouble(), 47.391667, 1e-6);
    EXPECT_NEAR(stored("GC100", "longitude").toDouble(), -8.565, 1e-6);

    // Decimal degrees typed whole are stored as typed, not as the minutes shown for them.
    e = open(QStringLiteral("GC100"));
    e->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(e));
    ASSERT_TRUE(UserInput::click(e->txtCorrectedLat));
    // 47.39166 shows as 0.39166 × 60 = 23.4996, rounded to 23.500. The save must store the digits
    // typed, 47.39166, and not the 23.500 minutes shown.
    retype(e->txtCorrectedLat, QStringLiteral("47.39166, 8.565"));
    ASSERT_TRUE(UserInput::click(e->txtUserNote));
    EXPECT_EQ(e->txtCorrectedLat->text(), QStringLiteral("N 47\u00BA 23.500'"));
    EXPECT_EQ(e->txtCorrectedLon->text(), QStringLiteral("E 8\u00BA 33.900'"));
    ASSERT_TRUE(UserInput::click(e->btnOK));
    settleDeletes();
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::lastShown().toStdString();
    EXPECT_EQ(stored("GC100", "latitude"), "47.39166");
    EXPECT_EQ(stored("GC100", "longitude"), "8.565");
    // Opened again, the correction shows in the user's format; typed over, the field is read as typed.
    e = open(QStringLiteral("GC100"));
    EXPECT_EQ(e->txtCorrectedLat->text(), QStringLiteral("N 47\u00BA 23.500'"));
    // Retyped in minutes, the latitude is read as typed: 47 + 23.6/60 = 47.393333. The longitude,
    // left alone, keeps its stored 8.565.
    retype(e->txtCorrectedLat, QStringLiteral("N 47d 23.600"));
    ASSERT_TRUE(UserInput::click(e->btnOK));
    settleDeletes();
    EXPECT_NEAR(stored("GC100", "latitude").toDouble(), 47 + 23.6 / 60, 1e-6);
    EXPECT_EQ(stored("GC100", "longitude"), "8.565");

    // Typed whole into the longitude field and saved at once: both are taken.
    e = open(QStringLiteral("GC200"));
    // A whole position typed into the longitude field and saved without leaving it: S 33° 51.5 and
    // W 151° 12.7 are split into a negative latitude and a negative longitude.
    retype(e->txtCorrectedLon, QStringLiteral("S 33\u00B0 51.5 W 151\u00B0 12.7"));
    ASSERT_TRUE(UserInput::click(e->btnOK));
    settleDeletes();
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::lastShown().toStdString();
    EXPECT_NEAR(stored("GC200", "latitude").toDouble(), -(33 + 51.5 / 60), 1e-6);
    EXPECT_NEAR(stored("GC200", "longitude").toDouble(), -(151 + 12.7 / 60), 1e-6);
}

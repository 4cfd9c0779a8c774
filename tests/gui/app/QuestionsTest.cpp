// The questions of the program as a user at the keyboard meets them, through
// the real start-up: Return and Escape at the focused control, clicks at the
// buttons' places, keys at the window in front.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "ModalScript.h"
#include "TestHome.h"
#include "UserInput.h"
#include "gui/app/MenuBar1.h"
#include "gui/app/Pellow1.h"
#include "gui/controls/ProgressSheet.h"
#include "gui/controls/UtilityButton.h"
#include "gui/database/frmSelectDB.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/LibraryPaneBox.h"
#include "gui/mainwindow/MainWindow.h"
#include "core/platform/SqlDatabase.h"
#include "gui/platform/WindowAccessor.h"
#include "settings/Preferences.h"
#include "gui/tools/frmDistCalc.h"
#include "gui/shown/ShownForms.h"

namespace {

QString dataFolder(const TestHome &home) { return home.path() + "/.local/share/Dovrik/Trovella"; }

int count(const QString &sql)
{
    auto rs = tvDatabase::db->select(sql);
    return rs && !rs->eof() ? rs->idxField(1).toInt() : -1;
}

// The program started on a library of three caches, GC1 and GC2 in the list
// "Weekend", GC3 marked found; the window shows "All".
struct Questions : ::testing::Test {
    TestHome home;
    std::unique_ptr<TestApp> app;
    MainWindow *w = nullptr;

    void SetUp() override
    {
        {
            TestApp first;
            first.start();
            ASSERT_TRUE(first->startupComplete());
            SqlDatabase &db = *tvDatabase::db;
            for (int i = 1; i <= 3; ++i)
                db.execute(QString("insert into waypoints (waypointid, gcid, name, foundstatus, symbol, owner) "
                                   "values (%1, 'GC%1', 'Cache %1', '%2', 'Geocache', 'Someone')")
                               .arg(i)
                               .arg(i == 3 ? "Found" : "Not Found"));
            ASSERT_TRUE(LibraryManager::createPlaylist(*shownLibrary(), "Weekend"));
            LibraryManager::AddWaypointToPlaylist(*shownLibrary(), "GC1", "Weekend");
            LibraryManager::AddWaypointToPlaylist(*shownLibrary(), "GC2", "Weekend");
            ASSERT_TRUE(db.commit());
        }
        app = std::make_unique<TestApp>();
        app->start();
        ASSERT_TRUE((*app)->startupComplete());
        w = MainWindow::instance();
        w->finishRefresh();
        QCoreApplication::processEvents();
        ASSERT_EQ(w->CoordList->rowCount(), 3);
        w->activateWindow();
        QApplication::setActiveWindow(w);
        ModalScript::clear();
    }
    void TearDown() override { app.reset(); }
};

TEST_F(Questions, TheDeleteQuestionKeepsTheCacheOnReturnAndOnEscape)
{
    w->CoordList->setListIndex(0);
    w->CoordList->setFocus();
    ModalScript::queueKey(Qt::Key_Return);
    QTest::keyClick(w->CoordList, Qt::Key_Delete);
    ModalScript::queueKey(Qt::Key_Escape);
    QTest::keyClick(w->CoordList, Qt::Key_Delete);
    EXPECT_EQ(count("select count(*) from waypoints"), 3);
    EXPECT_EQ(ModalScript::pressedButtons(), QStringList({"No", "No"}));
    EXPECT_TRUE(ModalScript::lastShown().startsWith("Are you sure you wish delete this cache?"));

    // Yes, chosen on purpose, deletes.
    ModalScript::queueAnswer(6);
    QTest::keyClick(w->CoordList, Qt::Key_Delete);
    EXPECT_EQ(count("select count(*) from waypoints"), 2);
}

TEST_F(Questions, EveryQuestionWhoseYesDestroysKeepsWhatIsThereOnReturn)
{
    SqlDatabase spare;
    spare.setDatabaseFile(dataFolder(home) + "/spare.rsd");
    ASSERT_TRUE(spare.createDatabaseFile());
    spare.close();
    const struct {
        const char *what;
        std::function<void()> ask;
        std::function<bool()> kept;
    } cases[] = {
        {"Reset Owner Tags", [] { MenuBar1::dispatch("ToolsResetOwnerData"); },
         [] { return count("select count(*) from waypoints where foundstatus='Found'") == 1; }},
        {"Reset Found Symbols", [] { MenuBar1::dispatch("ToolsResetFoundSymbols"); },
         [] { return count("select count(*) from waypoints where symbol='Geocache Found'") == 0; }},
        {"the chooser's Delete",
         [] {
             frmSelectDB *chooser = frmSelectDB::instance();
             chooser->show();
             chooser->Activate();
             const auto rows = chooser->lstDatabases->findItems("spare", Qt::MatchExactly, 2);
             ASSERT_EQ(rows.size(), 1);
             chooser->lstDatabases->setCurrentItem(rows.first());
             UserInput::click(chooser->btnDeleteDB);
         },
         [this] { return QFileInfo::exists(dataFolder(home) + "/spare.rsd"); }},
    };
    Preferences::settings().prefOwner = "Someone";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ModalScript::clear();
        ModalScript::queueKey(Qt::Key_Return);
        c.ask();
        EXPECT_EQ(ModalScript::pressedButtons(), QStringList{"No"});
        EXPECT_TRUE(c.kept());
    }
}

TEST_F(Questions, TheMinusButtonAsksNamingTheListAndWhatItHolds)
{
    LibraryPaneBox *pane = w->LibraryListBox;
    int weekend = -1;
    for (int r = 0; r < pane->rowCount(); ++r)
        if (pane->cell(r, 1) == "Weekend")
            weekend = r;
    ASSERT_GT(weekend, 0);
    pane->setListIndex(weekend);
    w->finishRefresh();

    ModalScript::queueKey(Qt::Key_Escape);
    ASSERT_TRUE(UserInput::click(w->RemoveButton1));
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList{"Delete the cache list \"Weekend\"?\n\nIt holds 2 caches; they stay in the library."});
    EXPECT_EQ(count("select count(*) from cachelistkeys where cachelistname='Weekend'"), 1);

    ModalScript::queueAnswer(6);
    ASSERT_TRUE(UserInput::click(w->RemoveButton1));
    EXPECT_EQ(count("select count(*) from cachelistkeys where cachelistname='Weekend'"), 0);
    EXPECT_EQ(count("select count(*) from waypoints"), 3);
}

TEST_F(Questions, CtrlWClosesTheWindowInFrontButNeverTheProgram)
{
    MenuBar1::dispatch("ToolsGPSDistanceCalculator");
    QPointer<frmDistCalc> calc = WindowAccessor::existing<frmDistCalc>();
    ASSERT_NE(calc, nullptr);
    QApplication::setActiveWindow(calc);
    QTest::keyClick(calc, Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_FALSE(calc && calc->isVisible());

    // With the main window in front, the key closes nothing and quits nothing.
    QApplication::setActiveWindow(w);
    QTest::keyClick(w->CoordList, Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE((*app)->quitRequested());
}

// A GPX file of 400 caches GCQ0.. in the test's home.
QString largeGpx(const TestHome &home)
{
    const QString gpx = home.path() + "/large.gpx";
    QFile f(gpx);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/0\" version=\"1.0\">\n");
    for (int i = 0; i < 400; ++i)
        f.write(QString("<wpt lat=\"1\" lon=\"2\"><name>GCQ%1</name><desc>Cache %1</desc></wpt>\n").arg(i).toUtf8());
    f.write("</gpx>\n");
    return gpx;
}

TEST_F(Questions, QuitsKeyDuringAnImportAsksThenStopsTheImportAndQuits)
{
    const QString gpx = largeGpx(home);

    ThreadParseGPX *job = LibraryManager::importThread();
    job->setSliceMs(0);   // one cache a turn of the event loop
    LibraryManager::importFile(gpx);
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
    ProgressSheet *sheet = WindowAccessor::existing<ProgressSheet>();
    ASSERT_TRUE(sheet && sheet->isVisible());
    QApplication::setActiveWindow(sheet);

    // Return keeps the import going and the program open.
    ModalScript::queueKey(Qt::Key_Return);
    QTest::keyClick(sheet, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList{"An import is running. Stop the import and quit?\nStopping it is the same as its Cancel button."});
    EXPECT_FALSE((*app)->quitRequested());
    EXPECT_TRUE(job->isBusy());

    ModalScript::queueAnswer(Dialogs::Answer::Action);   // Stop Import and Quit
    QApplication::setActiveWindow(sheet);
    QTest::keyClick(sheet, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE((*app)->quitRequested());
    EXPECT_FALSE(job->isBusy());
    EXPECT_EQ(count("select count(*) from waypoints where gcid like 'GCQ%'"), 0) << "the file stopped is undone";
    job->setSliceMs(15);
}

// The progress sheet covers the main window while an import runs, and its
// menu with it: Quit's key asks about the import wherever the keyboard is,
// at the sheet in front or at the main window when the window system hands
// the keyboard back to it (a click on it), and the answer is kept.
TEST_F(Questions, QuitsKeyReachesItsQuestionWhileTheProgressSheetIsUp)
{
    ThreadParseGPX *job = LibraryManager::importThread();
    job->setSliceMs(0);   // one cache a turn of the event loop
    struct Restore {
        ThreadParseGPX *job;
        ~Restore() { job->setSliceMs(15); }
    } restore{job};
    LibraryManager::importFile(largeGpx(home));
    const auto turns = [](int n) {
        for (int i = 0; i < n; ++i)
            QCoreApplication::processEvents();
    };
    turns(6);
    ProgressSheet *sheet = WindowAccessor::existing<ProgressSheet>();
    ASSERT_TRUE(sheet && sheet->isVisible());
    const QString question =
        "An import is running. Stop the import and quit?\nStopping it is the same as its Cancel button.";

    // The key at the sheet's focused control; Don't Quit lets the import go on.
    ASSERT_EQ(QApplication::activeWindow(), sheet);
    ASSERT_TRUE(QApplication::focusWidget() && sheet->isAncestorOf(QApplication::focusWidget()));
    ModalScript::queueAnswer(Dialogs::Answer::Cancel);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(ModalScript::shownTexts(), QStringList{question});
    EXPECT_EQ(ModalScript::pressedButtons(), QStringList{"Don't Quit"});
    EXPECT_FALSE((*app)->quitRequested());
    EXPECT_TRUE(job->isBusy());
    EXPECT_TRUE(sheet->isVisible());
    const int storedBefore = count("select count(*) from waypoints where gcid like 'GCQ%'");
    turns(6);
    EXPECT_GT(count("select count(*) from waypoints where gcid like 'GCQ%'"), storedBefore) << "the import goes on";

    // The main window has the keyboard again, the sheet still up over it:
    // Stop Import and Quit stops the import, undoes the file and quits.
    QApplication::setActiveWindow(w);
    ASSERT_EQ(QApplication::activeWindow(), w);
    ASSERT_TRUE(sheet->isVisible() && job->isBusy());
    ASSERT_TRUE(QApplication::focusWidget() && w->isAncestorOf(QApplication::focusWidget()));
    ModalScript::clear();
    ModalScript::queueAnswer(Dialogs::Answer::Action);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(ModalScript::shownTexts(), QStringList{question});
    EXPECT_EQ(ModalScript::pressedButtons(), QStringList{"Stop Import and Quit"});
    EXPECT_TRUE((*app)->quitRequested());
    EXPECT_FALSE(job->isBusy());
    EXPECT_EQ(count("select count(*) from waypoints where gcid like 'GCQ%'"), 0) << "the file stopped is undone";
}

} // namespace

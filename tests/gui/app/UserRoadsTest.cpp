// The roads a user takes every week, through the real start-up: re-importing
// a pocket query, copying caches to a list, restarting the program.
#include <QComboBox>
#include <QDate>
#include <QTreeWidget>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include "gui/controls/UtilityButton.h"
#include <QMenu>
#include <QTest>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <utility>

#include "AppHarness.h"
#include "ModalScript.h"
#include "RealData.h"
#include "TestHome.h"
#include "UserInput.h"
#include "gui/app/MenuBar1.h"
#include "gui/app/Pellow1.h"
#include "core/edits/EditHistory.h"
#include "core/database/tvDatabase.h"
#include "gui/library/AskDuplicate.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "gui/library/frmSelectPlaylist.h"
#include "gui/library/frmWhatChanged.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/LibraryPaneBox.h"
#include "gui/mainwindow/DetailsBrowser.h"
#include "gui/mainwindow/MainWindow.h"
#include "core/platform/SqlDatabase.h"
#include "gui/platform/WindowAccessor.h"
#include "gui/shown/ShownForms.h"
#include "workspace/ShownList.h"

namespace {

QString queryFile() { return realDataPath("tc2012.gpx"); }

int count(const QString &sql)
{
    auto rs = tvDatabase::db->select(sql);
    return rs && !rs->eof() ? rs->idxField(1).toInt() : -1;
}

void importAndWait(const QString &path)
{
    LibraryManager::importFile(path);
    ASSERT_TRUE(TestApp::runUntil([] { return !LibraryManager::importThread()->isBusy(); }));
    MainWindow::instance()->finishRefresh();
}

QStringList paneNames()
{
    LibraryPaneBox *pane = MainWindow::instance()->LibraryListBox;
    QStringList names;
    for (int r = 0; r < pane->rowCount(); ++r)
        names << pane->cell(r, 1);
    return names;
}

QStringList pickerNames()
{
    QComboBox *c = frmSelectPlaylist::instance()->cboSelectList;
    QStringList names;
    for (int i = 0; i < c->count(); ++i)
        names << c->itemText(i);
    return names;
}

// The picker's answer: the list to choose (empty: Cancel).
void answerPicker(const QString &listName)
{
    ModalScript::queueScript("frmSelectPlaylist", [listName](QWidget *w) {
        auto *p = static_cast<frmSelectPlaylist *>(w);
        if (listName.isEmpty()) {
            EXPECT_TRUE(UserInput::click(p->btnCancel));
            return;
        }
        p->cboSelectList->setCurrentText(listName);
        EXPECT_EQ(p->cboSelectList->currentText(), listName);
        EXPECT_TRUE(UserInput::click(p->btnOK));
    });
}

QPushButton *duplicateButton(AskDuplicate *d, int answer)
{
    switch (answer) {
    case AskDuplicate::AddWithNewName: return d->Add;
    case AskDuplicate::SkipDuplicates: return d->Skip;
    case AskDuplicate::ReplaceExisting: return d->Overwrite;
    default: return d->Cancel;
    }
}

TEST(UserRoads, ReimportingAskOncePerRunAndEachAnswerLeavesTheLibraryAsItMeans)
{
    SKIP_WITHOUT_REAL_DATA("tc2012.gpx");
    for (int answer : {int(AskDuplicate::AddWithNewName), int(AskDuplicate::SkipDuplicates),
                       int(AskDuplicate::ReplaceExisting), int(AskDuplicate::CancelImport)}) {
        SCOPED_TRACE(answer);
        TestHome home;
        TestApp app;
        app.start();
        ASSERT_TRUE(app->startupComplete());
        importAndWait(queryFile());
        const int caches = count("select count(*) from waypoints");
        ASSERT_GT(caches, 5);
        // A change of the user's that only Replace may undo.
        tvDatabase::db->execute("update waypoints set hint='my note'");
        tvDatabase::db->commit();

        ModalScript::clear();
        ModalScript::queueScript("AskDuplicate", [answer](QWidget *w) {
            EXPECT_TRUE(UserInput::click(duplicateButton(static_cast<AskDuplicate *>(w), answer)));
        });
        importAndWait(queryFile());

        EXPECT_EQ(ModalScript::shownWindows(), QStringList{"AskDuplicate"});   // once for the whole run
        const int notes = count("select count(*) from waypoints where hint='my note'");
        switch (answer) {
        case AskDuplicate::AddWithNewName:
            EXPECT_EQ(count("select count(*) from waypoints"), 2 * caches);
            EXPECT_EQ(count("select count(*) from waypoints where gcid like '%-1'"), caches);
            break;
        case AskDuplicate::SkipDuplicates:
            EXPECT_EQ(count("select count(*) from waypoints"), caches);
            EXPECT_EQ(notes, caches);
            break;
        case AskDuplicate::ReplaceExisting:
            EXPECT_EQ(count("select count(*) from waypoints"), caches);
            EXPECT_EQ(notes, 0);
            break;
        default:
            EXPECT_EQ(count("select count(*) from waypoints"), caches);
            EXPECT_EQ(notes, caches);
            break;
        }
        // The library is not left locked: another program can write to it.
        EXPECT_FALSE(tvDatabase::db->inTransaction());
        SqlDatabase other;
        other.setDatabaseFile(tvDatabase::db->databaseFile());
        ASSERT_TRUE(other.connect());
        other.execute("insert into cacheListKeys (cachelistname, smart, liveupdate) values ('from outside', 0, 0)");
        other.commit();
        EXPECT_FALSE(other.error()) << other.errorMessage().toStdString();
        // And the program goes on: the next question is asked afresh.
        EXPECT_EQ(LibraryManager::importThread()->duplicateAnswer, DuplicateQuestion::NotAsked);
    }
}

TEST(UserRoads, ListsAreThereAfterARestart)
{
    SKIP_WITHOUT_REAL_DATA("tc2012.gpx");
    TestHome home;
    {
        TestApp app;
        app.start();
        importAndWait(queryFile());
        ASSERT_TRUE(LibraryManager::createPlaylist(*shownLibrary(), "Weekend"));
        tvDatabase::db->commit();
        QTimer::singleShot(0, [] { MenuBar1::item("FileQuit")->trigger(); });
        app->exec();
    }
    TestApp app;
    app.start();
    ASSERT_TRUE(app->startupComplete());
    EXPECT_EQ(paneNames(), QStringList({"All", "Weekend", "tc2012.gpx"}));
    EXPECT_EQ(pickerNames(), QStringList({"All", "Weekend", "tc2012.gpx"}));
    // "All" is shown, and its row is the selected one.
    MainWindow::instance()->finishRefresh();
    EXPECT_EQ(MainWindow::instance()->LibraryListBox->listIndex(), 0);
}

TEST(UserRoads, CopyToCachelistAndDropsWriteTheMemberships)
{
    SKIP_WITHOUT_REAL_DATA("tc2012.gpx");
    TestHome home;
    TestApp app;
    app.start();
    importAndWait(queryFile());
    ASSERT_TRUE(LibraryManager::createPlaylist(*shownLibrary(), "Weekend"));
    MainWindow *w = MainWindow::instance();
    w->refreshLibraryListBox();
    w->refreshCoordList("All");
    w->finishRefresh();
    ASSERT_GT(w->CoordList->rowCount(), 2);
    w->CoordList->setSelected(0, true);
    w->CoordList->setSelected(1, true);

    answerPicker("Weekend");
    w->ContextualMenu1_Action("Copy to Cachelist...");
    const QString inWeekend = "select count(*) from cacheinlists where cachekeyid="
                              "(select cachekeyid from cachelistkeys where cachelistname='Weekend')";
    EXPECT_EQ(count(inWeekend), 2);

    // The next time the picker comes up it still offers every list.
    EXPECT_EQ(pickerNames(), QStringList({"All", "Weekend", "tc2012.gpx"}));

    // A drop of a third cache on the pane asks the picker too.
    ASSERT_TRUE(LibraryManager::createPlaylist(*shownLibrary(), "Holiday"));
    w->refreshLibraryListBox();
    w->WorkAround = w->CoordList->cell(2, 0);
    answerPicker("Holiday");
    w->LibraryListBox_DropObject(nullptr, 0);
    EXPECT_EQ(count("select count(*) from cacheinlists where cachekeyid="
                    "(select cachekeyid from cachelistkeys where cachelistname='Holiday')"),
              1);

    // Renamed or deleted lists are not offered afterwards; a list deleted while the
    // picker is up gets nothing and the user is told.
    const int holidayRow = int(paneNames().indexOf("Holiday"));
    ASSERT_GT(holidayRow, 0);
    w->LibraryListBox->setListIndex(holidayRow);
    ModalScript::queueAnswer(6);
    w->CacheContext_Action("Delete Cache List");
    w->finishRefresh();   // a refresh the question's loop let run is done before the next command
    EXPECT_FALSE(paneNames().contains("Holiday"));
    EXPECT_FALSE(pickerNames().contains("Holiday"));
    ModalScript::clearScript();
    ModalScript::queueScript("frmSelectPlaylist", [](QWidget *window) {
        auto *p = static_cast<frmSelectPlaylist *>(window);
        p->cboSelectList->setCurrentText("Weekend");
        LibraryManager::RemovePlaylist(*shownLibrary(), "Weekend");   // meanwhile, elsewhere
        EXPECT_TRUE(UserInput::click(p->btnOK));
    });
    w->ContextualMenu1_Action("Copy to Cachelist...");
    EXPECT_EQ(count("select count(*) from cacheinlists where cachekeyid is null "
                    "or cachekeyid not in (select cachekeyid from cachelistkeys)"),
              0);
    EXPECT_EQ(ModalScript::shownTexts().size(), 1);
    EXPECT_TRUE(ModalScript::lastShown().contains("Weekend")) << ModalScript::lastShown().toStdString();
}

TEST(UserRoads, TheStatusLineCoversNoControlItLiesOver)
{
    TestHome home;
    TestApp app;
    app.start();
    MainWindow *w = MainWindow::instance();
    for (int round = 0; round < 2; ++round) {   // details open, then closed
        for (QWidget *control : {static_cast<QWidget *>(w->popUpDetails), static_cast<QWidget *>(w->AddButton1),
                                 static_cast<QWidget *>(w->RemoveButton1)}) {
            const QRect r = control->rect();
            for (QPoint p : {r.center(), QPoint(r.right() - 2, r.center().y()), QPoint(r.left() + 2, r.center().y())}) {
                QWidget *hit = UserInput::widgetAt(control, p);
                EXPECT_TRUE(hit == control || control->isAncestorOf(hit))
                    << control->objectName().toStdString() << " at " << p.x() << "," << p.y() << " is covered by "
                    << hit->objectName().toStdString() << " (round " << round << ")";
            }
        }
        EXPECT_TRUE(UserInput::click(w->popUpDetails));
    }
}

TEST(UserRoads, RightClickOnAnotherRowShowsItsDetailsAndTheMenu)
{
    SKIP_WITHOUT_REAL_DATA("tc2012.gpx");
    TestHome home;
    TestApp app;
    app.start();
    importAndWait(queryFile());
    MainWindow *w = MainWindow::instance();
    w->refreshCoordList("All");
    w->finishRefresh();
    ASSERT_GT(w->CoordList->rowCount(), 3);
    QTest::mouseClick(w->CoordList->viewport(), Qt::LeftButton, {},
                      w->CoordList->visualRect(w->CoordList->model()->index(0, 0)).center());
    const QString first = w->txtDescription->toPlainText();
    const QRect cell = w->CoordList->visualRect(w->CoordList->model()->index(2, 0));
    QTest::mouseClick(w->CoordList->viewport(), Qt::RightButton, {}, cell.center());
    EXPECT_EQ(w->CoordList->listIndex(), 2);
    EXPECT_NE(w->txtDescription->toPlainText(), first);
    EXPECT_TRUE(w->ContextualMenu1->isVisible());
    w->ContextualMenu1->hide();
}

TEST(UserRoads, TheShownListKeepsItsRowSelectedInThePane)
{
    SKIP_WITHOUT_REAL_DATA("tc2012.gpx");
    TestHome home;
    TestApp app;
    app.start();
    importAndWait(queryFile());
    MainWindow *w = MainWindow::instance();
    const int row = int(paneNames().indexOf("tc2012.gpx"));
    ASSERT_GT(row, 0);
    LibraryPaneBox *pane = w->LibraryListBox;
    const QPoint at = pane->visualItemRect(pane->topLevelItem(row)).center();
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, at);
    w->finishRefresh();
    ASSERT_EQ(w->LastRefresh(), "tc2012.gpx");
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, Qt::ControlModifier, at);   // would deselect it
    EXPECT_EQ(pane->listIndex(), row);
    const int caches = count("select count(*) from waypoints");
    // Delete then removes the caches from the list shown, not from the library.
    w->CoordList->setListIndex(0);
    ModalScript::queueAnswer(Dialogs::Answer::Action);
    w->DeleteCoordFromList();
    EXPECT_EQ(count("select count(*) from waypoints"), caches);
    EXPECT_TRUE(ModalScript::lastShown().contains("Only Deleting from")) << ModalScript::lastShown().toStdString();
}

} // namespace

namespace {

// File > Open with the file picked in its dialog, then the import and the list
// refresh after it run to their ends.
void openThroughTheMenu(const QString &path)
{
    ModalScript::queueFile(path);
    MenuBar1::dispatch("FileOpenOpenGPX");
    ASSERT_TRUE(TestApp::runUntil([] {
        return !LibraryManager::importThread()->isBusy() && !MainWindow::instance()->isRefreshing();
    }));
    QCoreApplication::processEvents();
}

} // namespace

// The status line says what each import did, and still says it once the
// list has been read again after it; a click in the list brings back the
// library's line.
TEST(UserRoads, TheStatusLineSaysWhatTheImportDid)
{
    TestHome home;
    TestApp app;
    app.start();
    ASSERT_TRUE(app->startupComplete());
    MainWindow *w = MainWindow::instance();
    const QString zip = home.copyFixture("library/pocketquery.zip");

    openThroughTheMenu(zip);
    EXPECT_EQ(w->CoordList->rowCount(), 3);
    EXPECT_EQ(w->txtStatusLine->text(), "3 caches (3 new), 6 waypoints from pocketquery.zip");
    EXPECT_TRUE(w->txtStatusHighlight->isVisible());

    for (const auto &[button, said] :
         // A skipped cache keeps its waypoints: only the one whose cache is not in the query is stored.
        {std::pair{int(AskDuplicate::SkipDuplicates), "3 caches (3 skipped), 1 waypoint from pocketquery.zip"},
          std::pair{int(AskDuplicate::ReplaceExisting), "3 caches (3 refreshed), 6 waypoints from pocketquery.zip"},
          std::pair{int(AskDuplicate::CancelImport), "Import of pocketquery.zip cancelled"}}) {
        ModalScript::queueScript("AskDuplicate", [button = button](QWidget *d) {
            EXPECT_TRUE(UserInput::click(duplicateButton(static_cast<AskDuplicate *>(d), button)));
        });
        openThroughTheMenu(zip);
        EXPECT_EQ(w->txtStatusLine->text(), QString(said));
        EXPECT_TRUE(w->txtStatusHighlight->isVisible());
    }

    QTest::mouseClick(w->CoordList->viewport(), Qt::LeftButton, {},
                      w->CoordList->visualRect(w->CoordList->model()->index(0, 0)).center());
    EXPECT_TRUE(w->txtStatusLine->text().endsWith("Contains 3 caches")) << w->txtStatusLine->text().toStdString();
    EXPECT_FALSE(w->txtStatusHighlight->isVisible());
}

// A weekly refresh answered with Return refreshes the caches: it never
// doubles the library. The question says how many of the file's caches the
// library holds already.
TEST(UserRoads, ReturnOnTheDuplicateQuestionReplaces)
{
    TestHome home;
    TestApp app;
    app.start();
    ASSERT_TRUE(app->startupComplete());
    const QString zip = home.copyFixture("library/pocketquery.zip");
    openThroughTheMenu(zip);
    ASSERT_EQ(count("select count(*) from waypoints"), 3);
    tvDatabase::db->execute("update waypoints set hint='my note'");
    tvDatabase::db->commit();

    QString said;
    ModalScript::clear();
    ModalScript::queueScript("AskDuplicate", [&said](QWidget *d) {
        said = static_cast<AskDuplicate *>(d)->lblKnown->text();
        QTest::keyClick(d, Qt::Key_Return);
    });
    openThroughTheMenu(zip);
    EXPECT_EQ(ModalScript::shownWindows(), QStringList{"AskDuplicate"});
    EXPECT_EQ(said, "3 of the 3 caches in 9876543.gpx are in the library already.");
    EXPECT_EQ(count("select count(*) from waypoints"), 3);
    EXPECT_EQ(count("select count(*) from waypoints where hint='my note'"), 0);
    EXPECT_EQ(MainWindow::instance()->txtStatusLine->text(), "3 caches (3 refreshed), 6 waypoints from pocketquery.zip");
}

// After a refresh, What Changed lists what it changed, grouped; the caches of
// a group are selected in the list, or made a list of.
TEST(UserRoads, WhatChangedFollowsARefresh)
{
    TestHome home;
    TestApp app;
    app.start();
    ASSERT_TRUE(app->startupComplete());
    QDir().mkpath(home.path() + "/week1");
    QDir().mkpath(home.path() + "/week2");
    const QString week1 = home.copyFixture("library/refresh/week1/23456789.gpx", "week1/23456789.gpx");
    const QString week2 = home.copyFixture("library/refresh/week2/23456789.gpx", "week2/23456789.gpx");
    openThroughTheMenu(week1);
    EXPECT_FALSE(WindowAccessor::exists<frmWhatChanged>()) << "a first import changes nothing";

    ModalScript::clear();
    ModalScript::queueScript("AskDuplicate", [](QWidget *d) {
        EXPECT_TRUE(UserInput::click(static_cast<AskDuplicate *>(d)->Overwrite));
    });
    openThroughTheMenu(week2);
    ASSERT_TRUE(WindowAccessor::exists<frmWhatChanged>());
    frmWhatChanged *w = frmWhatChanged::instance();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->lblSource->text().startsWith("What changed in 23456789.gpx (")) << w->lblSource->text().toStdString();
    QStringList groups;
    for (int g = 0; g < w->tvChanges->topLevelItemCount(); ++g)
        groups << w->tvChanges->topLevelItem(g)->text(0);
    EXPECT_EQ(groups, QStringList({"New logs (1)", "Difficulty (1)", "Terrain (1)", "Moved (1)",
                                   "Enabled, disabled or archived (2)", "Attributes (1)", "New in the query (1)",
                                   "Gone from the query (1)"}));
    QTreeWidgetItem *status = w->tvChanges->topLevelItem(4);
    ASSERT_EQ(status->childCount(), 2);
    EXPECT_EQ(status->child(1)->text(0) + " | " + status->child(1)->text(1), "GC2RF05 Station | Enabled \u2192 Archived");

    // The group chosen with a click, then its caches selected in the list.
    w->tvChanges->scrollToItem(status);
    QTest::mouseClick(w->tvChanges->viewport(), Qt::LeftButton, {}, w->tvChanges->visualItemRect(status).center());
    ASSERT_TRUE(UserInput::click(w->btnSelect));
    MainWindow *main = MainWindow::instance();
    QStringList selected = main->shownList().selectedCodes();
    selected.sort();
    EXPECT_EQ(selected, QStringList({"GC2RF04", "GC2RF05"})) << w->lblSaid->text().toStdString();
    EXPECT_EQ(w->lblSaid->text(), "2 selected in the list.");

    ASSERT_TRUE(UserInput::click(w->btnMakeList));
    const QString listName = "What Changed " + QDate::currentDate().toString(Qt::ISODate);
    EXPECT_EQ(count("select count(*) from cacheinlists i join cachelistkeys k using (cachekeyid) where "
                    "k.cachelistname='" + listName + "' and i.gcid in ('GC2RF04','GC2RF05')"), 2);
    EXPECT_TRUE(paneNames().contains(listName)) << paneNames().join(", ").toStdString();
    EXPECT_EQ(EditHistory::of(shownLibrary())->undoName(), "New List");   // one Undo takes the whole list away
    ASSERT_TRUE(UserInput::click(w->btnClose));
    EXPECT_FALSE(w->isVisible());

    // A changed cache's details say what the refresh changed, above its logs; the others say nothing of it.
    ASSERT_TRUE(main->shownList().select(QStringLiteral("GC2RF03")));
    ASSERT_TRUE(TestApp::runUntil([main] { return main->txtLogs->toPlainText().contains("Changed by the refresh"); }))
        << main->txtLogs->toPlainText().toStdString();
    EXPECT_TRUE(main->txtLogs->toPlainText().startsWith("Changed by the refresh from 23456789.gpx ("));
    EXPECT_TRUE(main->txtLogs->toPlainText().contains("Moved: moved 111 m\n"));
}

namespace {

// The list whose row the library pane has selected; empty when none.
QString paneSelection()
{
    LibraryPaneBox *pane = MainWindow::instance()->LibraryListBox;
    return pane->listIndex() < 0 ? QString() : pane->cell(pane->listIndex(), 1);
}

// A click on the pane's row of `list`, then its fill run to its end.
void clickInPane(const QString &list)
{
    LibraryPaneBox *pane = MainWindow::instance()->LibraryListBox;
    const int row = int(paneNames().indexOf(list));
    ASSERT_GE(row, 0) << list.toStdString();
    pane->scrollToItem(pane->topLevelItem(row));
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, pane->visualItemRect(pane->topLevelItem(row)).center());
    MainWindow::instance()->finishRefresh();
    QCoreApplication::processEvents();
}

} // namespace

// Whichever road shows a list (an import, a list the user clicks, a window
// that makes a list), the library pane's selection is the list shown, and a click on
// another row shows that one.
TEST(UserRoads, TheLibraryPaneFollowsTheListShownWhicheverRoadShowsIt)
{
    TestHome home;
    TestApp app;
    app.start();
    ASSERT_TRUE(app->startupComplete());
    QDir().mkpath(home.path() + "/week1");
    QDir().mkpath(home.path() + "/week2");
    const QString week1 = home.copyFixture("library/refresh/week1/23456789.gpx", "week1/23456789.gpx");
    const QString week2 = home.copyFixture("library/refresh/week2/23456789.gpx", "week2/23456789.gpx");
    MainWindow *main = MainWindow::instance();
    openThroughTheMenu(week1);
    EXPECT_EQ(paneSelection(), main->listShown());

    clickInPane("Zurich North");
    ASSERT_EQ(main->listShown(), "Zurich North");
    EXPECT_EQ(paneSelection(), "Zurich North");

    // An import shows the library: the pane says so.
    ModalScript::queueScript("AskDuplicate", [](QWidget *d) {
        EXPECT_TRUE(UserInput::click(static_cast<AskDuplicate *>(d)->Overwrite));
    });
    openThroughTheMenu(week2);
    EXPECT_EQ(main->listShown(), "All");
    EXPECT_EQ(paneSelection(), "All");

    // What Changed makes a list, the list shown stays.
    clickInPane("Zurich North");
    ASSERT_TRUE(WindowAccessor::exists<frmWhatChanged>());
    frmWhatChanged *changed = frmWhatChanged::instance();
    QTreeWidgetItem *group = changed->tvChanges->topLevelItem(0);
    changed->tvChanges->scrollToItem(group);
    QTest::mouseClick(changed->tvChanges->viewport(), Qt::LeftButton, {}, changed->tvChanges->visualItemRect(group).center());
    ASSERT_TRUE(UserInput::click(changed->btnMakeList));
    main->finishRefresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(main->listShown(), "Zurich North");
    EXPECT_EQ(paneSelection(), "Zurich North");
    ASSERT_TRUE(UserInput::click(changed->btnClose));

    // The row highlighted before is a click away, as every other.
    clickInPane("All");
    EXPECT_EQ(main->listShown(), "All");
    EXPECT_EQ(paneSelection(), "All");
}

// File > Open offers the kinds the import reads and starts where it was
// last used, also after a restart.
TEST(UserRoads, FileOpenStartsInTheFolderItWasLastUsedIn)
{
    TestHome home;
    const QString folder = home.path() + "/Pocket Queries";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::copy(testDataPath("library/caches.gpx"), folder + "/caches.gpx");
    const QStringList kinds = {"Cache Files (*.gpx *.loc *.zip *.db3)", "GPX Files (*.gpx)", "LOC Files (*.loc)",
                               "Zip Archives (*.zip)", "GSAK Databases (*.db3)", "All Files (*)"};
    {
        TestApp app;
        app.start();
        ASSERT_TRUE(app->startupComplete());
        ModalScript::clearScript();
        openThroughTheMenu(folder + "/caches.gpx");
        ASSERT_EQ(ModalScript::fileDialogs().size(), 1);
        EXPECT_NE(ModalScript::fileDialogs()[0].folder, folder);
        EXPECT_EQ(ModalScript::fileDialogs()[0].filters, kinds);

        ModalScript::queueFile("");
        MenuBar1::dispatch("FileOpenOpenGPX");
        ASSERT_EQ(ModalScript::fileDialogs().size(), 2);
        EXPECT_EQ(ModalScript::fileDialogs()[1].folder, folder);
        EXPECT_EQ(ModalScript::fileDialogs()[1].filters, kinds);
        QTimer::singleShot(0, [] { MenuBar1::item("FileQuit")->trigger(); });
        app->exec();
    }
    TestApp app;
    app.start();
    ASSERT_TRUE(app->startupComplete());
    ModalScript::clearScript();
    ModalScript::queueFile("");
    MenuBar1::dispatch("FileOpenOpenGPX");
    ASSERT_EQ(ModalScript::fileDialogs().size(), 1);
    EXPECT_EQ(ModalScript::fileDialogs()[0].folder, folder);
}

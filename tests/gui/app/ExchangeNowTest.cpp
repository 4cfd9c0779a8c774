// File > Exchange Now through the real start-up: the first time it asks where
// the machines meet, merges the other machine's layer (one step of Undo),
// says what came in and writes this machine's file; the program's next start
// merges what is new there, and its quit writes this machine's file.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <atomic>

#include "AppHarness.h"
#include "ModalScript.h"
#include "TestHome.h"
#include "core/database/tvDatabase.h"
#include "core/edits/CacheEdits.h"
#include "core/exchange/Exchange.h"
#include "core/Library.h"
#include "core/platform/SqlDatabase.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/app/MenuBar1.h"
#include "gui/app/Pellow1.h"
#include "gui/app/StartupExchange.h"
#include "gui/controls/ProgressSheet.h"
#include "gui/platform/WindowAccessor.h"
#include "gui/shown/Shown.h"
#include "gui/shown/ShownForms.h"
#include "gui/tools/frmExchangeConflicts.h"
#include "gui/preferences/prefsWindow.h"
#include "settings/Preferences.h"

namespace {

QString value(const QString &sql)
{
    auto rs = tvDatabase::db->select(sql);
    return rs && !rs->eof() ? rs->idxField(1) : QString("<none>");
}

QByteArray record(const char *code, const char *field, const char *value, const char *at)
{
    return QByteArray(R"({"code":")") + code + R"(","field":")" + field + R"(","value":")" + value
           + R"(","changed_at":")" + at + R"(","machine":"laptop","op":"set"})" + "\n";
}

void addCaches(int n)
{
    for (int i = 1; i <= n; ++i)
        tvDatabase::db->execute(QString("insert into waypoints (waypointid, gcid, name, latitude, longitude) "
                                        "values (%1, 'GC%1', 'Cache %1', 45.%1, 9.%1)")
                                    .arg(i));
    ASSERT_TRUE(tvDatabase::db->commit());
}

// The meeting folder made, and a first start of the program that leaves a
// library of three caches.
void firstStartWithCaches(const QString &meet)
{
    QDir().mkpath(meet);
    TestApp first;
    first.start();
    ASSERT_TRUE(first->startupComplete());
    addCaches(3);
}

// Edit > Preferences..., its Exchange tab: Choose... answered in the real
// folder dialog, this machine's name typed, then OK.
void setPlaceInPreferences(const QString &folder, const QString &typedName)
{
    ASSERT_TRUE(MenuBar1::dispatch("EditPreferences"));
    prefsWindow *sheet = prefsWindow::instance();
    ASSERT_TRUE(sheet->isVisible());
    sheet->TabPanel2->setCurrentWidget(sheet->txtExchangeFolder->parentWidget());
    ModalScript::queueFile(folder);
    QTest::mouseClick(sheet->btnExchangeFolder, Qt::LeftButton);
    EXPECT_EQ(sheet->txtExchangeFolder->text(), QDir::toNativeSeparators(folder));
    sheet->txtMachineName->clear();
    QTest::keyClicks(sheet->txtMachineName, typedName);
    QTest::mouseClick(sheet->btnPrefOK, Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
}

// The real start-up, and the merge it starts under the sheet, to its end.
void started(TestApp &app)
{
    app.start();
    ASSERT_TRUE(app->startupComplete());
    ASSERT_TRUE(QTest::qWaitFor([] { return !StartupExchange::running(); }, 60000));
}

// File > Exchange Now, to the end of the merge it starts under the sheet.
void exchangedNow()
{
    MenuBar1::item("FileExchangeNow")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return !StartupExchange::running(); }, 60000));
}

void quit(TestApp &app)
{
    QTimer::singleShot(0, [] { MenuBar1::item("FileQuit")->trigger(); });
    app->exec();
}

// The file a machine of that name writes in the folder ("<name>.<id>.trovella-layer.jsonl"); empty when none.
QString layerFileOf(const QString &folder, const QString &name)
{
    const QStringList found = QDir(folder).entryList({name + ".????????????????.trovella-layer.jsonl"}, QDir::Files);
    return found.size() == 1 ? folder + "/" + found[0] : QString();
}

void writeLayer(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(ExchangeNow, TheFirstExchangeAsksForTheFolderMergesTheOtherMachineAndWritesItsOwn)
{
    TestHome home;
    const QString meet = home.path() + "/meet";
    firstStartWithCaches(meet);
    writeLayer(meet + "/laptop.trovella-layer.jsonl",
               record("GC1", "note", "Behind the fence", "2026-03-02T10:00:00.000Z")
                   + record("GC2", "found", "2026-03-01", "2026-03-02T10:01:00.000Z")
                   + record("GC3", "correction", "45.500000,9.500000", "2026-03-02T10:02:00.000Z"));
    {
        TestApp app;
        app.start();
        ASSERT_TRUE(app->startupComplete());
        ModalScript::clear();
        ModalScript::queueFile(meet);
        exchangedNow();
        const QStringList said = ModalScript::shownTexts();
        ASSERT_EQ(said.size(), 2) << said.join(" / ").toStdString();
        EXPECT_TRUE(said[1].startsWith("From laptop: 1 correction, 1 find, 1 note.")) << said[1].toStdString();
        EXPECT_EQ(value("select usernote from waypoints where gcid='GC1'"), "Behind the fence");
        EXPECT_EQ(value("select foundstatus from waypoints where gcid='GC2'"), "Found");
        // This machine's file beside the laptop's, the laptop's as it was.
        EXPECT_EQ(QDir(meet).entryList({"*.trovella-layer.jsonl"}).size(), 2);
        // One step of Undo takes it all back: Ctrl+Z with the list in front.
        EXPECT_EQ(MenuBar1::item("EditUndo")->text().remove('&'), "Undo Exchange");
        MainWindow *w = MainWindow::instance();
        QApplication::setActiveWindow(w);
        w->CoordList->setFocus();
        QTest::keyClick(w->CoordList, Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(value("select ifnull(usernote,'') from waypoints where gcid='GC1'"), "");
        EXPECT_EQ(value("select corrected from waypoints where gcid='GC3'"), "0");
    }
    // A later correction of the laptop's comes in at the next start, without a question.
    writeLayer(meet + "/laptop.trovella-layer.jsonl",
               record("GC3", "correction", "45.600000,9.600000", "2026-03-03T10:00:00.000Z"));
    TestApp again;
    started(again);
    EXPECT_EQ(value("select latitude from waypoints where gcid='GC3'"), "45.6");
}

// Two machines, each with its own home and library, meet in a folder the
// Preferences sheet names: the desk's quit writes its file there, and the
// laptop's next start merges it without a question, saying on the status line
// what came in and that a conflict waits.
TEST(ExchangeNow, AFolderSetInPreferencesIsMetAtEveryStartAndQuit)
{
    QTemporaryDir meetDir;
    const QString meet = meetDir.path();
    {
        TestHome home;
        TestApp desk;
        desk.start();
        ASSERT_TRUE(desk->startupComplete());
        addCaches(3);
        // What cannot name a file in the folder is not taken as it is typed.
        setPlaceInPreferences(meet, "../desk");
        EXPECT_EQ(Preferences::settings().prefMachineName, "desk");
        EXPECT_EQ(Preferences::settings().prefExchangeFolder, QDir::toNativeSeparators(meet));
        // Choose... opens where the folder named is; its Cancel keeps the name.
        ModalScript::clearScript();
        ASSERT_TRUE(MenuBar1::dispatch("EditPreferences"));
        prefsWindow *sheet = prefsWindow::instance();
        sheet->TabPanel2->setCurrentWidget(sheet->txtExchangeFolder->parentWidget());
        ModalScript::queueFile("");
        QTest::mouseClick(sheet->btnExchangeFolder, Qt::LeftButton);
        ASSERT_EQ(ModalScript::fileDialogs().size(), 1);
        EXPECT_EQ(QDir(ModalScript::fileDialogs()[0].folder).canonicalPath(), QDir(meet).canonicalPath());
        EXPECT_EQ(sheet->txtExchangeFolder->text(), QDir::toNativeSeparators(meet));
        QTest::mouseClick(sheet->btnPrefCancel, Qt::LeftButton);
        EXPECT_FALSE(sheet->isVisible());
        ASSERT_TRUE(CacheEdits::setUserNote(*shownLibrary(), "GC1", "Behind the fence"));
        ASSERT_TRUE(CacheEdits::markFound(*shownLibrary(), {"GC2"}));
        ASSERT_TRUE(CacheEdits::setCorrectedCoordinates(*shownLibrary(), "GC3", 45.5, 9.5));
        EXPECT_TRUE(layerFileOf(meet, "desk").isEmpty());
        quit(desk);
    }
    QFile written(layerFileOf(meet, "desk"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray records = written.readAll();
    for (const char *field : {R"("code":"GC1","field":"note")", R"("code":"GC2","field":"found")",
                              R"("code":"GC3","field":"correction")"})
        EXPECT_TRUE(records.contains(field)) << field << "\n" << records.toStdString();

    TestHome home;
    {
        TestApp laptop;
        laptop.start();
        ASSERT_TRUE(laptop->startupComplete());
        addCaches(3);
        ASSERT_TRUE(CacheEdits::setCorrectedCoordinates(*shownLibrary(), "GC3", 45.4, 9.4));
        setPlaceInPreferences(meet, "laptop");
        quit(laptop);
    }
    EXPECT_FALSE(layerFileOf(meet, "laptop").isEmpty());
    ModalScript::clear();
    TestApp again;
    started(again);
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::shownTexts().join(" / ").toStdString();
    EXPECT_EQ(value("select usernote from waypoints where gcid='GC1'"), "Behind the fence");
    EXPECT_EQ(value("select foundstatus from waypoints where gcid='GC2'"), "Found");
    // The laptop's own correction, the later one, stays; the desk's waits beside it.
    EXPECT_EQ(value("select latitude from waypoints where gcid='GC3'"), "45.4");
    MainWindow::instance()->finishRefresh();
    EXPECT_EQ(MainWindow::instance()->txtStatusLine->text(),
              "From desk: 1 find, 1 note. 1 conflict waits to be settled.");
    EXPECT_EQ(MenuBar1::item("EditUndo")->text().remove('&'), "Undo Exchange");
}

// The start with another machine's file in the folder merges it on a thread
// of its own under the sheet over the window, which goes on answering; the
// sheet's Cancel leaves the library as it was and says so; the next start
// merges the file.
TEST(ExchangeNow, TheStartMergesUnderTheSheetWhoseCancelLeavesTheLibraryForTheNextStart)
{
    TestHome home;
    const QString meet = home.path() + "/meet";
    QDir().mkpath(meet);
    {
        TestApp first;
        first.start();
        ASSERT_TRUE(first->startupComplete());
        addCaches(3);
        setPlaceInPreferences(meet, "desk");
        quit(first);
    }
    writeLayer(meet + "/laptop.trovella-layer.jsonl",
               record("GC1", "note", "Behind the fence", "2026-03-02T10:00:00.000Z")
                   + record("GC2", "found", "2026-03-01", "2026-03-02T10:01:00.000Z"));
    // The merge is held once the file is read.
    QSemaphore reached, letGo;
    std::atomic_bool hold{true};
    StartupExchange::setBetween([&](int percent) {
        if (hold && percent >= 30) {
            hold = false;
            reached.release();
            letGo.acquire();
        }
    });
    {
        TestApp app;
        app.start();
        ASSERT_TRUE(app->startupComplete());
        ASSERT_TRUE(QTest::qWaitFor([&] { return reached.tryAcquire(); }, 60000));
        ProgressSheet *sheet = WindowAccessor::existing<ProgressSheet>();
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->txtProcess->text(), "Merging the Other Machines' Changes");
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->MainBar->value() == 30; }, 10000)) << sheet->MainBar->value();
        // The window under the sheet answers: its list shows the caches.
        EXPECT_TRUE(StartupExchange::running());
        EXPECT_EQ(MainWindow::instance()->CoordList->model()->rowCount(), 3);
        QTest::mouseClick(sheet->Cancel, Qt::LeftButton, {}, sheet->Cancel->rect().center());
        letGo.release();
        ASSERT_TRUE(QTest::qWaitFor([] { return !StartupExchange::running(); }, 60000));
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(value("select ifnull(usernote,'') from waypoints where gcid='GC1'"), "");
        EXPECT_EQ(value("select ifnull(foundstatus,'') from waypoints where gcid='GC2'"), "");
        EXPECT_NE(MenuBar1::item("EditUndo")->text().remove('&'), "Undo Exchange");
        MainWindow::instance()->finishRefresh();
        EXPECT_TRUE(MainWindow::instance()->txtStatusLine->text().contains("The exchange was cancelled"))
            << MainWindow::instance()->txtStatusLine->text().toStdString();
        quit(app);
    }
    StartupExchange::setBetween({});
    TestApp again;
    started(again);
    EXPECT_EQ(value("select usernote from waypoints where gcid='GC1'"), "Behind the fence");
    EXPECT_EQ(value("select foundstatus from waypoints where gcid='GC2'"), "Found");
    EXPECT_EQ(MenuBar1::item("EditUndo")->text().remove('&'), "Undo Exchange");
    MainWindow::instance()->finishRefresh();
    EXPECT_EQ(MainWindow::instance()->txtStatusLine->text(), "From laptop: 1 find, 1 note.");
}

// File > Exchange Now merges under the same sheet, the window answering; its
// Cancel leaves the library as it was and writes no file of this machine; the
// next Exchange Now merges and writes.
TEST(ExchangeNow, ExchangeNowMergesUnderTheSheetWhoseCancelLeavesTheLibraryAndWritesNothing)
{
    TestHome home;
    const QString meet = home.path() + "/meet";
    firstStartWithCaches(meet);
    writeLayer(meet + "/laptop.trovella-layer.jsonl",
               record("GC1", "note", "Behind the fence", "2026-03-02T10:00:00.000Z")
                   + record("GC2", "found", "2026-03-01", "2026-03-02T10:01:00.000Z"));
    TestApp app;
    app.start();
    ASSERT_TRUE(app->startupComplete());
    // The merge is held once the file is read.
    QSemaphore reached, letGo;
    std::atomic_bool hold{true};
    StartupExchange::setBetween([&](int percent) {
        if (hold && percent >= 30) {
            hold = false;
            reached.release();
            letGo.acquire();
        }
    });
    ModalScript::clear();
    ModalScript::queueFile(meet);
    MenuBar1::item("FileExchangeNow")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached.tryAcquire(); }, 60000));
    ProgressSheet *sheet = WindowAccessor::existing<ProgressSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->txtProcess->text(), "Merging the Other Machines' Changes");
    EXPECT_EQ(MainWindow::instance()->CoordList->model()->rowCount(), 3);
    QTest::mouseClick(sheet->Cancel, Qt::LeftButton, {}, sheet->Cancel->rect().center());
    letGo.release();
    ASSERT_TRUE(QTest::qWaitFor([] { return !StartupExchange::running(); }, 60000));
    StartupExchange::setBetween({});
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(ModalScript::lastShown().startsWith("The exchange was cancelled")) << ModalScript::lastShown().toStdString();
    EXPECT_EQ(value("select ifnull(usernote,'') from waypoints where gcid='GC1'"), "");
    EXPECT_EQ(value("select ifnull(foundstatus,'') from waypoints where gcid='GC2'"), "");
    EXPECT_NE(MenuBar1::item("EditUndo")->text().remove('&'), "Undo Exchange");
    EXPECT_EQ(QDir(meet).entryList({"*.trovella-layer.jsonl"}).size(), 1);
    // Again, to its end: the folder is kept, no question.
    exchangedNow();
    EXPECT_TRUE(ModalScript::lastShown().startsWith("From laptop: 1 find, 1 note.")) << ModalScript::lastShown().toStdString();
    EXPECT_EQ(value("select usernote from waypoints where gcid='GC1'"), "Behind the fence");
    EXPECT_EQ(value("select foundstatus from waypoints where gcid='GC2'"), "Found");
    EXPECT_EQ(MenuBar1::item("EditUndo")->text().remove('&'), "Undo Exchange");
    EXPECT_EQ(QDir(meet).entryList({"*.trovella-layer.jsonl"}).size(), 2);
}

// Two corrections of one cache a day apart at most wait in Tools > Exchange
// Conflicts...; Take Theirs puts the other machine's in place.
TEST(ExchangeNow, AConflictWaitsInItsWindowUntilTheUserTakesTheOtherMachinesCorrection)
{
    TestHome home;
    const QString meet = home.path() + "/meet";
    QDir().mkpath(meet);
    {
        TestApp first;
        first.start();
        ASSERT_TRUE(first->startupComplete());
        tvDatabase::db->execute("insert into waypoints (waypointid, gcid, name, latitude, longitude) "
                                "values (1, 'GC1', 'Cache 1', 45.1, 9.1)");
        ASSERT_TRUE(tvDatabase::db->commit());
    }
    writeLayer(meet + "/laptop.trovella-layer.jsonl",
               record("GC1", "correction", "45.500000,9.500000", "2026-03-02T10:00:00.000Z"));
    TestApp app;
    app.start();
    ASSERT_TRUE(app->startupComplete());
    // This machine corrected it an hour after the laptop did.
    shownLibrary()->setClock([] { return QDateTime(QDate(2026, 3, 2), QTime(11, 0), Qt::UTC); });
    ASSERT_TRUE(CacheEdits::setCorrectedCoordinates(*shownLibrary(), "GC1", 45.4, 9.4));
    ModalScript::clear();
    ModalScript::queueFile(meet);
    exchangedNow();
    EXPECT_TRUE(ModalScript::lastShown().contains("1 conflict waits to be settled.")) << ModalScript::lastShown().toStdString();
    EXPECT_EQ(value("select latitude from waypoints where gcid='GC1'"), "45.4");

    MenuBar1::item("ToolsExchangeConflicts")->trigger();
    frmExchangeConflicts *window = WindowAccessor::existing<frmExchangeConflicts>();
    ASSERT_TRUE(window);
    ASSERT_EQ(window->tblConflicts->rowCount(), 1);
    // The cache by its code and name; the positions as the preferences write them, the times in this machine's zone.
    EXPECT_EQ(window->tblConflicts->item(0, 0)->text(), "GC1  Cache 1");
    const QString mine = window->tblConflicts->item(0, 1)->text(), theirs = window->tblConflicts->item(0, 2)->text();
    EXPECT_TRUE(mine.startsWith(tvDatabase::convertStrFormat("45.400000", "latitude", Preferences::settings().prefCoordFormat)))
        << mine.toStdString();
    EXPECT_TRUE(theirs.contains(QLocale().toString(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC).toLocalTime(),
                                                   QLocale::ShortFormat)))
        << theirs.toStdString();
    EXPECT_FALSE(theirs.contains("45.500000,")) << theirs.toStdString();
    EXPECT_EQ(window->tblConflicts->item(0, 3)->text(), "laptop");
    QTest::mouseClick(window->btnTakeTheirs, Qt::LeftButton);
    EXPECT_EQ(value("select latitude from waypoints where gcid='GC1'"), "45.5");
    EXPECT_EQ(window->tblConflicts->rowCount(), 0);
    EXPECT_EQ(window->lblSummary->text(), "No conflicts wait.");
}

// This machine's file cannot be written as the program quits (a folder
// stands in its place): a box says so, and the next start says again that the
// other machines miss this machine's edits.
TEST(ExchangeNow, AFileThatCannotBeWrittenAtTheQuitIsSaidThenAndAtTheNextStart)
{
    TestHome home;
    const QString meet = home.path() + "/meet";
    QDir().mkpath(meet);
    {
        TestApp app;
        app.start();
        ASSERT_TRUE(app->startupComplete());
        addCaches(1);
        setPlaceInPreferences(meet, "desk");
        ASSERT_TRUE(CacheEdits::setUserNote(*shownLibrary(), "GC1", "Behind the fence"));
        const QString own = meet + "/desk." + Exchange::machineId(*shownLibrary()) + ".trovella-layer.jsonl";
        ASSERT_TRUE(QDir().mkpath(own));
        ModalScript::clear();
        quit(app);
        const QStringList said = ModalScript::shownTexts();
        ASSERT_EQ(said.size(), 1) << said.join(" / ").toStdString();
        EXPECT_TRUE(said[0].contains("could not be written")) << said[0].toStdString();
        EXPECT_TRUE(said[0].contains("a folder is in its place")) << said[0].toStdString();
    }
    TestApp again;
    started(again);
    MainWindow::instance()->finishRefresh();
    EXPECT_TRUE(MainWindow::instance()->txtStatusLine->text().contains("miss its edits"))
        << MainWindow::instance()->txtStatusLine->text().toStdString();
}

} // namespace

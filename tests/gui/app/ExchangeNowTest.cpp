// File > Exchange Now through the real start-up: the first time it asks where
// the machines meet, merges the other machine's layer (one step of Undo),
// says what came in and writes this machine's file; the program's next start
// merges what is new there, and its quit writes this machine's file.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "ModalScript.h"
#include "TestHome.h"
#include "core/database/tvDatabase.h"
#include "core/edits/CacheEdits.h"
#include "core/Library.h"
#include "core/platform/SqlDatabase.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/app/MenuBar1.h"
#include "gui/app/Pellow1.h"
#include "gui/platform/WindowAccessor.h"
#include "gui/shown/Shown.h"
#include "gui/shown/ShownForms.h"
#include "gui/tools/frmExchangeConflicts.h"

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
    QDir().mkpath(meet);
    {
        TestApp first;
        first.start();
        ASSERT_TRUE(first->startupComplete());
        for (int i = 1; i <= 3; ++i)
            tvDatabase::db->execute(QString("insert into waypoints (waypointid, gcid, name, latitude, longitude) "
                                            "values (%1, 'GC%1', 'Cache %1', 45.%1, 9.%1)")
                                        .arg(i));
        ASSERT_TRUE(tvDatabase::db->commit());
    }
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
        MenuBar1::item("FileExchangeNow")->trigger();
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
    again.start();
    ASSERT_TRUE(again->startupComplete());
    EXPECT_EQ(value("select latitude from waypoints where gcid='GC3'"), "45.6");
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
    MenuBar1::item("FileExchangeNow")->trigger();
    EXPECT_TRUE(ModalScript::lastShown().contains("1 conflict waits to be settled.")) << ModalScript::lastShown().toStdString();
    EXPECT_EQ(value("select latitude from waypoints where gcid='GC1'"), "45.4");

    MenuBar1::item("ToolsExchangeConflicts")->trigger();
    frmExchangeConflicts *window = WindowAccessor::existing<frmExchangeConflicts>();
    ASSERT_TRUE(window);
    ASSERT_EQ(window->tblConflicts->rowCount(), 1);
    EXPECT_EQ(window->tblConflicts->item(0, 0)->text(), "GC1");
    EXPECT_EQ(window->tblConflicts->item(0, 3)->text(), "laptop");
    QTest::mouseClick(window->btnTakeTheirs, Qt::LeftButton);
    EXPECT_EQ(value("select latitude from waypoints where gcid='GC1'"), "45.5");
    EXPECT_EQ(window->tblConflicts->rowCount(), 0);
    EXPECT_EQ(window->lblSummary->text(), "No conflicts wait.");
}

} // namespace

// File > Back Up Library... as a user takes it: the menu, the real save
// dialog, then the copy on its own thread under the progress sheet while the
// window goes on answering; Cancel on the sheet leaves no file.
#include "ToolsFixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QTimer>
#include <atomic>

#include "core/Library.h"
#include "core/library/ThreadParseGPX.h"
#include "core/platform/SqlDatabase.h"
#include "gui/app/MenuBar1.h"
#include "gui/controls/ProgressSheet.h"
#include "gui/library/LibraryFlows.h"
#include "gui/shown/Shown.h"
#include "workspace/Commands.h"

namespace {

struct BackupWindowTest : ToolsTest {
    // The copy's thread, once past half the pages, says so and waits to be let go on.
    std::atomic<bool> hold{true};
    QSemaphore reached, letGo;

    void SetUp() override
    {
        ToolsTest::SetUp();
        LibraryManager::importFile(*shownLibrary(), home.copyFixture("group/area.gpx", "area.gpx"));
        ThreadParseGPX::of(*shownLibrary())->runQueueToEnd();
        show();
        BackupJob::Pace pace;
        pace.pages = 1;
        pace.between = [this](int copied, int total) {
            if (hold && copied * 2 >= total) {
                hold = false;
                reached.release();
                letGo.acquire();
            }
        };
        LibraryFlows::setBackupPace(pace);
    }
    ~BackupWindowTest() override
    {
        // A copy a failed check left held goes on to its end first.
        hold = false;
        letGo.release(2);
        EXPECT_TRUE(QTest::qWaitFor([] { return !LibraryFlows::backupRunning(); }, 20000));
        LibraryFlows::setBackupPace({});
    }

    // The backup chosen from the File menu into `file`, held halfway with the window's loop running.
    void startHeld(const QString &file)
    {
        ModalScript::queueFile(file);
        ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("FileBackUpLibrary")));
        ASSERT_TRUE(QTest::qWaitFor([this] { return reached.tryAcquire(); }, 20000));
        ASSERT_TRUE(LibraryFlows::backupRunning());
    }
    void goOnToTheEnd()
    {
        letGo.release();
        ASSERT_TRUE(QTest::qWaitFor([] { return !LibraryFlows::backupRunning(); }, 20000));
    }
    static ProgressSheet *sheet() { return WindowAccessor::existing<ProgressSheet>(); }
    QStringList leftBeside() const { return QDir(home.path()).entryList({".*.rsd.*"}, QDir::Files | QDir::Hidden); }
};

TEST_F(BackupWindowTest, TheCopyRunsUnderTheSheetWhileTheWindowAnswersAndHoldsTheMomentChosen)
{
    const QString copy = home.path() + "/toolslib backup.rsd";
    startHeld(copy);
    // The sheet names the copy, its bar stands at half, its Cancel is there.
    ASSERT_NE(sheet(), nullptr);
    EXPECT_TRUE(sheet()->isVisible());
    EXPECT_EQ(sheet()->txtProcess->text(), "Backing Up toolslib");
    EXPECT_TRUE(QTest::qWaitFor([] { return sheet()->MainBar->value() >= 50; }, 20000)) << sheet()->MainBar->value();
    EXPECT_TRUE(sheet()->Cancel->isEnabled());
    // Meanwhile the window's loop runs and the window writes the library.
    bool answered = false;
    QTimer::singleShot(0, w, [&answered] { answered = true; });
    EXPECT_TRUE(QTest::qWaitFor([&answered] { return answered; }, 20000));
    ASSERT_TRUE(Commands::markFound(*shownLibrary(), "GCG001").done);
    EXPECT_FALSE(QFileInfo::exists(copy));

    goOnToTheEnd();
    EXPECT_FALSE(sheet()->isVisible());
    EXPECT_TRUE(ModalScript::lastShown().startsWith("The library was backed up to " + copy)) << ModalScript::lastShown().toStdString();
    SqlDatabase conn;
    conn.setDatabaseFile(copy);
    ASSERT_TRUE(conn.connect(true, SqlDatabase::Journal::AsItIs));
    auto rs = conn.select("select (select count(*) from waypoints), (select count(*) from waypoints where "
                          "foundstatus='Found'), (select integrity_check from pragma_integrity_check)");
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->idxField(1), "5");
    EXPECT_EQ(rs->idxField(2), "0");   // the find came after the moment copied
    EXPECT_EQ(rs->idxField(3), "ok");
    EXPECT_TRUE(leftBeside().isEmpty()) << leftBeside().join(' ').toStdString();
}

TEST_F(BackupWindowTest, CancelOnTheSheetLeavesNoFileUnderTheNameChosen)
{
    // A name not there yet, and one an older backup holds (it stays as it was).
    for (const QByteArray &before : {QByteArray(), QByteArray("an older backup")}) {
        const QString copy = home.path() + (before.isEmpty() ? "/new.rsd" : "/older.rsd");
        if (!before.isEmpty()) {
            QFile f(copy);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(before);
            f.close();
            ModalScript::queueAnswer(6);   // the save dialog's "replace it?": Yes
        }
        hold = true;
        startHeld(copy);
        const QString asked = ModalScript::lastShown();
        QTest::mouseClick(sheet()->Cancel, Qt::LeftButton);
        EXPECT_FALSE(sheet()->isVisible());
        goOnToTheEnd();
        EXPECT_EQ(QFileInfo::exists(copy), !before.isEmpty());
        QFile f(copy);
        EXPECT_EQ(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), before);
        EXPECT_TRUE(leftBeside().isEmpty()) << leftBeside().join(' ').toStdString();
        // Nothing is said after a cancel.
        EXPECT_EQ(ModalScript::lastShown(), asked);
    }
}

} // namespace

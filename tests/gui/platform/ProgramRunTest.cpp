#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "MainWindowSetup.h"
#include "ModalScript.h"
#include "ProgramRun.h"
#include "TestHome.h"
#include "UserInput.h"
#include "core/database/tvDatabase.h"
#include "gui/controls/BigWindow.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/WindowAccessor.h"
#include "gui/shown/ShownForms.h"

// A test program runs many runs of the program in one process: each run ends
// as the program ends (ProgramRun::end, TestHome), so the next one meets what
// a new start meets.

namespace {

// Counts the pointer's moves over a widget.
class MoveCounter : public QObject {
public:
    int moves = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseMove)
            ++moves;
        return false;
    }
};

TEST(ProgramRun, AfterTheMainWindowsCloseTheNextRunsBoxesRunTheirLoops)
{
    TestHome home;
    MainWindow *w = MainWindowSetup::startProgram(QStringLiteral("first"));
    ASSERT_NE(w, nullptr);
    w->show();
    w->close();   // the user's close ends the program's event loop
    ProgramRun::end();

    // The next run: its message box runs its loop and is answered from inside it.
    ASSERT_NE(MainWindowSetup::startProgram(QStringLiteral("second")), nullptr);
    ModalScript::queueAnswer(7);
    EXPECT_EQ(Dialogs::msgBox(QStringLiteral("Replace it?"), 3), 7);
    EXPECT_EQ(ModalScript::pressedButtons().size(), 1);
}

TEST(ProgramRun, TheRunsWindowsAndLibraryGo)
{
    TestHome home;
    QPointer<MainWindow> main = MainWindowSetup::startProgram(QStringLiteral("lib"));
    ASSERT_FALSE(main.isNull());
    QPointer<BigWindow> hidden = WindowAccessor::instance<BigWindow>();   // made, never shown
    ProgramRun::end();
    EXPECT_TRUE(main.isNull());
    EXPECT_TRUE(hidden.isNull());
    EXPECT_FALSE(MainWindow::exists());
    EXPECT_FALSE(tvDatabase::db);
}

TEST(ProgramRun, TheNextRunsPointerStartsOutsideItsWindowsWithNoButtonHeld)
{
    TestHome home;
    const QPoint at(30, 30);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto *w = new QWidget;   // the same window at the same place in each run
        w->setGeometry(100, 100, 200, 100);
        w->setMouseTracking(true);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        MoveCounter counter;
        w->installEventFilter(&counter);
        UserInput::doubleClick(w, QPoint(5, 5));
        EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
        QTest::mouseMove(w, at);
        EXPECT_GT(counter.moves, 0);
        w->removeEventFilter(&counter);
        ProgramRun::end();
    }
}

TEST(ProgramRun, TheHomeHoldsTheTemporaryFolderAndQtsSettingsUntilItGoes)
{
    const QByteArray home0 = qgetenv("HOME");
    const QByteArray tmp0 = qgetenv("TMPDIR");
    const QByteArray config0 = qgetenv("XDG_CONFIG_HOME");
    QString path;
    {
        TestHome home;
        path = home.path();
        EXPECT_TRUE(QDir::tempPath().startsWith(path)) << QDir::tempPath().toStdString();
        QSettings dialogs(QSettings::UserScope, QStringLiteral("QtProject"));
        EXPECT_TRUE(dialogs.fileName().startsWith(path)) << dialogs.fileName().toStdString();
    }
    EXPECT_EQ(qgetenv("HOME"), home0);
    EXPECT_EQ(qgetenv("TMPDIR"), tmp0);
    EXPECT_EQ(qgetenv("XDG_CONFIG_HOME"), config0);
    QSettings later(QSettings::UserScope, QStringLiteral("QtProject"));
    EXPECT_FALSE(later.fileName().startsWith(path)) << later.fileName().toStdString();
    EXPECT_FALSE(QDir(path).exists());
}

} // namespace

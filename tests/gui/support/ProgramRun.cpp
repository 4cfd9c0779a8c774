#include "ProgramRun.h"

#include <QApplication>
#include <QCursor>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "OpenedUrls.h"
#include "core/database/tvDatabase.h"
#include "gui/app/MenuBar1.h"
#include "gui/shown/ShownForms.h"

namespace ProgramRun {

namespace {

// Where the pointer rests between runs: outside every window, so that the
// next run's first move over a window is a move.
const QPoint kPointerAtRest(-100, -100);

class EndEveryTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &) override { end(); }
};

} // namespace

void end()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // The main window's close ends the event loop (QCoreApplication::exit),
    // and no modal loop runs after that until the program's loop has returned;
    // the loop returns here, closing the application as at the program's end.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();

    // The application object's close: the library is closed, its readers stopped.
    tvDatabase::closeDB();

    // Its destruction: every window still there goes, shown or hidden.
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->parentWidget() && !(MenuBar1::exists() && w == MenuBar1::instance()))
            windows << w;
    }
    for (const QPointer<QWidget> &w : windows)
        delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCursor::setPos(kPointerAtRest);
    OpenedUrls::clear();
}

void endAfterEveryTest()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new EndEveryTest);
}

} // namespace ProgramRun

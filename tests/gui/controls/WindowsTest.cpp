/*
 * Checks the shared windows reached through WindowAccessor::instance: BigWindow's layout and its
 * deletion on close, ProgressSheet's bar, its Cancel button and the cancel handler that stops an
 * import job, and the two wait windows that are hidden and shown again. Each instance call answers
 * the same window while it lives, so tests flush deferred deletes after closing and hide the sheet
 * in TearDown to give the next test a known state. EndlessJob gives a CooperativeJob whose steps
 * can be counted to see whether cancelling stopped it.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "gui/controls/BigWindow.h"
#include "gui/controls/ProgressSheet.h"
#include "gui/controls/TempLoading.h"
#include "gui/controls/TempTrans.h"
#include "core/platform/CooperativeJob.h"
#include "gui/platform/WindowAccessor.h"

namespace {

// Stands in for the import thread: endless small steps until killed.
class EndlessJob : public CooperativeJob {
public:
    int steps = 0;

protected:
    // Counts each step and answers true every time, so the job keeps going until killed.
    bool step() override
    {
        ++steps;
        return true;
    }
};

QRect frameOf(QWidget *w)
{
    return w->geometry();
}

} // namespace

TEST(BigWindow, ArrangesItsControlsForEverySize)
{
    BigWindow *big = WindowAccessor::instance<BigWindow>();
    big->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(big));
    EXPECT_EQ(big->size(), QSize(635, 275));
    EXPECT_EQ(big->windowTitle(), "Description View");
    // The field's frame follows the window's size: width is window width minus 25 and height is
    // window height minus 45, so 635x275 gives 610x230.
    EXPECT_EQ(frameOf(big->BigField), QRect(20, 14, 610, 230));
    EXPECT_EQ(frameOf(big->PushButton1), QRect(210, 250, 80, 20));

    big->resize(64, 64);
    // At 64x64 the same rule gives 39x19, and the button's top is 64 - 25 = 39.
    EXPECT_EQ(frameOf(big->BigField), QRect(20, 14, 39, 19));
    EXPECT_EQ(big->PushButton1->pos(), QPoint(210, 39));

    big->resize(1000, 400);   // the button keeps its left edge, the field widens
    // At 1000x400 the field is 975x355, and the button moves to y 375 while its x stays 210.
    EXPECT_EQ(frameOf(big->BigField), QRect(20, 14, 975, 355));
    EXPECT_EQ(big->PushButton1->pos(), QPoint(210, 375));
    big->close();
    // Closing deletes the window later, so posted deletes are flushed here to let the next test
    // get a fresh one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(BigWindow, CloseDestroysItWithItsText)
{
    BigWindow *big = WindowAccessor::instance<BigWindow>();
    big->BigField->setPlainText("A long description\nwith two lines");
    big->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(big));
    EXPECT_EQ(WindowAccessor::instance<BigWindow>(), big);   // showing again reuses it
    big->resize(900, 500);
    QTest::keyClicks(big->BigField, " edited");

    QPointer<BigWindow> old(big);
    // The button closes the window and, after the deferred delete is run, it no longer exists.
    QTest::mouseClick(big->PushButton1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());

    BigWindow *fresh = WindowAccessor::instance<BigWindow>();
    // The new instance has the default size, empty text and is hidden, so nothing of the edited
    // window carried over.
    EXPECT_EQ(fresh->size(), QSize(635, 275));
    EXPECT_EQ(fresh->BigField->toPlainText(), QString());
    EXPECT_FALSE(fresh->isVisible());
    fresh->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct ProgressSheetTest : ::testing::Test {
    QWidget mainWindow;
    ProgressSheet *sheet = nullptr;

    void SetUp() override
    {
        mainWindow.resize(792, 459);
        mainWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
        sheet = WindowAccessor::instance<ProgressSheet>();
    }
    void TearDown() override
    {
        // An empty handler for the import owner and a hidden sheet keep one test's handler or
        // visibility from reaching the next, since the sheet is shared.
        ProgressSheet::setCancelHandler(ProgressSheet::ImportOwner, {});
        sheet->hide();
    }
};

TEST_F(ProgressSheetTest, UpdateProgressSetsTheLineAndClampsTheBar)
{
    // Values below 0 show as 0 and above 100 show as 100, while the text line is always set
    // exactly as given.
    const struct { int percent; int shown; } cases[] = {{-5, 0}, {250, 100}, {40, 40}, {0, 0}, {100, 100}};
    for (const auto &c : cases) {
        sheet->UpdateProgress(QString("at %1").arg(c.percent), c.percent);
        EXPECT_EQ(sheet->MainBar->value(), c.shown) << c.percent;
        EXPECT_EQ(sheet->txtChanging->text(), QString("at %1").arg(c.percent));
    }
}

TEST_F(ProgressSheetTest, CancelIsEnabledOnlyWithAnOwner)
{
    sheet->owner.clear();
    sheet->ShowWithin(&mainWindow);
    EXPECT_EQ(sheet->windowTitle(), "Operation In Progress");
    EXPECT_EQ(sheet->parentWidget(), &mainWindow);
    // With no owner tag, Cancel is disabled when the sheet is shown.
    EXPECT_FALSE(sheet->Cancel->isEnabled());
    sheet->hide();
    sheet->owner = "parseGPX";
    sheet->ShowWithin(&mainWindow);
    EXPECT_TRUE(sheet->Cancel->isEnabled());
}

TEST_F(ProgressSheetTest, CancelStopsTheImportAndHides)
{
    EndlessJob job;
    // Starts at 2 so the check below shows the handler changed it.
    int response = 2;   // an answer given for the whole run
    ProgressSheet::setCancelHandler(ProgressSheet::ImportOwner, [&]() {
        job.kill();
        response = -1;
    });
    // A mixed-case tag still selects the import owner's handler.
    sheet->owner = "PARSEgpx";   // the tag is compared without regard to case
    sheet->txtProcess->setText("Importing Caches");
    sheet->ShowWithin(&mainWindow);
    job.run();
    // The wait lets the job take steps, and the test asserts it is still running before Cancel is
    // clicked.
    QTest::qWait(30);
    sheet->UpdateProgress("", 40);
    ASSERT_TRUE(job.isRunning());

    QTest::mouseClick(sheet->Cancel, Qt::LeftButton);
    EXPECT_TRUE(job.wasKilled());
    EXPECT_EQ(response, -1);
    EXPECT_FALSE(sheet->isVisible());
    // Cancel ran the handler, which killed the job and set the response, then hid the sheet and
    // cleared the owner tag.
    EXPECT_EQ(sheet->owner, QString());
    const int steps = job.steps;
    QTest::qWait(30);
    // No further steps after the wait shows the kill stopped the job.
    EXPECT_EQ(job.steps, steps);

    // Hidden, not closed: the next use finds its texts and bar as they were.
    EXPECT_EQ(WindowAccessor::instance<ProgressSheet>(), sheet);
    EXPECT_EQ(sheet->txtProcess->text(), "Importing Caches");
    EXPECT_EQ(sheet->MainBar->value(), 40);
}

TEST_F(ProgressSheetTest, CancelForAnotherOwnerOnlyClearsTheTag)
{
    bool called = false;
    ProgressSheet::setCancelHandler(ProgressSheet::ImportOwner, [&]() { called = true; });
    sheet->owner = "exportGPX";
    sheet->ShowWithin(&mainWindow);
    // The handler is registered for the import owner only, so cancelling under another tag runs
    // nothing. It also leaves the sheet shown and only clears the tag.
    QTest::keyClick(sheet, Qt::Key_Escape);   // Escape is Cancel
    EXPECT_FALSE(called);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->owner, QString());
    // Clearing the tag does not disable Cancel. Its state is set again only when the sheet is next
    // activated.
    EXPECT_TRUE(sheet->Cancel->isEnabled());  // until the sheet is activated again
}

TEST(WaitWindows, ShownAndHiddenAgainAsTheSameWindow)
{
    TempTrans *trans = WindowAccessor::instance<TempTrans>();
    TempLoading *loading = WindowAccessor::instance<TempLoading>();
    // Two rounds of show and hide must give back the same two windows both times.
    for (int i = 0; i < 2; ++i) {
        trans->show();
        if (!WindowAccessor::instance<TempLoading>()->isVisible())
            WindowAccessor::instance<TempLoading>()->show();
        EXPECT_TRUE(trans->isVisible() && loading->isVisible());
        WindowAccessor::instance<TempTrans>()->hide();
        WindowAccessor::instance<TempLoading>()->hide();
        EXPECT_EQ(WindowAccessor::instance<TempTrans>(), trans);
        EXPECT_EQ(WindowAccessor::instance<TempLoading>(), loading);
    }
    EXPECT_EQ(trans->size(), QSize(326, 117));
    EXPECT_EQ(trans->StaticText1->text(), "Transfer In Progress");
    EXPECT_EQ(trans->StaticText3->text(), "Please Wait");
    EXPECT_EQ(trans->StaticText2->text(), "This May Take A Few Minutes");
    EXPECT_EQ(loading->size(), QSize(326, 138));
    EXPECT_EQ(loading->windowTitle(), "Transfer In Progress");
    EXPECT_EQ(loading->StaticText1->text(), "Importing File");
    EXPECT_EQ(loading->ProgressBar1->value(), 0);
    // The HTML text stays hidden inside the loading window even while that window is shown.
    EXPECT_FALSE(loading->txtHTML->isVisibleTo(loading));
}

// The windows of the cache lists: the duplicate question and the list picker.
// The lists themselves are tested on the core (tests/core/CacheListsTest.cpp).
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "LibraryTestSupport.h"
#include "gui/library/AskDuplicate.h"
#include "gui/library/frmSelectPlaylist.h"
#include "gui/mainwindow/LibraryPaneBox.h"
#include "gui/mainwindow/MainWindow.h"

namespace {

using CacheLists = LibraryTest;

TEST(AskDuplicate, ButtonsReturnAndEscape)
{
    AskDuplicate *d = AskDuplicate::instance();
    EXPECT_EQ(d->StaticText1->text(), "Some cache names already exist in your database.");
    const struct {
        QPushButton *button;
        int response;
    } clicks[] = {{d->Add, 1}, {d->Skip, 2}, {d->Overwrite, 3}, {d->Cancel, 0}};
    // Each click must set Response and hide the window; resetting Response to -1 before showing
    // keeps the previous click's value from passing.
    for (const auto &c : clicks) {
        d->Response = -1;
        d->show();
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(d->Response, c.response) << c.button->text().toStdString();
        EXPECT_FALSE(d->isVisible());
    }
    d->Response = -1;
    d->show();
    // Return and Escape answer without a button: Return gives ReplaceExisting, Escape
    // CancelImport.
    QTest::keyClick(d, Qt::Key_Return);
    EXPECT_EQ(d->Response, AskDuplicate::ReplaceExisting);
    d->show();
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_EQ(d->Response, AskDuplicate::CancelImport);
    EXPECT_EQ(AskDuplicate::instance(), d);   // only hidden, never closed
    // Reset last, since the same instance is used after this test.
    d->Response = -1;
}

TEST_F(CacheLists, PickerChoosesTheListSelectedInTheLibraryPane)
{
    // createPlaylist adds to the shown library; refreshLibraryListBox then refills both the pane
    // and the picker's combo.
    for (const char *name : {"Trip", "Other"})
        ASSERT_TRUE(LibraryManager::createPlaylist(*shownLibrary(), name));
    MainWindow *w = MainWindow::instance();
    w->refreshLibraryListBox();
    frmSelectPlaylist *picker = frmSelectPlaylist::instance();
    // Two new lists plus the All entry.
    ASSERT_EQ(picker->cboSelectList->count(), 3) << "the main window fills the picker";

    LibraryPaneBox *pane = w->LibraryListBox;
    int trip = -1;
    for (int i = 0; i < pane->rowCount(); ++i)
        if (pane->cell(i, 1) == "Trip")
            trip = i;
    ASSERT_GE(trip, 0);
    pane->setListIndex(trip);
    picker->cboSelectList->setCurrentIndex(0);
    // Showing the picker selects the list selected in the pane, replacing index 0, and places the
    // picker at the mouse cursor.
    picker->show();
    EXPECT_EQ(picker->cboSelectList->currentText(), "Trip");
    EXPECT_EQ(picker->pos(), QCursor::pos());
    QTest::mouseClick(picker->btnOK, Qt::LeftButton);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(picker->cboSelectList->currentText(), "Trip");

    picker->show();
    QTest::keyClick(picker, Qt::Key_Escape);
    // Escape leaves the picker with no selection, index -1, while OK kept the chosen list.
    EXPECT_EQ(picker->cboSelectList->currentIndex(), -1);

    pane->setListIndex(-1);   // nothing selected: "All"
    picker->show();
    EXPECT_EQ(picker->cboSelectList->currentText(), "All");
    picker->hide();
}

} // namespace

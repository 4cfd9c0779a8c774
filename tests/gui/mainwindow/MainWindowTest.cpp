#include "MainWindowFixture.h"

#include <QComboBox>
#include <QFile>
#include <QMenuBar>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include "gui/controls/MacOSXSearchField.h"
#include "gui/controls/UtilityButton.h"
#include "gui/library/frmSelectPlaylist.h"

// ---------------------------------------------------------------- form

TEST_F(MainWindowTest, OneWindowWithEveryControlByName)
{
    EXPECT_EQ(MainWindow::instance(), w);
    const char *names[] = {"detailsArea", "txtDescription", "txtLogs", "lblDesc", "lblLogs", "txtStatusHighlight",
                           "btnDownload", "AddButton1", "CoordList", "FloatingRect", "RemoveButton1",
                           "LibraryListBox", "FloatingRect1", "txtDrop", "btnUpload", "ContextualMenu1",
                           "popDistFrom", "txtStatusLine", "blueLine", "CacheContext", "SafetxtSearchField",
                           "lblSearch", "txtCacheDetailsArrow", "popUpDetails", "btnMaps", "btnOffline"};
    for (const char *n : names)
        EXPECT_NE(w->findChild<QObject *>(QString::fromLatin1(n)), nullptr) << n;
    EXPECT_EQ(w->findChild<MacOSXSearchField *>(QStringLiteral("txtSearchField")), w->txtSearchField);
    ASSERT_NE(w->txtSearchField->Handle(), nullptr);
    EXPECT_EQ(w->txtSearchField->Placeholder(), "All");

    EXPECT_EQ(w->txtStatusLine->text(), "Temporary Text");
    EXPECT_EQ(w->LibraryLine, "Your Library Appears Empty....");
    EXPECT_EQ(w->RemoveButton1->toolTip(), "Deletes the Selected CacheList\r (but not the caches)");
    EXPECT_EQ(w->btnDownload->text(), "From GPS...");
    EXPECT_EQ(w->btnUpload->text(), "To GPS ...");
    EXPECT_EQ(w->btnMaps->text(), "Show Maps ...");
    w->show();
    EXPECT_FALSE(w->btnOffline->isVisible());
    EXPECT_FALSE(w->popDistFrom->isVisible());
    EXPECT_FALSE(w->txtStatusHighlight->isVisible());
    EXPECT_FALSE(w->SafetxtSearchField->isVisible());
    EXPECT_EQ(w->windowTitle(), "Trovella");

    // The content cannot be made smaller than 690 x 240.
    w->setContentSize(300, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->contentWidth(), 690);
    EXPECT_EQ(w->contentHeight(), 240);
}

TEST_F(MainWindowTest, AClickBeforeTheFirstRefreshShowsTheEmptyLibraryLine)
{
    addCache(QStringLiteral("GC1"), QStringLiteral("One"), 10, 10);
    w->CoordList->addRow(QStringLiteral("GC1"));
    w->show();
    const QRect cell = w->CoordList->visualRect(w->CoordList->model()->index(0, 0));
    QTest::mouseClick(w->CoordList->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(w->txtStatusLine->text(), "Your Library Appears Empty....");
}

// ---------------------------------------------------------------- layout

struct LayoutCase {
    int W, H;
    bool detailsOpen;
    QRect coordList, libraryPane, detailsArea, description, logs, statusLine;
    int captionTop;
    int floatingRect1Top;
};

TEST_F(MainWindowTest, LayoutFollowsTheWindowSize)
{
    const LayoutCase cases[] = {
        // The pane's texts stand under the cache's head (88 high); a small window keeps 60 for the list.
        {792, 459, true, {156, 28, 634, 191}, {0, 28, 158, 405}, {155, 239, 634, 194}, {171, 349, 297, 66},
         {488, 349, 277, 66}, {133, 438, 636, 16}, 219, 208},
        {1000, 702, true, {156, 28, 842, 388}, {0, 28, 158, 648}, {155, 436, 842, 240}, {171, 546, 401, 112},
         {592, 546, 381, 112}, {133, 681, 844, 16}, 416, 330},
        {690, 240, true, {156, 28, 532, 60}, {0, 28, 158, 186}, {155, 108, 532, 106}, {171, 218, 246, 0},
         {437, 218, 226, 0}, {133, 219, 534, 16}, 88, 99},
    };
    w->show();
    for (const LayoutCase &c : cases) {
        w->setContentSize(c.W, c.H);
        QCoreApplication::processEvents();
        const QString at = QStringLiteral("%1 x %2").arg(c.W).arg(c.H);
        EXPECT_EQ(w->winRect(w->CoordList), c.coordList) << at.toStdString();
        EXPECT_EQ(w->winRect(w->LibraryListBox), c.libraryPane) << at.toStdString();
        EXPECT_EQ(w->winRect(w->detailsArea), c.detailsArea) << at.toStdString();
        EXPECT_EQ(w->winRect(w->txtDescription), c.description) << at.toStdString();
        EXPECT_EQ(w->winRect(w->txtLogs), c.logs) << at.toStdString();
        EXPECT_EQ(w->winRect(w->txtStatusLine), c.statusLine) << at.toStdString();
        EXPECT_EQ(w->winRect(w->txtStatusHighlight), c.statusLine) << at.toStdString();
        EXPECT_EQ(w->winRect(w->txtCacheDetailsArrow).top(), c.captionTop) << at.toStdString();
        EXPECT_EQ(w->winRect(w->popUpDetails).top(), c.captionTop) << at.toStdString();
        EXPECT_EQ(w->winRect(w->FloatingRect1).top(), c.floatingRect1Top) << at.toStdString();
        EXPECT_EQ(w->winRect(w->AddButton1).top(), c.statusLine.top() - 5) << at.toStdString();
        EXPECT_EQ(w->winRect(w->RemoveButton1).topLeft(), QPoint(119, c.statusLine.top() - 5)) << at.toStdString();
        EXPECT_EQ(w->txtSearchField->Left(), c.W - 175 - 14);
        EXPECT_EQ(w->txtSearchField->Top(), 3);
        EXPECT_EQ(w->winRect(w->btnDownload).top(), 3);
        EXPECT_EQ(w->winRect(w->btnMaps).top(), 3);
        // The location text: top, left, width, height, list height.
        EXPECT_TRUE(Preferences::settings().prefWinLoc.endsWith(
            QStringLiteral(",%1,%2,%3").arg(c.W).arg(c.H).arg(c.coordList.height())))
            << Preferences::settings().prefWinLoc.toStdString();
    }

    // Closing the details gives the list the pane's full height; opening them restores the split.
    w->setContentSize(792, 459);
    QTest::mouseClick(w->popUpDetails, Qt::LeftButton);
    EXPECT_FALSE(w->detailsArea->isVisible());
    EXPECT_EQ(w->winRect(w->CoordList), QRect(156, 28, 634, 405));
    EXPECT_EQ(w->winRect(w->txtCacheDetailsArrow).top(), 433);
    QTest::mouseClick(w->popUpDetails, Qt::LeftButton);
    EXPECT_TRUE(w->detailsArea->isVisible());
    EXPECT_EQ(w->winRect(w->CoordList), QRect(156, 28, 634, 191));
    EXPECT_EQ(w->winRect(w->detailsArea), QRect(155, 239, 634, 194));
}

TEST_F(MainWindowTest, LayoutKeepsHiddenColumnsClosedAndTheUsersWidths)
{
    w->CoordList->setColumnWidths(QStringLiteral("90,0,0,0,250"));
    w->CoordList->keepWidths(w->CoordList->columnWidths());
    w->show();
    w->setContentSize(900, 500);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->CoordList->columnResizable(1));
    EXPECT_TRUE(w->CoordList->columnResizable(4));
    EXPECT_EQ(w->CoordList->columnWidthActual(1), 0);
    EXPECT_EQ(w->CoordList->columnWidthActual(4), 250);

    // A column the user widens keeps its width through the next layout pass.
    w->CoordList->setColumnWidth(4, 320);
    QTest::mouseClick(w->popUpDetails, Qt::LeftButton);
    EXPECT_EQ(w->CoordList->columnWidthActual(4), 320);
    EXPECT_TRUE(w->CoordList->keptWidths().startsWith(QStringLiteral("90,0,0,0,320")));
}

TEST_F(MainWindowTest, DebugCornerAndMenuItemsOfTheRefresh)
{
    auto *bar = new QMenuBar;
    QMenu *tools = bar->addMenu(QStringLiteral("Tools"));
    QAction *debug = tools->addAction(QStringLiteral("Debug..."));
    debug->setObjectName(QStringLiteral("mnuDebug"));
    debug->setVisible(false);
    QAction *exportItem = tools->addAction(QStringLiteral("Export..."));
    exportItem->setObjectName(QStringLiteral("FileExport"));
    exportItem->setEnabled(false);
    w->setMenuBar(bar);
    w->setContentSize(792, 459);
    w->show();

    // A click in the background away from the corner shows nothing; one inside it does.
    const QPoint origin = w->contentWidget()->mapTo(w, QPoint(0, 0));
    QTest::mouseClick(w, Qt::LeftButton, {}, origin + QPoint(50, 10));
    QTest::mouseClick(w, Qt::LeftButton, {}, origin + QPoint(10, 50));
    EXPECT_FALSE(debug->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, {}, origin + QPoint(49, 12));
    EXPECT_TRUE(debug->isVisible());

    // The content keeps its size below the menu bar.
    EXPECT_EQ(w->contentWidth(), 792);
    EXPECT_EQ(w->contentHeight(), 459);

    show(QStringLiteral("All"));
    EXPECT_TRUE(exportItem->isEnabled());
}

TEST_F(MainWindowTest, ClosingSavesThePreferencesWithTheLocation)
{
    w->show();
    w->setContentSize(800, 500);
    QCoreApplication::processEvents();
    const QString location = Preferences::settings().prefWinLoc;
    EXPECT_TRUE(location.endsWith(QStringLiteral(",800,500,") + QString::number(w->CoordList->height())))
        << location.toStdString();
    w->close();
    QFile file(Preferences::preferencesFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(location));
}

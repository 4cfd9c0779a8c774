/*
 * Places MainWindow's controls in the coordinates of its content widget, reaching the window's
 * private members as a friend. winRect and setWinRect convert between a control's parent and the
 * content widget, so every frame worked out here is in content coordinates. setContentSize,
 * placeFromLocation, placeAtStart and keepOnScreen size and move the window itself. PlaceControls
 * works out each control's frame from the content size, the details toggle and the stored details
 * height, then writes the location text back to Preferences. setContentSize calls PlaceControls
 * only once the window has been opened.
 */
#include "gui/mainwindow/MainWindowLayout.h"

#include "core/platform/NumberText.h"
#include "gui/controls/MacOSXSearchField.h"
#include "gui/controls/UtilityButton.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/DetailsBrowser.h"
#include "gui/mainwindow/DetailsSplitter.h"
#include "gui/mainwindow/LibraryPaneBox.h"
#include "gui/mainwindow/MainWindow.h"
#include "settings/Preferences.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

// As the window's QObject child, the layout is deleted with it, so the reference m_w stays valid
// for the layout's whole life.
MainWindowLayout::MainWindowLayout(MainWindow &window) : QObject(&window), m_w(window) {}

QRect MainWindowLayout::winRect(const QWidget *control) const
{
    // geometry() is relative to the parent; when the parent is a nested frame rather than the
    // content widget, the parent's offset within the content is added.
    QRect r = control->geometry();
    if (control->parentWidget() && control->parentWidget() != m_w.m_content)
        r.translate(control->parentWidget()->mapTo(m_w.m_content, QPoint(0, 0)));
    return r;
}

// The inverse of winRect: the parent's offset is subtracted from the content position, and a
// negative width or height becomes 0, so a frame asked for as 10,20,-5,30 comes out 0 wide and 30
// high.
void MainWindowLayout::setWinRect(QWidget *control, int left, int top, int width, int height)
{
    QPoint origin(0, 0);
    if (control->parentWidget() && control->parentWidget() != m_w.m_content)
        origin = control->parentWidget()->mapTo(m_w.m_content, QPoint(0, 0));
    control->setGeometry(left - origin.x(), top - origin.y(), std::max(0, width), std::max(0, height));
}

int MainWindowLayout::contentWidth() const
{
    return m_w.m_content->width();
}

int MainWindowLayout::contentHeight() const
{
    return m_w.m_content->height();
}

void MainWindowLayout::setContentSize(int w, int h)
{
    const QWidget *bar = m_w.menuWidget();
    // A visible menu bar lies above the content, so the window is made that much taller: a 700x400
    // content under a 22-high bar gives a 700x422 window.
    const int extra = (bar && !bar->isHidden()) ? bar->sizeHint().height() : 0;
    m_w.resize(w, h + extra);
    // Before the first show the layout of QMainWindow runs late: size the content now.
    if (m_w.m_content->size() != QSize(w, h))
        m_w.m_content->resize(w, h);
    // Until the window is opened, the controls keep the frames they were made with.
    if (m_w.m_opened)
        PlaceControls();
}

void MainWindowLayout::placeFromLocation(const QString &winLoc)
{
    const QStringList f = winLoc.split(QLatin1Char(','));
    // A missing field reads as 0; fewer than four fields leave the window as it was.
    auto field = [&](int i) { return i < f.size() ? int(NumberText::val(f.at(i))) : 0; };
    if (f.size() < 4)
        return;
    const int top = field(0), left = field(1), width = field(2), height = field(3);
    m_w.move(left, top);
    // The content is never smaller than 690x240: "10,20,500,100" moves the window to (20,10) with
    // a 690x240 content.
    setContentSize(std::max(width, 690), std::max(height, 240));
    if (f.size() >= 5)
        m_w.CoordList->setHeight(field(4));
}

void MainWindowLayout::placeAtStart(const QString &savedGeometry, const QString &winLoc)
{
    // restoreGeometry fails on empty or bad data, and then the location text is used. When it
    // succeeds, only the list height comes from winLoc, and none while maximized.
    if (!savedGeometry.isEmpty() && m_w.restoreGeometry(QByteArray::fromBase64(savedGeometry.toLatin1()))) {
        const QStringList f = winLoc.split(QLatin1Char(','));
        if (f.size() >= 5 && !m_w.isMaximized())
            m_w.CoordList->setHeight(int(NumberText::val(f.at(4))));
        keepOnScreen();
        return;
    }
    // The first start's place (or none): a sensible part of the screen, in its middle.
    static const QString kFirstStart = QStringLiteral("100,100,700,400,263");
    // Empty text and the default text both count as no place chosen yet.
    if (winLoc.trimmed().isEmpty() || winLoc.trimmed() == kFirstStart) {
        QScreen *s = m_w.screen() ? m_w.screen() : QGuiApplication::primaryScreen();
        if (s) {
            const QRect free = s->availableGeometry();
            const QWidget *bar = m_w.menuWidget();
            const int extra = (bar && !bar->isHidden()) ? bar->sizeHint().height() : 0;
            // 80% of the free area but at least the form's size, and never more than the free
            // area. The menu bar's height is added for the window and taken off again for the
            // content, which is at least 240 high.
            const int w = std::min(free.width(), std::max(kFormWidth, int(free.width() * 0.8)));
            const int h = std::min(free.height(), std::max(kFormHeight + extra, int(free.height() * 0.8)));
            setContentSize(w, std::max(240, h - extra));
            // Centred using the window's outer size after the resize.
            m_w.move(free.left() + (free.width() - m_w.width()) / 2, free.top() + (free.height() - m_w.height()) / 2);
            keepOnScreen();
            return;
        }
    }
    placeFromLocation(winLoc);
    keepOnScreen();
}

void MainWindowLayout::keepOnScreen()
{
    if (m_w.isMaximized() || m_w.isFullScreen())
        return;
    // The screen under the window's centre, else the window's own screen, else the primary one;
    // with none, nothing moves.
    QScreen *s = QGuiApplication::screenAt(m_w.geometry().center());
    if (!s)
        s = m_w.screen() ? m_w.screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect free = s->availableGeometry();
    // The frame around the window, as far as the window system has told it.
    const QMargins frame(m_w.geometry().left() - m_w.frameGeometry().left(), m_w.geometry().top() - m_w.frameGeometry().top(),
                         m_w.frameGeometry().right() - m_w.geometry().right(), m_w.frameGeometry().bottom() - m_w.geometry().bottom());
    // Width and height are cut to the free area less the frame. The resize never goes below the
    // window's minimum size, so a minimum larger than the screen still overflows.
    const int w = std::min(m_w.width(), free.width() - frame.left() - frame.right());
    const int h = std::min(m_w.height(), free.height() - frame.top() - frame.bottom());
    if (w != m_w.width() || h != m_w.height())
        m_w.resize(std::max(w, m_w.minimumWidth()), std::max(h, m_w.minimumHeight()));
    const int left = free.left() + frame.left(), top = free.top() + frame.top();
    // The upper bound is the last x at which the frame's right edge still fits; std::max keeps
    // clamp's bounds in order for a window wider than the free area, which then sticks to the left
    // edge. With free right 1439, no frame, width 800 and left 1000, x becomes 640.
    const int x = std::clamp(m_w.geometry().left(), left, std::max(left, free.right() - frame.right() - m_w.width() + 1));
    const int y = std::clamp(m_w.geometry().top(), top, std::max(top, free.bottom() - frame.bottom() - m_w.height() + 1));
    // move takes the frame's position, so the frame's margins are subtracted back.
    if (x != m_w.geometry().left() || y != m_w.geometry().top())
        m_w.move(x - frame.left(), y - frame.top());
}

void MainWindowLayout::recordLocation()
{
    const QRect g = m_w.geometry();
    // Top comes before left, as placeFromLocation reads them; the sizes are the content's and the
    // last field is the list's height.
    Preferences::settings().prefWinLoc = QStringLiteral("%1,%2,%3,%4,%5")
                                  .arg(g.y())
                                  .arg(g.x())
                                  .arg(contentWidth())
                                  .arg(contentHeight())
                                  .arg(m_w.CoordList->height());
}

void MainWindowLayout::PlaceControls()
{
    // A call made while placing is already running returns at once.
    if (m_placing)
        return;
    m_placing = true;
    const int W = contentWidth();
    const int H = contentHeight();
    const bool detailsOpen = m_w.popUpDetails->isChecked();

    m_w.setWindowTitle(QStringLiteral("Trovella"));

    // Current frames are read: the list keeps its left, and the pane keeps its left and width.
    QRect list = winRect(m_w.CoordList);
    QRect pane = winRect(m_w.LibraryListBox);
    const QRect pop = winRect(m_w.popDistFrom);
    const QRect caption = winRect(m_w.txtCacheDetailsArrow);
    const int statusHeight = winRect(m_w.txtStatusLine).height();

    list.setWidth(W - 158);
    list.moveTop(pop.top() + pop.height() + 12);
    pane.moveTop(list.top());
    // The room under the distance picker, less the download button's height and a 10 margin: with
    // H 600, a 32-high button and list top 50, LH is 508.
    const int LH = H - winRect(m_w.btnDownload).height() - list.top() - 10;
    pane.setHeight(LH);
    int detailsHeight = 0;
    if (detailsOpen) {
        // The height the user gave the pane by its bar, else two fifths of the room; never so much
        // that the list goes, nor so little that the pane loses its head or its texts.
        const int dragged = Preferences::settings().prefDetailsHeight;
        // With no dragged height, LH 508 and a 20-high caption, wanted is 508 - 304 - 20 = 184.
        const int wanted = dragged > 0 ? dragged : LH - int(LH * 0.6) - caption.height();
        // A small window keeps the list before the pane's texts (the head stays).
        const int room = LH - caption.height() - kMinListHeight;
        // The outer floor of 106 wins over room, so on a very small window the list may get less
        // than kMinListHeight.
        detailsHeight = std::max(106, std::min(std::max(kMinDetailsHeight, wanted), room));
        list.setHeight(LH - caption.height() - detailsHeight);
    } else {
        list.setHeight(LH);
        // A negative height cancels the caption below, and setWinRect clamps the text panes'
        // derived heights to 0.
        detailsHeight = -caption.height();
    }
    setWinRect(m_w.CoordList, list.left(), list.top(), list.width(), list.height());
    setWinRect(m_w.LibraryListBox, pane.left(), pane.top(), pane.width(), pane.height());

    const int captionTop = list.top() + list.height();
    // The splitter starts one pixel left of the list and takes the caption's row; it is disabled
    // while the pane is closed, so it cannot be dragged.
    setWinRect(m_w.detailsSplitter, list.left() - 1, captionTop, list.width(), caption.height());
    m_w.detailsSplitter->setEnabled(detailsOpen);
    if (detailsOpen)
        m_w.detailsSplitter->setCursor(Qt::SplitVCursor);
    else
        m_w.detailsSplitter->unsetCursor();
    setWinRect(m_w.txtCacheDetailsArrow, caption.left(), captionTop, caption.width(), caption.height());
    const QRect tri = winRect(m_w.popUpDetails);
    setWinRect(m_w.popUpDetails, tri.left(), captionTop, tri.width(), tri.height());

    const int detailsTop = captionTop + caption.height();
    const QRect da = winRect(m_w.detailsArea);
    setWinRect(m_w.detailsArea, da.left(), detailsTop, list.width(), std::max(0, detailsHeight));
    // Kept as computed, negative when the pane is closed.
    m_detailsHeight = detailsHeight;
    // The cache's page at the head of the pane: its icon, then three lines beside it, then the hint.
    const int headLeft = da.left() + 16;
    const int textLeft = headLeft + 40;
    // Texts begin 40 to the right of the icon's left edge and end 16 short of the pane's right
    // edge.
    const int textWidth = list.width() - (textLeft - da.left()) - 16;
    setWinRect(m_w.imgCacheType, headLeft, detailsTop + 4, 32, 32);
    setWinRect(m_w.lblCacheTitle, textLeft, detailsTop + 2, textWidth, 20);
    setWinRect(m_w.lblCacheFacts, textLeft, detailsTop + 22, textWidth, 16);
    setWinRect(m_w.lblFoundState, textLeft, detailsTop + 38, textWidth, 16);
    const int decodeWidth = 70;
    // The decode button sits 16 from the pane's right edge; the hint fills the width up to 8
    // pixels before it.
    const int decodeLeft = da.left() + list.width() - 16 - decodeWidth;
    setWinRect(m_w.lblHint, headLeft, detailsTop + 56, decodeLeft - headLeft - 8, 30);   // two lines
    setWinRect(m_w.btnDecodeHint, decodeLeft, detailsTop + 55, decodeWidth, 20);
    const QRect ld = winRect(m_w.lblDesc);
    const QRect ll = winRect(m_w.lblLogs);
    setWinRect(m_w.lblDesc, ld.left(), detailsTop + kHeadHeight + 2, ld.width(), ld.height());
    setWinRect(m_w.lblLogs, ll.left(), detailsTop + kHeadHeight + 2, ll.width(), ll.height());

    // Drag feedback frames.
    setWinRect(m_w.FloatingRect, pane.left() - 5, pane.top() - 5, pane.width() + 10, LH + 10);
    const QRect f1 = winRect(m_w.FloatingRect1);
    // Centred on the pane's height: LH 508, pane top 50 and a 40-high frame give a top of 284.
    const int f1Top = int(LH / 2.0 + pane.top() - f1.height() / 2.0);
    setWinRect(m_w.FloatingRect1, f1.left(), f1Top, f1.width(), f1.height());
    const QRect drop = winRect(m_w.txtDrop);
    setWinRect(m_w.txtDrop, drop.left(), f1Top, drop.width(), drop.height());

    // Search box.
    if (MainWindow::searchBoxVersion() >= 4) {
        m_w.txtSearchField->setTop(3);
        m_w.txtSearchField->setLeft(W - m_w.txtSearchField->Width() - 14);
        m_w.lblSearch->setVisible(false);
    } else {
        const QRect s = winRect(m_w.SafetxtSearchField);
        const int left = W - s.width() - 14;
        setWinRect(m_w.SafetxtSearchField, left, 3, s.width(), s.height());
        m_w.lblSearch->setVisible(true);
        const QRect l = winRect(m_w.lblSearch);
        setWinRect(m_w.lblSearch, left - l.width() - 5, 3, l.width(), l.height());
    }

    // Top row of buttons, level with the search field.
    const int buttonsTop = m_w.txtSearchField->Top();
    for (QPushButton *b : {m_w.btnDownload, m_w.btnUpload, m_w.btnMaps}) {
        const QRect r = winRect(b);
        setWinRect(b, r.left(), buttonsTop, r.width(), r.height());
    }

    // Status line and its highlight, the list buttons beside it.
    const QRect remove = winRect(m_w.RemoveButton1);
    // The status line ends 5 above the content's bottom, and the list buttons sit 5 above its top.
    const int statusTop = H - 5 - statusHeight;
    setWinRect(m_w.txtStatusLine, remove.left() + 14, statusTop, W - list.left(), statusHeight);
    const QRect st = winRect(m_w.txtStatusLine);
    setWinRect(m_w.txtStatusHighlight, st.left(), st.top(), st.width(), st.height());
    const QRect add = winRect(m_w.AddButton1);
    m_w.AddButton1->move(add.left(), statusTop - 5);
    m_w.RemoveButton1->move(remove.left(), statusTop - 5);

    // Hidden columns stay closed; the stored widths are given back to the list.
    for (int i = 0; i < m_w.CoordList->columnCount(); ++i)
        m_w.CoordList->setColumnResizable(i, m_w.CoordList->columnWidthActual(i) != 0);
    // Each placing writes the current geometry to prefWinLoc before the kept column widths are
    // applied again.
    recordLocation();
    const QString widths = m_w.CoordList->keptWidths();
    if (!widths.isEmpty())
        m_w.CoordList->setColumnWidths(widths);

    // The two text panes of the details area.
    const QRect ldesc = winRect(m_w.lblDesc);
    const int descTop = ldesc.top() + ldesc.height();
    // The description takes half the list less 20, and the logs take the rest after a 20 gap and
    // 40 of margins: a list 842 wide gives 401 and 381.
    const int DW = int(list.width() * 0.5 - 20);
    const int descHeight = detailsHeight - 20 - ldesc.height() - kHeadHeight;
    const QRect desc = winRect(m_w.txtDescription);
    setWinRect(m_w.txtDescription, desc.left(), descTop, DW, descHeight);
    setWinRect(m_w.lblDesc, desc.left(), ldesc.top(), DW, ldesc.height());
    const QRect llogs = winRect(m_w.lblLogs);
    const int logsLeft = desc.left() + DW + 20;
    const int logsWidth = list.width() - 40 - DW - 20;
    setWinRect(m_w.txtLogs, logsLeft, llogs.top() + llogs.height(), logsWidth, descHeight);
    setWinRect(m_w.lblLogs, logsLeft, llogs.top(), logsWidth, llogs.height());

    // Hidden, yet still kept level with the maps button.
    m_w.btnOffline->setVisible(false);
    const QRect off = winRect(m_w.btnOffline);
    setWinRect(m_w.btnOffline, off.left(), winRect(m_w.btnMaps).top(), off.width(), off.height());
    m_placing = false;
}

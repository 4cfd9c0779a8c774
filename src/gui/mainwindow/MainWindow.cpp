/*
 * Builds and runs the main window. The constructor creates the layout helper and the three panes;
 * createControls then places each control on the content widget at fixed form coordinates and lets
 * the panes connect to them; Open sets up the search field and lays everything out. The cache
 * list's rows come from a ShownList that requests, sorts and rereads them for the chosen list, and
 * its signals update the count, the details and the pane selection. Signals from the library drive
 * refreshes of the pane, waits on the list model and export messages in the status line. Most
 * public methods simply forward to the layout or to one of the panes.
 */
#include "gui/mainwindow/MainWindow.h"
#include "workspace/ShownList.h"

#include "core/Library.h"
#include "gui/platform/ModalShow.h"
#include "gui/app/Pellow1.h"
#include "gui/controls/MacOSXMenu.h"
#include "gui/controls/MacOSXSearchField.h"
#include "gui/controls/UtilityButton.h"
#include "gui/export/ExportDialog.h"
#include "gui/export/GPSrImport.h"
#include "gui/library/frmSelectPlaylist.h"
#include "gui/mainwindow/CacheListBox.h"
#include "workspace/CacheListModel.h"
#include "gui/mainwindow/CacheListPane.h"
#include "gui/mainwindow/DetailsBrowser.h"
#include "gui/mainwindow/DetailsPane.h"
#include "gui/mainwindow/DetailsSplitter.h"
#include "gui/mainwindow/DetailsWaypointMenu.h"
#include "gui/mainwindow/KeyText.h"
#include "gui/mainwindow/LibraryPane.h"
#include "gui/mainwindow/LibraryPaneBox.h"
#include "gui/mainwindow/MainWindowLayout.h"
#include "workspace/ShownListRefresh.h"
#include "gui/maps/MapView.h"
#include "gui/platform/WindowAccessor.h"
#include "settings/Preferences.h"

#include <QCoreApplication>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include "gui/shown/ShownForms.h"

namespace {

// The form's font sizes are points of a 72-dpi screen, so about that many pixels.
QFont pointFont(const QFont &base, int points)
{
    QFont f = base;
    // The point size plus one becomes the pixel size, so a 10-point form font is drawn 11 pixels
    // high.
    f.setPixelSize(points + 1);
    return f;
}

// A plain filled rectangle with an optional border (the old framework's rectangle control).
QFrame *makeRect(QWidget *parent, const QString &fill, const QString &border, int borderWidth, int radius = 0)
{
    auto *r = new QFrame(parent);
    // The fill, optional border and corner radius become a style sheet on the frame; a border
    // width of 0 means no border at all, whatever colour is passed.
    QString css = QStringLiteral("QFrame { background-color: %1; ").arg(fill);
    if (borderWidth > 0)
        css += QStringLiteral("border: %1px solid %2; ").arg(borderWidth).arg(border);
    else
        css += QStringLiteral("border: none; ");
    if (radius > 0)
        css += QStringLiteral("border-radius: %1px; ").arg(radius);
    css += QStringLiteral("}");
    r->setStyleSheet(css);
    return r;
}

} // namespace

// ---------------------------------------------------------------- accessor

MainWindow *MainWindow::instance()
{
    return WindowAccessor::instance<MainWindow>();
}

bool MainWindow::exists()
{
    return WindowAccessor::exists<MainWindow>();
}

// Open uses this number to choose the search box: below 4 it shows the plain line edit instead of
// the native search field.
int MainWindow::searchBoxVersion() { return Preferences::systemVersion(); }

// ---------------------------------------------------------------- construction
MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    // Registered as the shown window; the destructor clears that only while it is still this
    // window.
    setShownWindow(this);
    // The panes are made before the controls they serve, so they go first when the window goes.
    m_layout = new MainWindowLayout(*this);
    m_libraryPane = new LibraryPane(*this);
    m_listPane = new CacheListPane(*this);
    m_detailsPane = new DetailsPane(*this);
    // Every control sits on this content widget, and the event filter turns its resizes into a new
    // layout.
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("MainWindowContent"));
    m_content->setMinimumSize(690, 240);
    m_content->setMaximumSize(32000, 32000);
    m_content->setAutoFillBackground(true);
    setCentralWidget(m_content);
    setWindowTitle(QStringLiteral("Trovella"));

    // Controls are made before the content size is set and the filter is installed; m_opened stays
    // false until Open finishes, so resizes before then place nothing.
    createControls();
    setContentSize(MainWindowLayout::kFormWidth, MainWindowLayout::kFormHeight);
    m_content->installEventFilter(this);
    // Observation starts only after the controls exist, because its handlers reach the list model
    // and the status line.
    observeCore();
    Open();
}

void MainWindow::observeCore()
{
    // The window follows the library it shows (the application tells it of another one).
    observeLibrary(shownLibrary());
}

void MainWindow::observeLibrary(Library *library)
{
    // The shown list is switched even to a null library; only the connections below need a real
    // one.
    if (m_shownList)
        m_shownList->setLibrary(library);
    if (!library)
        return;
    // The window shows what the library says changed, while it is the live window.
    const auto live = [this] { return !WindowAccessor::isClosed(this); };
    // Connections are added on every call, and each handler checks live() first, so a closed
    // window ignores late signals.
    connect(library, &Library::listsChanged, this, [this, live] {
        if (live())
            refreshLibraryListBox();
    });
    connect(library, &Library::aboutToWrite, this, [this, live] {
        if (!live())
            return;
        // A refresh still running is completed before the write starts.
        if (isRefreshing())
            finishRefresh();
        // The rows shown are looked up by their place in the library until
        // every column is read, which a compaction may change: read first.
        CoordList->listModel()->waitForStore();
    });
    connect(library, &Library::busy, this, [this, live](Library::Work work, const QString &what) {
        // Only export work touches the status line: the earlier text is kept in m_statusBeforeWork
        // and the highlight shown, and the idle handler below restores both.
        if (!live() || work != Library::Work::Exporting || !txtStatusLine)
            return;
        m_statusBeforeWork = txtStatusLine->text();
        txtStatusLine->setText(what);
        if (txtStatusHighlight)
            txtStatusHighlight->setVisible(true);
    });
    connect(library, &Library::idle, this, [this, live](Library::Work work) {
        if (!live() || work != Library::Work::Exporting || !txtStatusLine)
            return;
        txtStatusLine->setText(m_statusBeforeWork);
        if (txtStatusHighlight)
            txtStatusHighlight->setVisible(false);
    });
}

MainWindow::~MainWindow()
{
    if (shownWindow() == this)
        setShownWindow(nullptr);
    // A refresh that is still running must not touch the controls any more.
    if (bkgCoordRefresh)
        bkgCoordRefresh->stop();
    // The lists are destroyed after this window's own members: an edit or a
    // selection they end on the way must not call back into this window.
    for (QObject *list : {static_cast<QObject *>(LibraryListBox), static_cast<QObject *>(CoordList)})
        if (list)
            list->blockSignals(true);
    // The selection model emits its own signals, so it has to be muted apart from the list widget.
    if (CoordList)
        CoordList->selectionModel()->blockSignals(true);
}

void MainWindow::createControls()
{
    QWidget *w = m_content;
    auto name = [](QObject *o, const char *n) { o->setObjectName(QString::fromLatin1(n)); };

    txtSearchField = new MacOSXSearchField(this);
    name(txtSearchField, "txtSearchField");
    txtSearchField->LiveSearch = true;

    detailsArea = makeRect(w, QStringLiteral("#8596b6"), QStringLiteral("#8596b6"), 1);
    name(detailsArea, "detailsArea");
    // The coordinates go to the layout helper, which keeps them; winRect reads them back from
    // there.
    setWinRect(detailsArea, 155, 347, 637, 53);

    // Shared by the description browser and the log editor: read-only, frameless, no horizontal
    // scroll bar, Tab moves focus, and the same grey base in every colour group, so the fields
    // look the same when the window is inactive or disabled.
    auto makeDetailsField = [&](auto *field) {
        field->setParent(detailsArea);
        field->setReadOnly(true);
        field->setFrameShape(QFrame::NoFrame);
        field->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        field->setTabChangesFocus(true);
        field->setFont(pointFont(field->font(), 10));
        QPalette pal = field->palette();
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            pal.setColor(g, QPalette::Base, QColor(0xb4, 0xbb, 0xc7));
            pal.setColor(g, QPalette::Text, Qt::black);
        }
        field->setPalette(pal);
    };
    // Created without a parent; makeDetailsField reparents it to detailsArea.
    txtDescription = new DetailsBrowser;
    makeDetailsField(txtDescription);
    name(txtDescription, "txtDescription");
    setWinRect(txtDescription, 171, 369, 80, 22);
    waypointMenu = new DetailsWaypointMenu(txtDescription);

    txtLogs = new QTextEdit;
    makeDetailsField(txtLogs);
    txtLogs->setAcceptRichText(false);
    name(txtLogs, "txtLogs");
    setWinRect(txtLogs, 277, 369, 80, 22);

    lblDesc = new QLabel(tr("Description:"), detailsArea);
    name(lblDesc, "lblDesc");
    lblDesc->setAlignment(Qt::AlignCenter);
    lblDesc->setStyleSheet(QStringLiteral("color: black; background: transparent; border: none;"));
    setWinRect(lblDesc, 165, 347, 100, 20);

    lblLogs = new QLabel(tr("Logs:"), detailsArea);
    name(lblLogs, "lblLogs");
    lblLogs->setAlignment(Qt::AlignCenter);
    lblLogs->setStyleSheet(QStringLiteral("color: black; background: transparent; border: none;"));
    setWinRect(lblLogs, 277, 347, 100, 20);

    // Heading labels take plain text, so a cache title is never read as markup, and the mouse can
    // select it for copying.
    auto makeHeadLabel = [&](const char *n, int points, bool bold) {
        auto *label = new QLabel(detailsArea);
        name(label, n);
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(QStringLiteral("color: black; background: transparent; border: none;"));
        QFont f = pointFont(label->font(), points);
        f.setBold(bold);
        label->setFont(f);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    imgCacheType = new QLabel(detailsArea);
    name(imgCacheType, "imgCacheType");
    imgCacheType->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    imgCacheType->setAlignment(Qt::AlignCenter);
    lblCacheTitle = makeHeadLabel("lblCacheTitle", 12, true);
    lblCacheFacts = makeHeadLabel("lblCacheFacts", 10, false);
    lblFoundState = makeHeadLabel("lblFoundState", 10, false);
    lblHint = makeHeadLabel("lblHint", 10, false);
    lblHint->setWordWrap(true);
    lblHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btnDecodeHint = new QPushButton(tr("Decode"), detailsArea);
    name(btnDecodeHint, "btnDecodeHint");
    btnDecodeHint->setFont(pointFont(btnDecodeHint->font(), 10));
    btnDecodeHint->setStyleSheet(QStringLiteral("QPushButton { padding: 0px 4px; }"));
    btnDecodeHint->setToolTip(tr("Shows the hint in plain text, or ciphered again"));
    btnDecodeHint->setFocusPolicy(Qt::TabFocus);
    btnDecodeHint->setEnabled(false);

    // Border width 0, so the black colour is unused; the highlight stays hidden until a status
    // message or an export shows it.
    txtStatusHighlight = makeRect(w, QStringLiteral("#fbff73"), QStringLiteral("#000000"), 0);
    name(txtStatusHighlight, "txtStatusHighlight");
    setWinRect(txtStatusHighlight, 373, 405, 83, 20);
    txtStatusHighlight->setVisible(false);
    txtStatusHighlight->setEnabled(false);

    // Buttons of the top row share an 11-point font and narrow padding, and take focus only by
    // Tab, so a click leaves focus in the lists.
    auto makeButton = [&](const char *n, const QString &caption, const QString &tip, QRect r) {
        auto *b = new QPushButton(caption, w);
        name(b, n);
        b->setFont(pointFont(b->font(), 11));
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 0px 4px; }"));
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::TabFocus);
        setWinRect(b, r.x(), r.y(), r.width(), r.height());
        return b;
    };
    btnDownload = makeButton("btnDownload", tr("From GPS..."),
                             tr("Adds Current Waypoints in your GPS to your Library"), QRect(189, 44, 90, 16));
    connect(btnDownload, &QPushButton::clicked, this, &MainWindow::btnDownload_Action);

    AddButton1 = new UtilityButton(UtilityButton::AddType, w);
    name(AddButton1, "AddButton1");
    AddButton1->setToolTip(tr("Add A New CacheList"));
    // Positioned with move rather than through setWinRect.
    AddButton1->move(95, 403);

    CoordList = new CacheListBox(w);
    name(CoordList, "CoordList");
    setWinRect(CoordList, 156, 78, 636, 237);
    // The window filters the list's key presses and offers each one to the list pane first.
    CoordList->installEventFilter(this);
    // makeShownList needs the list's model and selection model, so it runs right after the list is
    // created.
    makeShownList();

    FloatingRect = makeRect(w, QStringLiteral("#66ccff"), QStringLiteral("#66ccff"), 2, 8);
    name(FloatingRect, "FloatingRect");
    setWinRect(FloatingRect, 43, 44, 100, 22);
    FloatingRect->setVisible(false);

    RemoveButton1 = new UtilityButton(UtilityButton::RemoveType, w);
    name(RemoveButton1, "RemoveButton1");
    RemoveButton1->setToolTip(tr("Deletes the Selected CacheList\r (but not the caches)"));
    RemoveButton1->move(119, 403);

    LibraryListBox = new LibraryPaneBox(w);
    name(LibraryListBox, "LibraryListBox");
    setWinRect(LibraryListBox, 0, 78, 158, 322);
    // The library pane prepares its box as soon as the box exists, before connectControls runs.
    m_libraryPane->LibraryListBox_Open();

    FloatingRect1 = makeRect(w, QStringLiteral("#66ccff"), QStringLiteral("#ffffff"), 2, 8);
    name(FloatingRect1, "FloatingRect1");
    setWinRect(FloatingRect1, 28, 86, 115, 44);
    FloatingRect1->setVisible(false);

    txtDrop = new QLabel(tr("Drop Here"), w);
    name(txtDrop, "txtDrop");
    QFont dropFont = pointFont(txtDrop->font(), 20);
    dropFont.setBold(true);
    txtDrop->setFont(dropFont);
    txtDrop->setAlignment(Qt::AlignCenter);
    txtDrop->setStyleSheet(QStringLiteral("color: #ffffff; background: transparent;"));
    setWinRect(txtDrop, 12, 99, 146, 44);
    txtDrop->setVisible(false);

    btnUpload = makeButton("btnUpload", tr("To GPS ..."), tr("Transfers a CacheList to your GPS"),
                           QRect(296, 44, 90, 16));
    connect(btnUpload, &QPushButton::clicked, this, &MainWindow::btnUpload_Action);

    ContextualMenu1 = new QMenu(this);
    name(ContextualMenu1, "ContextualMenu1");
    // The menu is created empty and the list pane fills it.
    m_listPane->ContextualMenu1_Open();

    popDistFrom = new QComboBox(w);
    name(popDistFrom, "popDistFrom");
    popDistFrom->addItem(tr("Home Coordinates"));
    popDistFrom->setCurrentIndex(0);
    popDistFrom->setFont(pointFont(popDistFrom->font(), 10));
    popDistFrom->setToolTip(tr("Partially Functional"));
    setWinRect(popDistFrom, 0, 0, 125, 16);
    popDistFrom->setVisible(false);

    txtStatusLine = new QLabel(tr("Temporary Text"), w);
    name(txtStatusLine, "txtStatusLine");
    txtStatusLine->setAlignment(Qt::AlignCenter);
    txtStatusLine->setWordWrap(false);
    txtStatusLine->setFont(pointFont(txtStatusLine->font(), 10));
    txtStatusLine->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    setWinRect(txtStatusLine, 356, 409, 123, 16);

    blueLine = makeRect(w, QStringLiteral("#000000"), QString(), 0);
    name(blueLine, "blueLine");
    setWinRect(blueLine, 0, 35, 10, 398);
    blueLine->setVisible(false);

    CacheContext = new QMenu(this);
    name(CacheContext, "CacheContext");

    // Fallback search field, which Open shows when searchBoxVersion is below 4.
    SafetxtSearchField = new QLineEdit(w);
    name(SafetxtSearchField, "SafetxtSearchField");
    SafetxtSearchField->setFont(pointFont(SafetxtSearchField->font(), 11));
    setWinRect(SafetxtSearchField, 460, 511, 167, 22);
    SafetxtSearchField->setVisible(false);

    lblSearch = new QLabel(tr("Search:"), w);
    name(lblSearch, "lblSearch");
    lblSearch->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setWinRect(lblSearch, 356, 512, 100, 20);
    lblSearch->setVisible(false);

    // Under the caption and the triangle, which stand in front of it; the caption lets drags through to it.
    detailsSplitter = new DetailsSplitter(w);
    name(detailsSplitter, "detailsSplitter");
    setWinRect(detailsSplitter, 155, 317, 637, 20);

    txtCacheDetailsArrow = new QLabel(tr("Cache Details"), w);
    name(txtCacheDetailsArrow, "txtCacheDetailsArrow");
    txtCacheDetailsArrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    txtCacheDetailsArrow->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setWinRect(txtCacheDetailsArrow, 189, 317, 352, 20);

    // A checkable arrow button that starts checked and never takes focus.
    popUpDetails = new QToolButton(w);
    name(popUpDetails, "popUpDetails");
    popUpDetails->setCheckable(true);
    popUpDetails->setChecked(true);
    popUpDetails->setArrowType(Qt::DownArrow);
    popUpDetails->setAutoRaise(true);
    popUpDetails->setFocusPolicy(Qt::NoFocus);
    setWinRect(popUpDetails, 171, 317, 18, 18);

    btnMaps = makeButton("btnMaps", tr("Show Maps ..."), tr("Opens the Plotvista viewer"),
                         QRect(401, 44, 90, 16));
    connect(btnMaps, &QPushButton::clicked, this, &MainWindow::btnMaps_Action);

    btnOffline = makeButton("btnOffline", tr("Offline Map"), tr("Opens the Plotvista viewer"),
                            QRect(508, 44, 80, 16));
    QFont italic = btnOffline->font();
    italic.setItalic(true);
    btnOffline->setFont(italic);
    // Kept hidden, and its click handler does nothing.
    btnOffline->setVisible(false);
    connect(btnOffline, &QPushButton::clicked, this, &MainWindow::btnOffline_Action);

    // The status texts stand in front of their highlight; clicks go through them
    // to the controls they overlap (the details triangle, the list buttons).
    for (QWidget *text : {static_cast<QWidget *>(txtStatusLine), static_cast<QWidget *>(txtStatusHighlight)})
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Raised in this order, the status text stands above its highlight, and FloatingRect1 and
    // txtDrop stand above the library box they overlap.
    txtStatusLine->raise();
    FloatingRect1->raise();
    txtDrop->raise();

    // The panes connect only now, once every control they reach exists.
    m_listPane->connectControls();
    m_libraryPane->connectControls();
    m_detailsPane->connectControls();
}

void MainWindow::makeShownList()
{
    // The list shown fills, sorts and reads again its rows; the window shows what it says.
    m_shownList = new ShownList(CoordList->listModel(), this);
    // Points into the ShownList, a child of this window; closeEvent and the destructor stop a
    // running refresh through it.
    bkgCoordRefresh = &m_shownList->refresh();
    m_shownList->setSelectionModel(CoordList->selectionModel());
    m_shownList->setDisplaySource(shownDisplay);
    // The sort is read from the preferences each time it is asked for; a negative prefSortDir
    // means descending.
    m_shownList->setSortSource([] {
        return ShownList::Sort{Preferences::settings().prefLastSort, Preferences::settings().prefSortDir < 0};
    });
    m_shownList->setLibrary(shownLibrary());
    // A click on a column's heading sorts the rows through the list.
    CoordList->setSorter([this](int column, bool descending) { m_shownList->sortBy(column, descending); });
    // Reloads the details only when one of the rewritten codes matches the shown cache, ignoring
    // case, and a row is selected.
    connect(m_shownList, &ShownList::rowsReread, this, [this](const QStringList &codes) {
        if (WindowAccessor::isClosed(this))
            return;
        ShowListCount();
        // The details of the cache shown follow what was written.
        if (codes.contains(detailsPane().shownCode(), Qt::CaseInsensitive) && CoordList->listIndex() >= 0)
            detailsPane().loadDetails(CoordList->listIndex());
    });
    connect(m_shownList, &ShownList::counted, this, &MainWindow::ShowListCount);
    // When filling ends, the controls are enabled again, the pane selects the list, and the count
    // and sort marker appear; a negative row still loads the details of row 0 before that row
    // index is passed to the list.
    connect(m_shownList, &ShownList::filled, this, [this](int row) {
        if (WindowAccessor::isClosed(this))
            return;
        ToggleUI(true);
        selectShownListInPane();
        ShowListCount();
        const int column = Preferences::settings().prefLastSort;
        // A saved column of 0 or one past the list's columns leaves the sort marker off.
        if (column > 0 && column < CoordList->columnCount())
            CoordList->showSortedBy(column, Preferences::settings().prefSortDir);
        // The details first: the selection that follows finds them showing its cache.
        loadDetails(std::max(row, 0));
        CoordList->setListIndex(row);
    });
}

// ---------------------------------------------------------------- lifecycle

void MainWindow::Open()
{
    // The cache list takes files of any kind dropped on it.
    CoordList->setAcceptDrops(true);
    // Drag events arrive at the view's viewport, so it has to accept drops as well.
    CoordList->viewport()->setAcceptDrops(true);
    frmSelectPlaylist::instance()->hide();

    // Search field.
    if (searchBoxVersion() < 4) {
        SafetxtSearchField->setVisible(true);
    } else if (txtSearchField->Create(this)) {
        auto menu = std::make_unique<MacOSXMenu>();
        menu->Append(tr("All Displayed Fields"));
        // setChecked is given Count(), the number of items after the append.
        menu->setChecked(menu->Count(), true);
        txtSearchField->setMenu(menu.get());
        txtSearchField->setVisible(true);
        txtSearchField->setPlaceholder(tr("All"));
        txtSearchField->setHasSearchIcon(true);
        txtSearchField->setWidth(175);
        txtSearchField->setHeight(22);
        // The field is placed 320 pixels left of the content's right edge, at the top.
        txtSearchField->setLeft(contentWidth() - 320);
        txtSearchField->setTop(0);
        if (QLineEdit *field = txtSearchField->Handle())
            field->setObjectName(QStringLiteral("txtSearchFieldBox"));
    }

    // Controls are laid out before the library rows are read.
    m_layout->PlaceControls();
    refreshLibraryListBox();
    // The map window is made when it is first needed (its web view is costly
    // to start); for a user of the map its web engine starts once the program is idle.
    if (QAction *map = ViewPlotvistas())
        map->setChecked(false);
    MapView::startAheadWhenIdle(this);
    // From here on, resizes and window state changes lay the controls out again.
    m_opened = true;
}

QAction *MainWindow::menuAction(const QString &itemName) const
{
    // Menu actions are found by object name among the menu bar's children; the result is null when
    // there is no menu bar or no such action.
    const QWidget *bar = menuWidget();
    if (!bar)
        return nullptr;
    return bar->findChild<QAction *>(itemName);
}

QAction *MainWindow::MenuItem(const QString &itemName) const
{
    return menuAction(itemName);
}

QAction *MainWindow::ViewPlotvistas() const
{
    return menuAction(QStringLiteral("ViewPlotvistas"));
}

QAction *MainWindow::mnuDebug() const
{
    return menuAction(QStringLiteral("mnuDebug"));
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = m_content->mapFrom(this, event->position().toPoint());
    // A click within 50 pixels of the content's top-left corner reveals the debug item if it
    // exists; the press is still handed on.
    if (p.x() < 50 && p.y() < 50) {
        if (QAction *debug = mnuDebug())
            debug->setVisible(true);
    }
    QMainWindow::mousePressEvent(event);
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // Each move is recorded in the layout helper.
    m_layout->recordLocation();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // A maximise or restore lays the controls out again, but only once Open has run.
    if (event->type() == QEvent::WindowStateChange && m_opened)
        m_layout->PlaceControls();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The user's close asks first what a quit asks (a running import, changes
    // another program keeps from being saved); staying keeps the window.
    if (Pellow1 *app = App(); app && !app->confirmQuit()) {
        event->ignore();
        return;
    }
    // CancelClose: save the preferences; the window closes.
    Preferences::SavePreferences();
    // Close: a refresh still running stops here, the search field goes, the program ends.
    if (bkgCoordRefresh)
        bkgCoordRefresh->stop();
    txtSearchField->Destroy();
    event->accept();
    QMainWindow::closeEvent(event);
    // Exiting the event loop with code 0 ends the program, even while other windows are open.
    QCoreApplication::exit(0);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize && m_opened) {
        // Resizing: keep the widths the user gave the columns, then lay out again.
        if (CoordList->columnCount() > 0)
            CoordList->keepWidths(CoordList->columnWidths());
        m_layout->PlaceControls();
    } else if (watched == CoordList && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A key the list pane reports as handled returns true, so CoordList never sees it.
        if (m_listPane->CoordList_KeyDown(KeyText::of(key)))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- refresh and status line

void MainWindow::refreshCoordList(const QString &listName)
{
    // The request carries the current search text, so the list is filled already filtered.
    m_shownList->request(listName, getSearch());
}

bool MainWindow::listFilling(QString &list, QString &search) const
{
    return m_shownList && m_shownList->filling(list, search);
}

bool MainWindow::isRefreshing() const
{
    return m_shownList && m_shownList->isRefreshing();
}

void MainWindow::finishRefresh()
{
    if (m_shownList)
        m_shownList->finishRefresh();
}

void MainWindow::showImportWord(const QString &word)
{
    const QString kept = word;   // the word may be m_importWord itself, which the update clears
    StatusWindowUpdate(kept, 1);
    m_importWord = kept;
}

void MainWindow::forgetImportWord()
{
    if (!m_importWord.isEmpty())
        StatusWindowUpdate(QString(), 0);
}

void MainWindow::StatusWindowUpdate(const QString &message, int level)
{
    // Every update forgets the import word, so forgetImportWord resets the line only while that
    // word is still shown; level 0 restores LibraryLine and hides the highlight, and any other
    // level shows the message with the highlight.
    m_importWord.clear();
    if (level == 0) {
        txtStatusLine->setText(LibraryLine);
        txtStatusHighlight->setVisible(false);
    } else {
        txtStatusLine->setText(message);
        txtStatusHighlight->setVisible(true);
    }
}

void MainWindow::ToggleUI(bool enabled)
{
    AddButton1->setEnabled(enabled);
    RemoveButton1->setEnabled(enabled);
    LibraryListBox->setEnabled(enabled);
    btnDownload->setEnabled(enabled);
    btnUpload->setEnabled(enabled);
    // Menu items are looked up by object name; any that are missing are skipped.
    for (const char *item : {"FileExport", "FileOpenOpenGPX", "FileOpenOpenLOC", "ViewViewOptions"}) {
        if (QAction *a = menuAction(QString::fromLatin1(item)))
            a->setEnabled(enabled);
    }
    txtSearchField->setEnabled(enabled);
    SafetxtSearchField->setEnabled(enabled);
    update();
}

bool MainWindow::_EditSelectAll_Action()
{
    // Select All reaches the cache list only while it has focus; otherwise the result is false.
    if (QApplication::focusWidget() != CoordList)
        return false;
    CoordList->selectAll();
    return true;
}

// ---------------------------------------------------------------- buttons of the top row and GPS commands

void MainWindow::btnDownload_Action()
{
    // Returns when the receive dialog has closed.
    ModalShow::exec(GPSrImport::instance());
}

void MainWindow::btnUpload_Action()
{
    _GPSSendCachelist_Action();
}

void MainWindow::btnMaps_Action()
{
    // Behind the map terms; following the selection is turned on before the window shows.
    MapView::showMaps();
}

void MainWindow::btnOffline_Action() {}

bool MainWindow::_GPSSendCachelist_Action()
{
    // Shown without blocking and brought to the front, unlike btnDownload, which waits until its
    // dialog closes.
    ExportDialog *send = ExportDialog::instance();
    send->show();
    send->raise();
    send->activateWindow();
    return true;
}

bool MainWindow::_GPSGetFromGPS_Action()
{
    GPSrImport *receive = GPSrImport::instance();
    receive->show();
    receive->raise();
    receive->activateWindow();
    return true;
}

// ---------------------------------------------------------------- context menus

void MainWindow::fillMenu(QMenu *menu, const QString &captions, const QString &name)
{
    menu->clear();
    // Captions are split on commas before #name# is replaced, so a comma inside the name does not
    // split it. For example, "Open #name#, -, Delete" with name Trip gives Open Trip, a separator,
    // then Delete.
    for (QString piece : captions.split(QLatin1Char(','))) {
        piece = piece.trimmed();
        piece.replace(QStringLiteral("#name#"), name);
        if (piece == QLatin1String("-")) {
            menu->addSeparator();
        } else {
            // Shown in the windows' language; the item's name keeps the English caption.
            QAction *a = menu->addAction(QCoreApplication::translate("MainWindow", piece.toUtf8().constData()));
            // The object name is the substituted English caption, so menuAction-style lookups
            // still work whatever the translation.
            a->setObjectName(piece);
        }
    }
}

void MainWindow::contextMenuEvent(QContextMenuEvent *event)
{
    // Converts the click to content coordinates; the library pane builds the menu without a base
    // menu.
    const QPoint p = m_content->mapFrom(this, event->pos());
    m_libraryPane->Event_ConstructContextualMenu(nullptr, p.x(), p.y());
    event->accept();
}

// ---------------------------------------------------------------- the panes' work, as the other windows ask for it

QRect MainWindow::winRect(const QWidget *control) const { return m_layout->winRect(control); }
void MainWindow::setWinRect(QWidget *control, int left, int top, int width, int height)
{
    // Form coordinates are stored and applied by the layout helper.
    m_layout->setWinRect(control, left, top, width, height);
}
int MainWindow::contentWidth() const { return m_layout->contentWidth(); }
int MainWindow::contentHeight() const { return m_layout->contentHeight(); }
void MainWindow::setContentSize(int w, int h) { m_layout->setContentSize(w, h); }
void MainWindow::placeFromLocation(const QString &winLoc) { m_layout->placeFromLocation(winLoc); }
void MainWindow::placeAtStart(const QString &savedGeometry, const QString &winLoc)
{
    m_layout->placeAtStart(savedGeometry, winLoc);
}
void MainWindow::keepOnScreen() { m_layout->keepOnScreen(); }

void MainWindow::loadDetails() { m_detailsPane->loadDetails(); }
void MainWindow::loadDetails(int row) { m_detailsPane->loadDetails(row); }
void MainWindow::waypointsChanged(const QString &code) { m_detailsPane->waypointsChanged(code); }

QString MainWindow::FindNextWaypoint(const QString &code) { return m_listPane->FindNextWaypoint(code); }
QString MainWindow::FindPrevWaypoint(const QString &code) { return m_listPane->FindPrevWaypoint(code); }
QString MainWindow::FindSelectWaypoint() { return m_listPane->FindSelectWaypoint(); }
bool MainWindow::selectCache(const QString &code) { return m_listPane->selectCache(code); }
QString MainWindow::distanceText(const QString &latitude, const QString &longitude, bool masked)
{
    return CacheListPane::distanceText(latitude, longitude, masked);
}
void MainWindow::UpdateRow(const QString &code, CacheListBox *list) { m_listPane->UpdateRow(code, list); }

QStringList MainWindow::paneLists() const
{
    QStringList names;
    // Column 1 of every row, in pane order; the list is empty while the box does not exist.
    for (int i = 0; LibraryListBox && i < LibraryListBox->rowCount(); ++i)
        names << LibraryListBox->cell(i, 1);
    return names;
}

void MainWindow::selectRow(int row) { CoordList->setListIndex(row); }

bool MainWindow::selectList(const QString &list)
{
    for (int r = 0; LibraryListBox && r < LibraryListBox->rowCount(); ++r)
        if (LibraryListBox->cell(r, 1).compare(list, Qt::CaseInsensitive) == 0) {
            LibraryListBox->setListIndex(r);
            return true;
        }
    return false;
}

void MainWindow::focusList() { CoordList->setFocus(); }

int MainWindow::paneIndex() const { return LibraryListBox ? LibraryListBox->listIndex() : -1; }

int MainWindow::paneSelectedRow() const
{
    // Scans the rows for the first selected one; under the box's single selection this matches
    // paneIndex.
    for (int i = 0; LibraryListBox && i < LibraryListBox->rowCount(); ++i)
        if (LibraryListBox->selected(i))
            return i;
    return -1;
}
void MainWindow::DeleteCoordFromList() { m_listPane->DeleteCoordFromList(); }
void MainWindow::ShowListCount() { m_listPane->ShowListCount(); }
void MainWindow::refreshDistances() { m_listPane->refreshDistances(); }
QString MainWindow::getSearch() const { return m_listPane->getSearch(); }

// The list the shown list last asked for, or empty before the shown list exists.
QString MainWindow::LastRefresh() const { return m_shownList ? m_shownList->list() : QString(); }
void MainWindow::setSearch(const QString &text) { m_listPane->setSearch(text); }
bool MainWindow::CoordList_SortsByNumber(int column) const { return m_listPane->CoordList_SortsByNumber(column); }
void MainWindow::ContextualMenu1_Action(const QString &item) { m_listPane->ContextualMenu1_Action(item); }

void MainWindow::refreshLibraryListBox() { m_libraryPane->refreshLibraryListBox(); }
void MainWindow::GetOldPlaylistName() { m_libraryPane->GetOldPlaylistName(); }
QStringList MainWindow::pickerNames() const { return m_libraryPane->pickerNames(); }
void MainWindow::selectShownListInPane() { m_libraryPane->selectShownListInPane(); }
void MainWindow::BuildCacheContext() { m_libraryPane->BuildCacheContext(); }
bool MainWindow::Event_ConstructContextualMenu(QMenu *base, int x, int y)
{
    return m_libraryPane->Event_ConstructContextualMenu(base, x, y);
}
void MainWindow::LibraryListBox_DropObject(const QMimeData *drop, int action)
{
    m_libraryPane->LibraryListBox_DropObject(drop, action);
}
void MainWindow::CacheContext_Action(const QString &item) { m_libraryPane->CacheContext_Action(item); }

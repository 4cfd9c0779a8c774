#include "gui/mainwindow/MainWindow.h"

#include "core/database/Columns.h"
#include "core/database/ListColumns.h"
#include "core/platform/MakerSite.h"
#include "gui/app/ModalShow.h"
#include "gui/app/Pellow1.h"
#include "gui/controls/MacOSXMenu.h"
#include "gui/controls/MacOSXSearchField.h"
#include "gui/controls/Pictures.h"
#include "gui/controls/UtilityButton.h"
#include "core/database/CacheQueries.h"
#include "core/database/tvDatabase.h"
#include "gui/app/CachePages.h"
#include "gui/export/ExportDialog.h"
#include "gui/export/GPSrImport.h"
#include "core/library/LibraryManager.h"
#include "gui/library/frmSelectPlaylist.h"
#include "core/database/DatabaseFiles.h"
#include "core/library/LibraryCopy.h"
#include "gui/app/LibraryOpening.h"
#include "gui/database/frmCopyToLibrary.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/CacheListModel.h"
#include "gui/mainwindow/DetailsBrowser.h"
#include "gui/mainwindow/DetailsPane.h"
#include "gui/mainwindow/DetailsWaypointMenu.h"
#include "gui/mainwindow/KeyText.h"
#include "gui/mainwindow/LibraryPane.h"
#include "gui/mainwindow/LibraryPaneBox.h"
#include "gui/mainwindow/MainWindowLayout.h"
#include "gui/mainwindow/ThreadRefreshCoordList.h"
#include "gui/maps/MapView.h"
#include "gui/platform/Dialogs.h"
#include "core/platform/NumberText.h"
#include "gui/platform/WindowAccessor.h"
#include "settings/Preferences.h"
#include "core/Library.h"
#include "core/smartlists/SmartListManager.h"
#include "core/tools/GPSConvert.h"
#include "gui/tools/LogViewer.h"
#include "gui/tools/frmEditCoord.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QString kAll = QStringLiteral("All");

bool isAll(const QString &name)
{
    return name.compare(kAll, Qt::CaseInsensitive) == 0;
}

// The form's font sizes are points of a 72-dpi screen, so about that many pixels.
QFont pointFont(const QFont &base, int points)
{
    QFont f = base;
    f.setPixelSize(points + 1);
    return f;
}

// A plain filled rectangle with an optional border (the old framework's rectangle control).
QFrame *makeRect(QWidget *parent, const QString &fill, const QString &border, int borderWidth, int radius = 0)
{
    auto *r = new QFrame(parent);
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

int MainWindow::searchBoxVersion() { return Preferences::systemVersion(); }

// ---------------------------------------------------------------- construction

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    // The panes are made before the controls they serve, so they go first when the window goes.
    m_layout = new MainWindowLayout(*this);
    m_libraryPane = new LibraryPane(*this);
    m_detailsPane = new DetailsPane(*this);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("MainWindowContent"));
    m_content->setMinimumSize(690, 240);
    m_content->setMaximumSize(32000, 32000);
    m_content->setAutoFillBackground(true);
    setCentralWidget(m_content);
    setWindowTitle(QStringLiteral("Trovella"));

    createControls();
    setContentSize(MainWindowLayout::kFormWidth, MainWindowLayout::kFormHeight);
    m_content->installEventFilter(this);
    observeCore();
    Open();
}

void MainWindow::observeCore()
{
    // The window follows the library it shows.
    connect(CurrentLibrary::instance(), &CurrentLibrary::changed, this, &MainWindow::observeLibrary);
    observeLibrary(Library::current());
}

void MainWindow::observeLibrary(Library *library)
{
    if (!library)
        return;
    // The window shows what the library says changed, while it is the live window.
    const auto live = [this] { return !WindowAccessor::isClosed(this); };
    connect(library, &Library::listsChanged, this, [this, live] {
        if (live())
            refreshLibraryListBox();
    });
    connect(library, &Library::cachesChanged, this, [this, live](const QString &list) {
        if (!live())
            return;
        QString shown = list.isEmpty() ? LastRefresh : list;
        // The list shown is gone (an undo took it back): the library is shown.
        if (!isAll(shown) && !LibraryManager::listExists(shown))
            shown = kAll;
        // The list shown changed under the user: the cache selected stays selected.
        bkgCoordRefresh->request(shown, false, list.isEmpty());
    });
    connect(library, &Library::aboutToWrite, this, [this, live] {
        if (!live())
            return;
        if (isRefreshing())
            finishRefresh();
        // The rows shown are looked up by their place in the library until
        // every column is read, which a compaction may change: read first.
        CoordList->listModel()->waitForStore();
    });
    connect(library, &Library::busy, this, [this, live](Library::Work work, const QString &what) {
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
    // A refresh that is still running must not touch the controls any more.
    if (bkgCoordRefresh)
        bkgCoordRefresh->stop();
    // The lists are destroyed after this window's own members: an edit or a
    // selection they end on the way must not call back into this window.
    for (QObject *list : {static_cast<QObject *>(LibraryListBox), static_cast<QObject *>(CoordList)})
        if (list)
            list->blockSignals(true);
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
    connect(txtSearchField, &MacOSXSearchField::Search, this, &MainWindow::txtSearchField_Search);
    connect(txtSearchField, &MacOSXSearchField::SearchCleared, this, &MainWindow::txtSearchField_SearchCleared);

    detailsArea = makeRect(w, QStringLiteral("#8596b6"), QStringLiteral("#8596b6"), 1);
    name(detailsArea, "detailsArea");
    setWinRect(detailsArea, 155, 347, 637, 53);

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

    lblDesc = new QLabel(QStringLiteral("Description:"), detailsArea);
    name(lblDesc, "lblDesc");
    lblDesc->setAlignment(Qt::AlignCenter);
    lblDesc->setStyleSheet(QStringLiteral("color: black; background: transparent; border: none;"));
    setWinRect(lblDesc, 165, 347, 100, 20);

    lblLogs = new QLabel(QStringLiteral("Logs:"), detailsArea);
    name(lblLogs, "lblLogs");
    lblLogs->setAlignment(Qt::AlignCenter);
    lblLogs->setStyleSheet(QStringLiteral("color: black; background: transparent; border: none;"));
    setWinRect(lblLogs, 277, 347, 100, 20);

    txtStatusHighlight = makeRect(w, QStringLiteral("#fbff73"), QStringLiteral("#000000"), 0);
    name(txtStatusHighlight, "txtStatusHighlight");
    setWinRect(txtStatusHighlight, 373, 405, 83, 20);
    txtStatusHighlight->setVisible(false);
    txtStatusHighlight->setEnabled(false);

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
    btnDownload = makeButton("btnDownload", QStringLiteral("From GPS..."),
                             QStringLiteral("Adds Current Waypoints in your GPS to your Library"), QRect(189, 44, 90, 16));
    connect(btnDownload, &QPushButton::clicked, this, &MainWindow::btnDownload_Action);

    AddButton1 = new UtilityButton(UtilityButton::AddType, w);
    name(AddButton1, "AddButton1");
    AddButton1->setToolTip(QStringLiteral("Add A New CacheList"));
    AddButton1->move(95, 403);

    CoordList = new CacheListBox(w);
    name(CoordList, "CoordList");
    setWinRect(CoordList, 156, 78, 636, 237);
    CoordList->setNumericColumn([this](int column) { return CoordList_SortsByNumber(column); });
    CoordList->installEventFilter(this);
    connect(CoordList, &CacheListBox::cellClicked, this,
            [this](int row, int column, bool contextual, const QPoint &) { CoordList_CellClick(row, column, contextual); });
    connect(CoordList, &CacheListBox::rowDoubleClicked, this, [this](int, int) { CoordList_DoubleClick(); });
    connect(CoordList, &CacheListBox::headerPressed, this, [this](int column) { CoordList_HeaderPressed(column); });
    // Home, End and the page keys move the selection as in any list; the details follow.
    connect(CoordList, &CacheListBox::currentMovedByKey, this, [this](int key) {
        if (key != Qt::Key_Up && key != Qt::Key_Down)
            loadDetails(CoordList->currentIndex().row());
    });
    // The selection moved by any road: what shows the selected cache follows it.
    connect(CoordList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { CoordList_SelectionChange(); });
    connect(CoordList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { CoordList_SelectionChange(); });
    connect(CoordList, &CacheListBox::dragRows, this,
            [this](QMimeData *drag, int row, bool *go) { *go = CoordList_DragRow(drag, row); });
    connect(CoordList, &CacheListBox::dragEnded, this, [this] {
        m_dragging = false;
        if (m_paneDropPending) {
            // Dropped on the pane: the picker comes now that the drag is over.
            QTimer::singleShot(0, this, [this] { LibraryListBox_DropObject(nullptr, Qt::CopyAction); });
        } else {
            // A drag that ended anywhere but on the pane carries nothing further.
            WorkAround.clear();
            m_dragCodes.clear();
        }
    });
    connect(CoordList, &CacheListBox::mouseMovedOver, this, [this](int x, int y) { CoordList_MouseMove(x, y); });
    connect(CoordList, &CacheListBox::dropObject, this,
            [this](const QMimeData *drop, int action) { CoordList_DropObject(drop, action); });
    // A column the user drags wider or narrower keeps that width through later layout passes.
    connect(CoordList, &CacheListBox::columnResizedByUser, this, [this](int) {
        if (!m_layout->isPlacing())
            CoordList->keepWidths(CoordList->columnWidths());
    });

    FloatingRect = makeRect(w, QStringLiteral("#66ccff"), QStringLiteral("#66ccff"), 2, 8);
    name(FloatingRect, "FloatingRect");
    setWinRect(FloatingRect, 43, 44, 100, 22);
    FloatingRect->setVisible(false);

    RemoveButton1 = new UtilityButton(UtilityButton::RemoveType, w);
    name(RemoveButton1, "RemoveButton1");
    RemoveButton1->setToolTip(QStringLiteral("Deletes the Selected CacheList\r (but not the caches)"));
    RemoveButton1->move(119, 403);

    LibraryListBox = new LibraryPaneBox(w);
    name(LibraryListBox, "LibraryListBox");
    setWinRect(LibraryListBox, 0, 78, 158, 322);
    m_libraryPane->LibraryListBox_Open();

    FloatingRect1 = makeRect(w, QStringLiteral("#66ccff"), QStringLiteral("#ffffff"), 2, 8);
    name(FloatingRect1, "FloatingRect1");
    setWinRect(FloatingRect1, 28, 86, 115, 44);
    FloatingRect1->setVisible(false);

    txtDrop = new QLabel(QStringLiteral("Drop Here"), w);
    name(txtDrop, "txtDrop");
    QFont dropFont = pointFont(txtDrop->font(), 20);
    dropFont.setBold(true);
    txtDrop->setFont(dropFont);
    txtDrop->setAlignment(Qt::AlignCenter);
    txtDrop->setStyleSheet(QStringLiteral("color: #ffffff; background: transparent;"));
    setWinRect(txtDrop, 12, 99, 146, 44);
    txtDrop->setVisible(false);

    btnUpload = makeButton("btnUpload", QStringLiteral("To GPS ..."), QStringLiteral("Transfers a CacheList to your GPS"),
                           QRect(296, 44, 90, 16));
    connect(btnUpload, &QPushButton::clicked, this, &MainWindow::btnUpload_Action);

    ContextualMenu1 = new QMenu(this);
    name(ContextualMenu1, "ContextualMenu1");
    connect(ContextualMenu1, &QMenu::triggered, this, [this](QAction *a) { ContextualMenu1_Action(a->text()); });
    ContextualMenu1_Open();

    popDistFrom = new QComboBox(w);
    name(popDistFrom, "popDistFrom");
    popDistFrom->addItem(QStringLiteral("Home Coordinates"));
    popDistFrom->setCurrentIndex(0);
    popDistFrom->setFont(pointFont(popDistFrom->font(), 10));
    popDistFrom->setToolTip(QStringLiteral("Partially Functional"));
    setWinRect(popDistFrom, 0, 0, 125, 16);
    popDistFrom->setVisible(false);

    txtStatusLine = new QLabel(QStringLiteral("Temporary Text"), w);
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

    SafetxtSearchField = new QLineEdit(w);
    name(SafetxtSearchField, "SafetxtSearchField");
    SafetxtSearchField->setFont(pointFont(SafetxtSearchField->font(), 11));
    setWinRect(SafetxtSearchField, 460, 511, 167, 22);
    SafetxtSearchField->setVisible(false);
    connect(SafetxtSearchField, &QLineEdit::textEdited, this, &MainWindow::SafetxtSearchField_TextChange);

    lblSearch = new QLabel(QStringLiteral("Search:"), w);
    name(lblSearch, "lblSearch");
    lblSearch->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setWinRect(lblSearch, 356, 512, 100, 20);
    lblSearch->setVisible(false);

    txtCacheDetailsArrow = new QLabel(QStringLiteral("Cache Details"), w);
    name(txtCacheDetailsArrow, "txtCacheDetailsArrow");
    txtCacheDetailsArrow->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setWinRect(txtCacheDetailsArrow, 189, 317, 352, 20);

    popUpDetails = new QToolButton(w);
    name(popUpDetails, "popUpDetails");
    popUpDetails->setCheckable(true);
    popUpDetails->setChecked(true);
    popUpDetails->setArrowType(Qt::DownArrow);
    popUpDetails->setAutoRaise(true);
    popUpDetails->setFocusPolicy(Qt::NoFocus);
    setWinRect(popUpDetails, 171, 317, 18, 18);

    btnMaps = makeButton("btnMaps", QStringLiteral("Show Maps ..."), QStringLiteral("Opens the Plotvista viewer"),
                         QRect(401, 44, 90, 16));
    connect(btnMaps, &QPushButton::clicked, this, &MainWindow::btnMaps_Action);

    btnOffline = makeButton("btnOffline", QStringLiteral("Offline Map"), QStringLiteral("Opens the Plotvista viewer"),
                            QRect(508, 44, 80, 16));
    QFont italic = btnOffline->font();
    italic.setItalic(true);
    btnOffline->setFont(italic);
    btnOffline->setVisible(false);
    connect(btnOffline, &QPushButton::clicked, this, &MainWindow::btnOffline_Action);

    // The status texts stand in front of their highlight; clicks go through them
    // to the controls they overlap (the details triangle, the list buttons).
    for (QWidget *text : {static_cast<QWidget *>(txtStatusLine), static_cast<QWidget *>(txtStatusHighlight)})
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
    txtStatusLine->raise();
    FloatingRect1->raise();
    txtDrop->raise();

    m_libraryPane->connectControls();
    m_detailsPane->connectControls();
}

// ---------------------------------------------------------------- lifecycle

void MainWindow::Open()
{
    bkgCoordRefresh = new ThreadRefreshCoordList(this);
    // The cache list takes files of any kind dropped on it.
    CoordList->setAcceptDrops(true);
    CoordList->viewport()->setAcceptDrops(true);
    frmSelectPlaylist::instance()->hide();

    // Search field.
    if (searchBoxVersion() < 4) {
        SafetxtSearchField->setVisible(true);
    } else if (txtSearchField->Create(this)) {
        auto menu = std::make_unique<MacOSXMenu>();
        menu->Append(QStringLiteral("All Displayed Fields"));
        menu->setChecked(menu->Count(), true);
        txtSearchField->setMenu(menu.get());
        txtSearchField->setVisible(true);
        txtSearchField->setPlaceholder(QStringLiteral("All"));
        txtSearchField->setHasSearchIcon(true);
        txtSearchField->setWidth(175);
        txtSearchField->setHeight(22);
        txtSearchField->setLeft(contentWidth() - 320);
        txtSearchField->setTop(0);
        if (QLineEdit *field = txtSearchField->Handle())
            field->setObjectName(QStringLiteral("txtSearchFieldBox"));
    }

    m_layout->PlaceControls();
    refreshLibraryListBox();
    // The map window is made when it is first needed (its web view is costly to start).
    if (QAction *map = ViewPlotvistas())
        map->setChecked(false);
    m_opened = true;
}

QAction *MainWindow::menuAction(const QString &itemName) const
{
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
    if (p.x() < 50 && p.y() < 50) {
        if (QAction *debug = mnuDebug())
            debug->setVisible(true);
    }
    QMainWindow::mousePressEvent(event);
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    m_layout->recordLocation();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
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
        if (CoordList_KeyDown(KeyText::of(key)))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- refresh and status line

void MainWindow::refreshCoordList(const QString &listName)
{
    bkgCoordRefresh->request(listName);
}

bool MainWindow::isRefreshing() const
{
    return bkgCoordRefresh && (bkgCoordRefresh->isRunning() || bkgCoordRefresh->hasPending());
}

void MainWindow::finishRefresh()
{
    if (bkgCoordRefresh)
        bkgCoordRefresh->finishAll();
}

void MainWindow::ShowListCount()
{
    const int n = CoordList->rowCount();
    const QString mark = getSearch().isEmpty() ? QStringLiteral(" ") : QStringLiteral(" (filtered) ");
    QString head;
    if (isAll(LastRefresh))
        head = QStringLiteral("Library: \"") + Preferences::prefCurrentDatabase + QStringLiteral("\"");
    else
        head = LastRefresh;
    LibraryLine = head + mark + QStringLiteral("Contains ") + QString::number(n)
                  + (n == 1 ? QStringLiteral(" cache") : QStringLiteral(" caches"));
    if (!m_importWord.isEmpty())
        showImportWord(m_importWord);
    else
        StatusWindowUpdate(QString(), 0);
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
    for (const char *item : {"FileExport", "FileOpenOpenGPX", "FileOpenOpenLOC", "ViewViewOptions"}) {
        if (QAction *a = menuAction(QString::fromLatin1(item)))
            a->setEnabled(enabled);
    }
    txtSearchField->setEnabled(enabled);
    SafetxtSearchField->setEnabled(enabled);
    update();
}

// ---------------------------------------------------------------- cache list

bool MainWindow::CoordList_KeyDown(const QString &key)
{
    const int c = KeyText::code(key);
    const int current = CoordList->listIndex();
    switch (c) {
    case 8:
    case 127:
        DeleteCoordFromList();
        return true;
    case 30:
        if (current > 0)
            loadDetails(current - 1);
        return false;
    case 31:
        if (current + 1 < CoordList->rowCount())
            loadDetails(current + 1);
        return false;
    case 1:    // Home (and Ctrl+A, whose text is the same character)
    case 4:    // End
    case 11:   // Page Up
    case 12:   // Page Down
        // The list moves (and with Shift extends) its selection as every list does.
        return false;
    case 3:    // Enter
    case 13:   // Return: the selected cache opens as with a double click
        if (current >= 0)
            CoordList_DoubleClick();
        return true;
    default:
        return true;
    }
}

bool MainWindow::_EditSelectAll_Action()
{
    if (QApplication::focusWidget() != CoordList)
        return false;
    CoordList->selectAll();
    return true;
}

bool MainWindow::CoordList_CellClick(int row, int, bool contextual)
{
    if (contextual && CoordList->listIndex() > -1) {
        // A right click on a row outside the selection selects it and shows its
        // details first, so the menu acts on the cache the user sees.
        if (row >= 0 && row < CoordList->rowCount() && !CoordList->selected(row)) {
            CoordList->setListIndex(row);
            loadDetails(row);
        }
        // The cache-row menu, filled once when the window was made.
        ContextualMenu1->popup(QCursor::pos());
        return false;
    }
    loadDetails(row);
    StatusWindowUpdate(QString(), 0);
    return false;
}

void MainWindow::CoordList_DoubleClick()
{
    // A new editor loads the cache of the current row; an open one keeps its cache.
    frmEditCoord *editor = WindowAccessor::instance<frmEditCoord>();
    editor->Mode = QStringLiteral("Edit");
    editor->show();
    editor->raise();
    editor->activateWindow();
}

bool MainWindow::CoordList_SortsByNumber(int column) const
{
    const QString h = CoordList->heading(column);
    auto is = [&](const char *name) { return h.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("Distance") || is("Elevation"))
        return true;
    if (is("Latitude") || is("Longitude"))
        return Preferences::prefCoordFormat <= 0;
    return false;
}

bool MainWindow::CoordList_HeaderPressed(int column)
{
    Preferences::prefLastSort = column;
    Preferences::prefSortDir = CoordList->columnSortDirection(column);
    return false;
}

QString MainWindow::FindNextWaypoint(const QString &code)
{
    const int n = CoordList->rowCount();
    for (int i = 0; i < n; ++i) {
        if (CoordList->cell(i, 0).compare(code, Qt::CaseInsensitive) == 0 && i < n - 1)
            return CoordList->cell(i + 1, 0);
    }
    return QString();
}

QString MainWindow::FindPrevWaypoint(const QString &code)
{
    const int n = CoordList->rowCount();
    for (int i = 0; i < n; ++i) {
        if (CoordList->cell(i, 0).compare(code, Qt::CaseInsensitive) == 0 && i > 0)
            return CoordList->cell(i - 1, 0);
    }
    return QString();
}

QString MainWindow::FindSelectWaypoint()
{
    const int row = CoordList->listIndex();
    return row < 0 ? QString() : CoordList->cell(row, 0);
}

bool MainWindow::selectCache(const QString &code)
{
    for (int i = 0; i < CoordList->rowCount(); ++i) {
        if (CoordList->cell(i, 0).compare(code, Qt::CaseInsensitive) == 0) {
            if (CoordList->listIndex() != i || CoordList->selectedCount() != 1)
                CoordList->setListIndex(i);
            return true;
        }
    }
    return false;
}

void MainWindow::CoordList_SelectionChange()
{
    const int row = CoordList->listIndex();
    if (row < 0 || row >= CoordList->rowCount())
        return;
    const QString code = CoordList->cell(row, 0);
    if (code.compare(m_detailsPane->shownCode(), Qt::CaseInsensitive) != 0)
        loadDetails(row);
    // An open editor shows the cache too (saving what it showed, as its Next does); a
    // closed one stays closed.
    if (frmEditCoord *editor = WindowAccessor::existing<frmEditCoord>(); editor && editor->isVisible())
        editor->showCache(code);
}

QString MainWindow::distanceText(const QString &latitude, const QString &longitude, bool masked)
{
    double d = GPSConvert::DistanceBetween(NumberText::val(latitude), NumberText::val(longitude),
                                           Preferences::prefHomeLat, Preferences::prefHomeLong)
               * Preferences::prefDisplayUnits;
    if (!std::isfinite(d))
        d = 0;
    return masked ? NumberText::format(d, QStringLiteral("#.###")) : NumberText::str(d);
}

void MainWindow::UpdateRow(const QString &code, CacheListBox *list)
{
    if (!list)
        list = CoordList;
    int row = -1;
    for (int i = 0; i < CoordList->rowCount(); ++i) {
        if (CoordList->cell(i, 0).compare(code, Qt::CaseInsensitive) == 0) {
            row = i;
            break;
        }
    }
    if (row < 0) {
        Dialogs::msgBox(QStringLiteral("Tried to update Cache, but couldn't find it in the table!"), this);
        return;
    }
    const std::optional<std::vector<Cache>> caches = CacheQueries::cacheRows(code);
    if (!caches)
        return;
    for (const Cache &cache : *caches) {
        int distanceColumn = -1;
        for (int c = 0; c < Columns::ListCount; ++c) {
            if (list->heading(c).compare(Columns::heading(Columns::Id::Distance), Qt::CaseInsensitive) == 0)
                distanceColumn = c;
            if (c >= Columns::StoredListCount)
                continue;
            const Columns::Id id = Columns::Id(c);
            const QString &value = cache.value(id);
            QString text;
            if (id == Columns::Id::Latitude)
                text = tvDatabase::convertStrFormat(value, QStringLiteral("latitude"), Preferences::prefCoordFormat);
            else if (id == Columns::Id::Longitude)
                text = tvDatabase::convertStrFormat(value, QStringLiteral("longitude"), Preferences::prefCoordFormat);
            else if (id == Columns::Id::Terrain || id == Columns::Id::Difficulty)
                text = NumberText::format(NumberText::val(value), QStringLiteral("#.0"));
            else
                text = value;
            list->setCell(row, c, text);
        }
        if (distanceColumn >= 0)
            list->setCell(row, distanceColumn, distanceText(cache.latitude, cache.longitude, true));
        updateTodaysCells(list, row, cache);
        list->listModel()->setCorrected(row, NumberText::val(cache.corrected) != 0);
    }
    // The details of the cache shown follow what was saved.
    if (list == CoordList && CoordList->listIndex() == row)
        loadDetails(row);
}

void MainWindow::updateTodaysCells(CacheListBox *list, int row, const Cache &cache)
{
    // The columns of today made from the cache's own columns (those counted
    // beside it follow at the next refresh).
    const double lat = NumberText::val(cache.latitude), lon = NumberText::val(cache.longitude);
    for (int c = Columns::ListCount; c < Columns::AllListCount && c < list->columnCount(); ++c) {
        const QByteArray placed = cache.placed.toUtf8(), found = cache.lastFound.toUtf8(),
                         added = cache.addedOn.toUtf8(), note = cache.userNote.toUtf8();
        QString text;
        switch (Columns::idAt(c)) {
        case Columns::Id::TypeIcon: text = cache.type; break;
        case Columns::Id::SizeIcon: text = cache.size; break;
        case Columns::Id::D: text = NumberText::format(NumberText::val(cache.difficulty), QStringLiteral("#.0")); break;
        case Columns::Id::T: text = NumberText::format(NumberText::val(cache.terrain), QStringLiteral("#.0")); break;
        case Columns::Id::Coordinates: text = ListColumns::coordinatesText(lat, lon); break;
        case Columns::Id::Dist:
            text = ListColumns::distanceText(
                GPSConvert::DistanceBetween(lat, lon, Preferences::prefHomeLat, Preferences::prefHomeLong),
                Preferences::prefDisplayUnits);
            break;
        case Columns::Id::Bearing:
            text = ListColumns::bearingText(
                ListColumns::bearing(Preferences::prefHomeLat, Preferences::prefHomeLong, lat, lon));
            break;
        case Columns::Id::PlacedOn: text = ListColumns::dayText(placed); break;
        case Columns::Id::LastFoundOn: text = ListColumns::dayText(found); break;
        case Columns::Id::Added: text = ListColumns::dayText(added); break;
        case Columns::Id::Note: text = ListColumns::noteMark(note); break;
        default: continue;
        }
        list->setCell(row, c, text);
    }
}

void MainWindow::refreshDistances()
{
    int distanceColumn = -1, codeColumn = -1;
    for (int c = 0; c < CoordList->columnCount(); ++c) {
        const QString h = CoordList->heading(c);
        if (distanceColumn < 0 && h == QLatin1String("Distance"))
            distanceColumn = c;
        if (codeColumn < 0 && h == QLatin1String("GC Code"))
            codeColumn = c;
    }
    if (distanceColumn < 0 || codeColumn < 0 || !Library::current())
        return;
    QStringList codes;
    for (int r = 0; r < CoordList->rowCount(); ++r)
        codes << CoordList->cell(r, codeColumn);
    std::vector<std::optional<CacheQueries::Position>> places;
    if (!CacheQueries::positions(codes, places)) {
        Dialogs::msgBox(QStringLiteral("Error refreshing distances"), this);
        return;
    }
    for (int r = 0; r < int(places.size()); ++r) {
        // A cache gone from the library keeps its row's text.
        if (places[size_t(r)])
            CoordList->setCell(r, distanceColumn, distanceText(places[size_t(r)]->latitude, places[size_t(r)]->longitude, false));
    }
}

void MainWindow::DeleteCoordFromList()
{
    const int paneRow = LibraryListBox->listIndex();
    if (paneRow < 0) {
        LastRefresh = kAll;
    } else if (LibraryListBox->cellCheck(paneRow, 2) && !isAll(LastRefresh)) {
        return;   // caches are never deleted from a smart list
    }
    const int n = CoordList->selectedCount();
    if (n == 0)
        return;
    QString question = n == 1 ? QStringLiteral("Are you sure you wish delete this cache?")
                              : QStringLiteral("Are you sure you wish delete ") + QString::number(n)
                                    + QStringLiteral(" caches?");
    question += QStringLiteral("\n\nThis action can NOT be undone.");
    if (!isAll(LastRefresh))
        question += QStringLiteral("\n\n(Only Deleting from ") + LastRefresh + QStringLiteral(", not the library.)");
    if (Dialogs::askDestructive(question, 4, QString(), this) != 6)
        return;

    // Bottom row first; the rows whose cache went are taken out in runs afterwards.
    // The caches go in one edit, which Edit > Undo takes back.
    std::vector<int> gone;
    QStringList codes;
    for (int row = CoordList->rowCount() - 1; row >= 0; --row) {
        if (!CoordList->selected(row))
            continue;
        gone.push_back(row);
        codes.prepend(CoordList->cell(row, 0));
    }
    if (!LibraryManager::removeCaches(codes, LastRefresh)) {
        gone.clear();
        Dialogs::msgBox(QStringLiteral("Delete Failed.  You may need to send your data files to ")
                            + MakerSite::supportEmail(),
                        this);
    }
    size_t i = 0;
    while (i < gone.size()) {
        int last = gone[i], first = gone[i];
        while (i + 1 < gone.size() && gone[i + 1] == first - 1)
            first = gone[++i];
        CoordList->listModel()->removeRows(first, last - first + 1);
        ++i;
    }
    // Saved without waiting: another program's lock leaves it for a later save.
    tvDatabase::saveChangesQuietly();
    m_importWord.clear();
    ShowListCount();
}

// ---------------------------------------------------------------- search

QString MainWindow::getSearch() const
{
    if (searchBoxVersion() >= 4)
        return txtSearchField->Text();
    return SafetxtSearchField->text();
}

void MainWindow::setSearch(const QString &text)
{
    if (searchBoxVersion() >= 4)
        txtSearchField->setText(text);
    else
        SafetxtSearchField->setText(text);
}

void MainWindow::txtSearchField_Search(const QString &)
{
    m_importWord.clear();
    bkgCoordRefresh->request(LastRefresh, true);
}

void MainWindow::txtSearchField_SearchCleared()
{
    m_importWord.clear();
    txtSearchField->setText(QString());
    bkgCoordRefresh->request(LastRefresh, true);
}

void MainWindow::SafetxtSearchField_TextChange()
{
    m_importWord.clear();
    bkgCoordRefresh->request(LastRefresh, true);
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

namespace {

const char *const kCoordContextCaptions =
    "Set Cache As Home Coordinates,-,View Logs...,Show Cache in Google Maps, #visit#,-,Copy to Cachelist...,Copy to Library...,-,Edit,Delete";

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A stored coordinate as a number: the text must begin with a decimal number
// and lie within the limit (90 for a latitude, 180 for a longitude).
bool coordinateValue(const QString &stored, double limit, double *value)
{
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    if (!leadingNumber.match(stored).hasMatch())
        return false;
    const double v = NumberText::val(stored);
    if (!std::isfinite(v) || std::fabs(v) > limit)
        return false;
    *value = v;
    return true;
}

} // namespace

void MainWindow::fillMenu(QMenu *menu, const QString &captions, const QString &name)
{
    menu->clear();
    for (QString piece : captions.split(QLatin1Char(','))) {
        piece = piece.trimmed();
        piece.replace(QStringLiteral("#name#"), name);
        if (piece == QLatin1String("-")) {
            menu->addSeparator();
        } else {
            QAction *a = menu->addAction(piece);
            a->setObjectName(piece);
        }
    }
}

QString MainWindow::visitCaption()
{
    return QStringLiteral("Visit GC Webpage");
}

void MainWindow::ContextualMenu1_Open()
{
    BuildCoordContext(FindSelectWaypoint());
}

void MainWindow::BuildCoordContext(const QString &name)
{
    QString captions = QString::fromLatin1(kCoordContextCaptions);
    captions.replace(QStringLiteral("#visit#"), visitCaption());
    fillMenu(ContextualMenu1, captions, name);
}

void MainWindow::ContextualMenu1_Action(const QString &item)
{
    const QString code = FindSelectWaypoint();
    if (code.isEmpty())
        return;
    const int current = CoordList->listIndex();
    auto codeOfCurrentRow = [&]() -> QString {
        for (int c = 0; c < CoordList->columnCount(); ++c) {
            if (CoordList->heading(c) == QLatin1String("GC Code"))
                return CoordList->cell(current, c);
        }
        return QString();
    };

    if (same(item, QStringLiteral("Edit"))) {
        CoordList_DoubleClick();
    } else if (same(item, QStringLiteral("Copy to Cachelist..."))) {
        copySelectedToList();
    } else if (same(item, QStringLiteral("Copy to Library..."))) {
        copySelectedToLibrary();
    } else if (same(item, QStringLiteral("View Logs..."))) {
        if (current >= 0) {
            const QString c = codeOfCurrentRow();
            if (!c.isEmpty())
                WindowAccessor::instance<LogViewer>()->populatePopupList(c);
        }
    } else if (same(item, QStringLiteral("Show Cache in Google Maps"))) {
        const QString c = codeOfCurrentRow();
        if (!c.isEmpty())
            CachePages::showInGoogle(c);
    } else if (same(item, visitCaption())) {
        const QString c = codeOfCurrentRow();
        if (!c.isEmpty())
            CachePages::showGCPage(c);
    } else if (same(item, QStringLiteral("Set Cache As Home Coordinates"))) {
        setHomeFromCache(code);
    } else if (same(item, QStringLiteral("Delete"))) {
        DeleteCoordFromList();
    }
}

void MainWindow::setHomeFromCache(const QString &code)
{
    if (CoordList->listIndex() < 0)
        return;
    // Both coordinates are read before either is set: a home is never half moved.
    bool haveLatitude = false, haveLongitude = false;
    double latitude = 0, longitude = 0;
    for (int c = 0; c < CoordList->columnCount(); ++c) {
        const QString heading = CoordList->heading(c);
        const bool isLatitude = heading == Columns::heading(Columns::Id::Latitude);
        const bool isLongitude = heading == Columns::heading(Columns::Id::Longitude);
        if (!isLatitude && !isLongitude)
            continue;
        const QString field = Columns::sql(isLatitude ? Columns::Id::Latitude : Columns::Id::Longitude);
        const QString stored = tvDatabase::getField(code, field);
        double value = 0;
        if (!coordinateValue(stored, isLatitude ? 90 : 180, &value)) {
            // A failed look-up has shown its own message; an empty or unreadable
            // coordinate is named here. The home stays where it was.
            if (!Library::current() || !Library::current()->connection().error())
                Dialogs::msgBox(QStringLiteral("The home coordinates were not changed: the cache ") + code
                                    + QStringLiteral(" has no usable ") + field + QStringLiteral(" stored."),
                                this);
            return;
        }
        if (isLatitude) {
            latitude = value;
            haveLatitude = true;
        } else {
            longitude = value;
            haveLongitude = true;
        }
    }
    if (!haveLatitude && !haveLongitude)
        return;
    if (haveLatitude)
        Preferences::prefHomeLat = latitude;
    if (haveLongitude)
        Preferences::prefHomeLong = longitude;
    LibraryOpening::preferencesChanged();
    refreshDistances();
}

void MainWindow::copySelectedToList()
{
    const QString listName = m_libraryPane->pickList();
    if (listName.isEmpty())
        return;
    QStringList codes;
    for (int row = 0; row < CoordList->rowCount(); ++row) {
        if (!CoordList->selected(row))
            continue;
        codes << CoordList->cell(row, 0);
    }
    // The new memberships are kept at once, as one edit.
    LibraryManager::addToList(codes, listName);
}

void MainWindow::copySelectedToLibrary()
{
    Library *current = Library::current();
    if (!current)
        return;
    QStringList codes;
    for (int row = 0; row < CoordList->rowCount(); ++row) {
        if (CoordList->selected(row))
            codes << CoordList->cell(row, 0);
    }
    if (codes.isEmpty())
        return;
    frmCopyToLibrary *chooser = WindowAccessor::instance<frmCopyToLibrary>();
    chooser->fillLibraries();
    ModalShow::exec(chooser);
    chooser = WindowAccessor::existing<frmCopyToLibrary>();
    if (!chooser || chooser->chosenPath.isEmpty())
        return;   // Cancel
    const QString path = chooser->chosenPath;
    const QString name = QFileInfo(path).completeBaseName();
    if (DatabaseFiles::sameFile(path, current->path())) {
        Dialogs::msgBox(QStringLiteral("The caches are in ") + name + QStringLiteral(" already: it is the open library."),
                        this);
        return;
    }
    // Opened beside the current library, which the windows go on showing.
    LibrarySettings settings = LibraryOpening::fromPreferences();
    settings.name = name;
    std::unique_ptr<Library> other = tvDatabase::openAsking(path, settings);
    if (!other)
        return;   // why was said
    const LibraryCopy::Result result = LibraryCopy::copyCaches(*current, *other, codes);
    other.reset();
    if (!result.ok) {
        Dialogs::msgBox(QStringLiteral("The caches were not copied to ") + name + QStringLiteral(".\n") + result.message,
                        this);
        return;
    }
    const int copied = result.added + result.refreshed;
    Dialogs::msgBox(QString::number(copied) + (copied == 1 ? QStringLiteral(" cache") : QStringLiteral(" caches"))
                        + QStringLiteral(" copied to ") + name + QStringLiteral(": ") + QString::number(result.added)
                        + QStringLiteral(" new, ") + QString::number(result.refreshed) + QStringLiteral(" refreshed."),
                    this);
}

void MainWindow::contextMenuEvent(QContextMenuEvent *event)
{
    const QPoint p = m_content->mapFrom(this, event->pos());
    Event_ConstructContextualMenu(nullptr, p.x(), p.y());
    event->accept();
}

// ---------------------------------------------------------------- drag and drop

bool MainWindow::CoordList_DragRow(QMimeData *drag, int)
{
    FloatingRect->setVisible(true);
    FloatingRect1->setVisible(true);
    txtDrop->setVisible(true);
    FloatingRect1->raise();
    txtDrop->raise();

    // A 5-pixel line along the pane's left edge, in the frame's colour.
    const QRect pane = winRect(LibraryListBox);
    setWinRect(blueLine, 1 - 2, pane.top(), 5, pane.height());
    blueLine->setStyleSheet(QStringLiteral("QFrame { background-color: #66ccff; border: none; }"));
    blueLine->setVisible(true);
    blueLine->raise();

    m_paneDropPending = false;
    m_dragging = true;
    m_dragCodes.clear();
    const int n = CoordList->rowCount();
    for (int row = 0; row < n; ++row) {
        if (CoordList->selected(row))
            m_dragCodes.append(CoordList->cell(row, 0));
    }
    WorkAround = m_dragCodes.join(QLatin1Char(','));
    if (drag)
        drag->setText(m_dragCodes.join(QLatin1Char('\n')));
    return true;
}

void MainWindow::hideDropFeedback()
{
    FloatingRect->setVisible(false);
    blueLine->setVisible(false);
    txtDrop->setVisible(false);
    FloatingRect1->setVisible(false);
}

void MainWindow::CoordList_MouseMove(int, int)
{
    hideDropFeedback();
}

void MainWindow::CoordList_DropObject(const QMimeData *drop, int)
{
    if (!drop || !drop->hasUrls())
        return;
    const QList<QUrl> urls = drop->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    const QString item = urls.first().toLocalFile();
    // The import may ask questions; it starts once the drop has ended.
    QTimer::singleShot(0, this, [item] { LibraryManager::importFile(item); });
}

// ---------------------------------------------------------------- the panes' work, as the other windows ask for it

QRect MainWindow::winRect(const QWidget *control) const { return m_layout->winRect(control); }
void MainWindow::setWinRect(QWidget *control, int left, int top, int width, int height)
{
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

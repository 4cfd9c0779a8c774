#pragma once

#include <QMainWindow>
#include <QRect>
#include <QString>
#include <QStringList>
#include "gui/shown/ShownWindow.h"

class Library;
class CacheListBox;
class ShownList;
class CacheListPane;
class DetailsBrowser;
class DetailsPane;
class DetailsSplitter;
class DetailsWaypointMenu;
class LibraryPane;
class LibraryPaneBox;
class MainWindowLayout;
class MacOSXSearchField;
class UtilityButton;
class ShownListRefresh;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class QToolButton;

// The application's one document window: the library pane, the cache list,
// the search field, the details area and the status line. Reached through
// MainWindow::instance() (the same as WindowAccessor::instance<MainWindow>()).
// Positions are in the coordinates of the window's content (below the menu
// bar); width() and height() of the content are those of contentWidget().
// The window makes the controls and keeps the menus, the status line and the
// glue; the panes do the work of their controls (LibraryPane, CacheListPane,
// DetailsPane) and MainWindowLayout places them. The calls below that belong
// to a pane are passed on to it.
class MainWindow : public QMainWindow, public ShownWindow {
    Q_OBJECT
public:
    // The single window, made on first use. Closing it ends the program.
    static MainWindow *instance();
    static bool exists();

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The cache codes of a drag from the cache list, joined by ",".
    QString WorkAround;

    // ---- public interface used by the other subsystems
    void refreshLibraryListBox();
    // Asks for the named list ("All" or a cache list's name) to be shown. Returns
    // at once; the refresh runs afterwards. A request made while a refresh runs
    // is remembered and the newest one runs when the current one ends.
    void refreshCoordList(const QString &listName);
    void GetOldPlaylistName();
    QString FindNextWaypoint(const QString &code);
    QString FindPrevWaypoint(const QString &code);
    QString FindSelectWaypoint();
    // Selects the first row of the cache `code` (as a click on it does); false when the list has none.
    bool selectCache(const QString &code);
    void StatusWindowUpdate(const QString &message, int level);
    void UpdateRow(const QString &code, CacheListBox *list);
    void DeleteCoordFromList();
    void ShowListCount();
    // The word an import ends with, highlighted on the status line. It stays
    // over the list refresh that follows the import, until the user turns to
    // something else (a search, another list, a click in the list) or another
    // message takes its place.
    void showImportWord(const QString &word);
    // The import's word goes (its import was undone): the status line says what the list holds.
    void forgetImportWord();
    void refreshDistances();
    // The additional waypoints of the cache changed: the details pane shows them anew when it shows the cache.
    void waypointsChanged(const QString &code) override;
    QString getSearch() const;
    void setSearch(const QString &text) override;
    void loadDetails();           // row 0
    bool isRefreshing() const override;   // a refresh is running or waiting
    // Runs the pending refresh work to its end at once (tests, benchmarks, start-up).
    void finishRefresh() override;

    // ---- properties
    QString OldPlayName;
    QString NewPlayName;
    bool EditingListName = false;
    // The list shown (ShownList keeps it).
    QString LastRefresh() const;
    // The fill of the list shown (ShownList's).
    ShownListRefresh *bkgCoordRefresh = nullptr;
    QString LibraryLine = tr("Your Library Appears Empty....");

    // ---- controls (objectName = member name)
    MacOSXSearchField *txtSearchField = nullptr;
    QFrame *detailsArea = nullptr;
    DetailsBrowser *txtDescription = nullptr;   // the cache's text, formatted when its HTML was kept
    DetailsWaypointMenu *waypointMenu = nullptr;   // the pane's menu of the cache's waypoints
    QTextEdit *txtLogs = nullptr;
    QLabel *lblDesc = nullptr;
    QLabel *lblLogs = nullptr;
    // The head of the details pane: the cache's page.
    QLabel *imgCacheType = nullptr;    // the type's icon, with the found or own mark
    QLabel *lblCacheTitle = nullptr;   // code and name
    QLabel *lblCacheFacts = nullptr;   // type, D, T, size, owner, placed
    QLabel *lblFoundState = nullptr;   // the user's history, favourites, distance and bearing from home
    QLabel *lblHint = nullptr;
    QPushButton *btnDecodeHint = nullptr;
    // The bar between the list and the details pane, dragged to share the height.
    DetailsSplitter *detailsSplitter = nullptr;
    QFrame *txtStatusHighlight = nullptr;
    QPushButton *btnDownload = nullptr;
    UtilityButton *AddButton1 = nullptr;
    CacheListBox *CoordList = nullptr;
    QFrame *FloatingRect = nullptr;
    UtilityButton *RemoveButton1 = nullptr;
    LibraryPaneBox *LibraryListBox = nullptr;
    QFrame *FloatingRect1 = nullptr;
    QLabel *txtDrop = nullptr;
    QPushButton *btnUpload = nullptr;
    QMenu *ContextualMenu1 = nullptr;
    QComboBox *popDistFrom = nullptr;
    QLabel *txtStatusLine = nullptr;
    QFrame *blueLine = nullptr;
    QMenu *CacheContext = nullptr;
    QLineEdit *SafetxtSearchField = nullptr;
    QLabel *lblSearch = nullptr;
    QLabel *txtCacheDetailsArrow = nullptr;
    QToolButton *popUpDetails = nullptr;
    QPushButton *btnMaps = nullptr;
    QPushButton *btnOffline = nullptr;

    // The widget that holds the controls; its size is the window's W and H.
    QWidget *contentWidget() const { return m_content; }
    int contentWidth() const;
    int contentHeight() const;
    // Sets the size of the window's content (W x H).
    void setContentSize(int w, int h);
    // Places the window from a location text as Preferences::settings().prefWinLoc holds it:
    // "top,left,width,height,list height" (width and height those of the content).
    void placeFromLocation(const QString &winLoc);
    // The place at start-up: the saved window geometry (base64 of Qt's
    // saveGeometry) when there is one; else the location text, except the
    // first start's, which gets a sensible part of the screen; then kept
    // within the screen.
    void placeAtStart(const QString &savedGeometry, const QString &winLoc);
    // Moves and shrinks the window so that it lies within its screen's free area.
    void keepOnScreen();
    // A control's frame in window (content) coordinates, and setting it.
    QRect winRect(const QWidget *control) const;
    void setWinRect(QWidget *control, int left, int top, int width, int height);

    // Which search box is in use: Preferences::systemVersion().
    static int searchBoxVersion();

    // The panes and the layout.
    MainWindowLayout &windowLayout() const { return *m_layout; }
    LibraryPane &libraryPane() const { return *m_libraryPane; }
    CacheListPane &cacheListPane() const { return *m_listPane; }
    // The list the window shows: its rows, selection and the caches written since.
    ShownList &shownList() const { return *m_shownList; }

    // ---- what the other windows ask (ShownWindow)
    QWidget *widget() override { return this; }
    ShownList &list() override { return *m_shownList; }
    QString search() const override { return getSearch(); }
    QString listShown() const override { return LastRefresh(); }
    bool listFilling(QString &list, QString &search) const override;
    void showList(const QString &list) override { refreshCoordList(list); }
    void showLists() override { refreshLibraryListBox(); }
    bool selectList(const QString &list) override;
    QStringList paneLists() const override;
    int paneIndex() const override;
    int paneSelectedRow() const override;
    void showDetails() override { loadDetails(); }
    // The window follows `library`, now shown (the application says so as the workspace changes).
    void observeLibrary(Library *library);
    void selectRow(int row) override;
    void focusList() override;
    DetailsPane &detailsPane() const { return *m_detailsPane; }

    // The names the list picker offers: "All" and the plain lists, as of the last refill.
    QStringList pickerNames() const;
    // While a list is shown its pane row is selected: selects it when no row is.
    void selectShownListInPane();
    // A distance text from the stored coordinates to home, in the display unit:
    // masked "#.###" or the plain text of the number.
    static QString distanceText(const QString &latitude, const QString &longitude, bool masked);

    // ---- context menus
    // Fills CacheContext with the entries for the library pane's current row.
    void BuildCacheContext();
    // A contextual click at (x, y) in window coordinates: over the library pane,
    // with a list row current, the library-row menu opens. Always true.
    bool Event_ConstructContextualMenu(QMenu *base, int x, int y);

    // ---- drag and drop
    // Something was dropped on the pane: the dragged caches join the list
    // chosen in the list picker.
    void LibraryListBox_DropObject(const QMimeData *drop, int action);
    // The codes of the drag in progress, in row order (empty when none).
    QStringList dragCodes() const { return m_dragCodes; }

    // ---- menu entries of the window's menu bar, looked up by name on every call
    QAction *MenuItem(const QString &itemName) const;
    QAction *ViewPlotvistas() const;
    QAction *mnuDebug() const;

public slots:
    void btnDownload_Action();
    void btnUpload_Action();
    void btnMaps_Action();
    void btnOffline_Action();
    void ContextualMenu1_Action(const QString &item);
    void CacheContext_Action(const QString &item);
    // The window's own handlers of the GPS menu's two transfer commands
    // (the menu bar runs a frontmost window's "_<item>_Action" first).
    bool _GPSSendCachelist_Action();
    bool _GPSGetFromGPS_Action();
    // Edit > Select All: every row of the cache list while it has the focus
    // (else the text field with the focus selects its text).
    bool _EditSelectAll_Action();

public:
    // Whether a column sorts by number (the window's row comparison).
    bool CoordList_SortsByNumber(int column) const;

    // Enables the controls that wait while the list is filled.
    void ToggleUI(bool enabled);

protected:
    void loadDetails(int row);

    QAction *menuAction(const QString &itemName) const;

    // window events
    void Open();
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class MainWindowLayout;
    friend class LibraryPane;
    friend class CacheListPane;
    friend class DetailsPane;
    // Connects the window to what the core tells (lists, caches, writes, work).
    void observeCore();
    void createControls();
    // Makes the list shown and shows what it says.
    void makeShownList();
    // Empties the menu and appends the comma-separated captions, each trimmed; "-" is a separator.
    static void fillMenu(QMenu *menu, const QString &captions, const QString &name = QString());

    MainWindowLayout *m_layout = nullptr;
    LibraryPane *m_libraryPane = nullptr;
    CacheListPane *m_listPane = nullptr;
    ShownList *m_shownList = nullptr;
    DetailsPane *m_detailsPane = nullptr;
    QString m_importWord;         // the last import's word while it stays on the status line
    QString m_statusBeforeWork;   // the status line under the text of running work
    QWidget *m_content = nullptr;
    bool m_opened = false;
    // The drag of cache rows to the library pane.
    QStringList m_dragCodes;
    bool m_paneDropPending = false;
    bool m_dragging = false;
};

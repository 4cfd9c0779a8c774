#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/tools/GeoShapes.h"

#include "gui/maps/SortList.h"

class QAbstractItemModel;
class QAction;
class QFrame;
class QToolButton;
class MapWorker;
class SqlDatabase;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class Countdown;
class MapWebView;
class ShownWindow;

// The map window: an embedded web view showing the map page of the cache
// selected in the main window with its nearest neighbours, a progress wheel,
// a Reload button and a details box over the bottom of the web view.
//
// When the program serves the map itself (MapRequest::ownPage), the page is
// the map of the whole list shown in the main window instead: the page asks
// for every view it moves to ("tvview:..."), a MapWorker answers from the
// library on its own thread for the list's caches, and the answer is drawn;
// a later selection in the list centres the page rather than loading another.
// A new list or search is drawn anew. The Map button's menu chooses an
// offline map file (MBTiles) for the background.
//
// Requests (LoadCache) are throttled: the page is loaded 1000 ms after the
// last request. The shown window uses that wait: once it is on screen
// ("Loading map…" where the map will be) the web engine starts, and on the
// map of the list the worker finds the box the first page opens on, so the
// page is asked for the moment the wait is over. Only the page of another
// host reads the working list (SortBox) of every cache. The page talks back by setting its document title to
// "tvshow:<code>", which fills the details box and selects that cache in the
// main window's cache list.
//
// The map of the list opens on the selected cache with its nearest five
// caches of the list in sight, or without a selection on the whole list (the
// MapWorker finds the box first); "Zoom to List" brings the whole list back
// into view. A new list or search keeps the view.
//
// On the map of the list, the Draw Area button lets the user draw an area on
// the page; the page sends its corners as "tvarea:<count>:<points>" and the
// smart list of the caches inside it is made (DrawnArea).
//
// The solver's candidates of a cache (showCandidates) are drawn over the map
// of the list, the plausible ones as points and the rest greyed, with the
// solver's area (a polygon and/or a circle) under them; they stay through
// later views and pages until others (or none) are given. The solver asks
// for its area to be drawn on the page (drawSolverArea): the page sends its
// corners as "tvsolverarea:<count>:<points>" and solverAreaDrawn passes them
// on; no list is made of it.
//
// The window exists at most once (instance()); closing destroys it. It is
// created hidden: the commands that open the map show it.
class MapView : public QWidget {
    Q_OBJECT
public:
    // The one map window, made (with its working list read from the library) on first use.
    static MapView *instance();
    static bool exists();

    // ---- the commands that open the map for the user
    // The consent gate: true when the map terms are accepted, asking the user
    // first (the terms window, modal) when they are not yet.
    static bool ConsentGate();
    // The Window menu's "Plotvistas..." item: after the gate, turns following
    // the selection on or off, sets the item's check mark and shows or hides the window.
    static void menuToggle();
    // The main window's "Show Maps ..." button: after the gate, turns following
    // the selection on and shows the window.
    static void showMaps();
    // "Show Cache in Google Maps" and the cache editor's map button: after the
    // gate, shows the window and asks for the map around the cache.
    static void showCache(const QString &code);

    // Once the program is idle after start-up (a while after it, the main
    // window's list filled), the web engine of the map is started ahead for a
    // user who has accepted the map terms, so that the first "Show Maps ..."
    // finds it up (MapWebView::startAhead); `main` owns it until then.
    static void startAheadWhenIdle(QWidget *main);

    explicit MapView(QWidget *parent = nullptr);
    ~MapView() override;

    // Asks for the map around a cache; returns at once. The page is requested
    // 1000 ms after the last call.
    void LoadCache(const QString &code);
    // A cache's additional waypoints changed: the map of the list asks for its view again.
    void companionsChanged();
    // Distances of every working-list row from the cache `ProcessGCID`, then
    // the list sorted nearest first.
    void SetCurrentLocation();
    void CalcSortDistances(double lat0, double lon0);
    // The first `count` rows of the list as the page's coords value.
    QString FindClosestCaches(int count, const SortList &list) const;
    // Replaces the throttle's countdown (the window takes it; a running one
    // goes on in the new one). Tests hand in one that runs on their own clock.
    void useThrottleTimer(Countdown *countdown);

    // Where a window of the given size opens beside the main window at `main`
    // (right edges 10 apart, top 10 below its top, never left of 0), then moved
    // and if need be shrunk, down to `minimum`, so that it lies wholly in
    // `available` with its frame of `frame` around it.
    static QRect placeBeside(const QRect &main, const QSize &size, const QRect &available, const QSize &minimum,
                             const QMargins &frame);

    // Chooses the offline map file (a file dialog); a file that is no MBTiles
    // file of raster tiles is refused with a message and nothing changes.
    void MapUseOfflineMapFile_Action();
    // Back to the online map.
    void MapUseOnlineMap_Action();
    // The kept offline map file went past the bounds of its reading and was
    // dropped: the user is told (`words`) and the page shows the online map.
    void OfflineMapDropped(const QString &words);

    // One candidate of the solver, where the final may be.
    struct Candidate {
        double latitude = 0, longitude = 0;
        bool plausible = false;
        QString label;   // shown beside it on the page, as text
    };
    // Where the solver's final must lie, drawn with its candidates.
    struct CandidateArea {
        std::vector<std::vector<GeoShapes::Point>> polygon;
        std::optional<GeoShapes::Point> centre;
        double metres = 0;   // the circle's radius around the centre
    };
    // The candidates of the cache `code` and its area in place of those drawn
    // before (none takes them away); with `fit` the map shows them all. Drawn
    // on the map of the list now when it is shown, else when it is.
    void showCandidates(const QString &code, const std::vector<Candidate> &candidates, bool fit,
                        const CandidateArea &area);
    // The same without an area.
    void showCandidates(const QString &code, const std::vector<Candidate> &candidates, bool fit = false);
    // Starts drawing the solver's area on the map of the list (once its page
    // is ready); while one is drawn, cancels it.
    void drawSolverArea();
    // The map of the list brings the whole list into view once its page is
    // ready and the list shown has settled (a list just made and shown).
    void showWholeList();
    QString candidatesCode() const { return m_candidatesCode; }
    // What the page reported of the candidates it drew last (-1: nothing yet).
    struct CandidatesDrawn {
        int plausible = -1;
        int rest = -1;
        int areas = -1;      // the shapes of the area: polygons and circles
        quint64 times = 0;   // the lists of candidates drawn since the window was made
    };
    CandidatesDrawn LastCandidates;

    // The box the map of the list shows: the view its page asked for last;
    // nothing while the window is hidden or before the page asked.
    std::optional<GeoShapes::Box> shownArea() const;

    // The box the first page of the list opens on was found while the
    // throttle waited: the page is asked for the moment it runs out.
    bool firstPageFramed() const { return m_frameEarly && m_frameFound.has_value(); }

    // What the page of the list reported drawn last (counts of -1: nothing yet).
    struct Drawn {
        int clusters = -1;
        int caches = -1;
        qint64 total = -1;
        quint64 views = 0;   // the views drawn since the window was made
    };
    Drawn LastDrawn;

    // ---- state
    QString ProcessGCID;   // the code of the request waiting or loading; empty when none

    // ---- controls (objectName = member name)
    MapWebView *MapViewer = nullptr;
    QLineEdit *txtURL = nullptr;
    QTimer *FocusTimer = nullptr;
    SortList SortBox;
    Countdown *ThrottleTimer = nullptr;   // single shot, 1000 ms
    QProgressBar *MapProgress = nullptr;
    QLabel *txtLoading = nullptr;         // "Loading map…": from the window's showing until its first page begins
    QPushButton *PushButton1 = nullptr;   // "Reload"
    QToolButton *btnMap = nullptr;        // "Map": its menu holds the two items below
    QPushButton *btnDrawArea = nullptr;   // "Draw Area": shown on the map of the list
    QPushButton *btnZoomToList = nullptr; // "Zoom to List": shown on the map of the list
    QAction *MapUseOfflineMapFile = nullptr;
    QAction *MapUseOnlineMap = nullptr;
    QFrame *rectDetails = nullptr;
    QLabel *txtCode = nullptr;
    QLabel *txtName = nullptr;
    QLabel *TerrainLabel = nullptr;
    QLabel *txtTerrain = nullptr;
    QLabel *DifficultyLabel = nullptr;
    QLabel *txtDifficulty = nullptr;
    QLabel *txtSize = nullptr;
    QLabel *txtStatus = nullptr;
    QLabel *txtLatitude = nullptr;
    QLabel *txtLongitude = nullptr;
    QLabel *txtType = nullptr;

signals:
    // The page of the list drew a view: its clusters and single caches, and the caches they stand for.
    void viewDrawn(int clusters, int caches, qint64 total);
    // The page drew the solver's candidates given last.
    void candidatesDrawn(int plausible, int rest);
    // The user drew the solver's area on the page: its corners as DrawnArea reads them.
    void solverAreaDrawn(const QString &corners);

public slots:
    // web-view events
    void MapViewer_DocumentBegin();
    void MapViewer_DocumentComplete();
    void MapViewer_TitleChanged(const QString &title);
    // timers and the Reload button
    void ThrottleTimer_Action();
    void FocusTimer_Action();
    void PushButton1_Action();
    // Starts drawing an area on the page, or cancels the drawing.
    void btnDrawArea_Action();
    // Shows every cache of the list.
    void btnZoomToList_Action();

    // The Edit menu's items act on the page (the menu bar calls the active window's handler).
    bool _EditCut_Action();
    bool _EditCopy_Action();
    bool _EditPaste_Action();
    bool _EditClear_Action();
    bool _EditSelectAll_Action();

protected:
    void SortBox_Open();
    void MapViewer_Open();
    void Open();
    void Activate();
    void Resized();
    void PlaceControls();
    void ReallyLoadCache(const QString &code);
    void showDetailsfor(const QString &code);
    // Sizes the details box's labels to their texts, each whole.
    void layoutDetails();
    // The map of the list, centred on `code` (none when empty).
    void ShowListMap(const QString &code);
    void ListChanged();
    void UpdateList();
    // The page draws the polygons and routes the list shown is made of (none for another list).
    void showListShape();
    // The page draws the tour of the list shown as a numbered line (none without a tour).
    void showTour();
    void AskView(const QString &title);
    // What a frame is asked for: the page to open, a selection to show, the whole list.
    enum class FrameFor { Page, Select, List };
    // Asks the worker for the box to show (around `code` when it has a place,
    // else the whole list); false when there is no worker to ask.
    bool askFrame(FrameFor purpose, const QString &code);
    void framed(quint64 number, const QByteArray &json);
    // Loads the map of the list, opening on `view` ([south, west, north, east]) when given.
    void loadListPage(const QString &code, const QJsonArray &view);
    void showEvent(QShowEvent *e) override;

    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void createControls();
    // The main window (null when there is none) and the cache selected in its list.
    static ShownWindow *mainWindow();
    static QString selectedCode();
    static void setMenuMark(bool on);

    QString m_pageCode;   // the code of the page last asked for
    QString m_choosing;   // the cache a click on the page selects in the list, while it does
    // The map of the list
    bool watchList();
    bool m_listPage = false;          // the page asked for last is the map of the list
    bool m_loading = false;           // a page is loading
    bool m_listDirty = true;          // the list shown changed since the worker was told
    bool m_tourDirty = false;         // the list's cells changed since its tour was drawn
    QPointer<QAbstractItemModel> m_listModel;
    MapWorker *m_worker = nullptr;
    SqlDatabase *m_workerLibrary = nullptr;
    quint64 m_question = 0;           // the number of the last question put to the worker
    QString m_pageQuestion;           // the page's number of that question
    bool m_pageWaiting = false;       // the page waits for its frame before it loads
    quint64 m_frameAsked = 0;         // the number of the last frame asked for
    FrameFor m_framePurpose = FrameFor::Page;
    QString m_frameCode;              // the cache it was asked around
    QJsonObject m_frameSelected;      // and what the page is told of it
    // The solver's candidates, as the page takes them, and whether the page shown has yet to draw them.
    QString m_candidatesCode;
    QByteArray m_candidates = "[[],{}]";   // the candidates and the area
    bool m_candidatesAny = false;          // there are candidates or an area
    bool m_candidatesFit = false;
    bool m_candidatesPending = false;
    bool m_solverDrawPending = false;   // the solver's area is to be drawn once the page is ready
    bool m_wholeListPending = false;    // the whole list is to be brought into view
    std::optional<GeoShapes::Box> m_viewBox;   // the view the page of the list asked for last
    void frameWholeList();
    void sendCandidates();

    bool m_pageBegun = false;   // a page has begun loading in this window
    // The window has been drawn on screen since it was made.
    bool m_drawn = false;
    // What the throttle's wait is used for is to start once it has.
    bool m_warmPending = false;
    // While the throttle waits, once the window is on screen: the worker
    // finds where the first page opens (prepareFirstPage) and the web engine starts.
    void prepareWhileWaiting();
    // Before the first page of the list: the worker learns the list and
    // finds the box the page opens on around `code` (none: the whole list).
    void prepareFirstPage(const QString &code);
    bool m_frameEarly = false;                  // the frame asked last was asked so
    std::optional<QJsonArray> m_frameFound;     // the box of the page's frame, when it came before the page was asked for
};

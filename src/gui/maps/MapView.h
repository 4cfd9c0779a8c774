#pragma once

#include <QString>
#include <QWidget>

#include "gui/maps/SortList.h"

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class Countdown;
class MapWebView;
class MainWindow;

// The map window: an embedded web view showing the map page of the cache
// selected in the main window with its nearest neighbours, a progress wheel,
// a Reload button and a details box over the bottom of the web view.
//
// Requests (LoadCache) are throttled: the page is loaded 1000 ms after the
// last request. The page talks back by setting its document title to
// "tvshow:<code>", which fills the details box and selects that cache in the
// main window's cache list.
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

    explicit MapView(QWidget *parent = nullptr);
    ~MapView() override;

    // Asks for the map around a cache; returns at once. The page is requested
    // 1000 ms after the last call.
    void LoadCache(const QString &code);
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

    // ---- state
    QString ProcessGCID;   // the code of the request waiting or loading; empty when none

    // ---- controls (objectName = member name)
    MapWebView *MapViewer = nullptr;
    QLineEdit *txtURL = nullptr;
    QTimer *FocusTimer = nullptr;
    SortList SortBox;
    Countdown *ThrottleTimer = nullptr;   // single shot, 1000 ms
    QProgressBar *MapProgress = nullptr;
    QPushButton *PushButton1 = nullptr;   // "Reload"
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

public slots:
    // web-view events
    void MapViewer_DocumentBegin();
    void MapViewer_DocumentComplete();
    void MapViewer_TitleChanged(const QString &title);
    // timers and the Reload button
    void ThrottleTimer_Action();
    void FocusTimer_Action();
    void PushButton1_Action();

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

    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void createControls();
    static MainWindow *mainWindow();
    static void setMenuMark(bool on);

    QString m_pageCode;   // the code of the page last asked for
};

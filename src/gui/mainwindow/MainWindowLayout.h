#pragma once

#include <QObject>
#include <QRect>
#include <QString>

class MainWindow;
class QWidget;

// Where the main window's controls stand and where the window itself stands:
// the layout pass that follows every size change, the window's place and size
// at start-up and as the user leaves them (Preferences::settings().prefWinLoc).
// Positions are in the coordinates of the window's content (below the menu bar).
class MainWindowLayout : public QObject {
    Q_OBJECT
public:
    // The size of the window's content as it is made.
    static constexpr int kFormWidth = 792;
    static constexpr int kFormHeight = 459;
    // The head of the open details pane (the cache's page above its texts), the least
    // height of the pane with it, and the least the list keeps above an open pane.
    static constexpr int kHeadHeight = 88;
    static constexpr int kMinDetailsHeight = 106 + kHeadHeight;
    static constexpr int kMinListHeight = 60;

    explicit MainWindowLayout(MainWindow &window);

    // A control's frame in window (content) coordinates, and setting it.
    QRect winRect(const QWidget *control) const;
    void setWinRect(QWidget *control, int left, int top, int width, int height);
    int contentWidth() const;
    int contentHeight() const;
    // Sets the size of the window's content (W x H).
    void setContentSize(int w, int h);
    // Places the window from a location text: "top,left,width,height,list height".
    void placeFromLocation(const QString &winLoc);
    // The place at start-up (see MainWindow::placeAtStart).
    void placeAtStart(const QString &savedGeometry, const QString &winLoc);
    // Moves and shrinks the window so that it lies within its screen's free area.
    void keepOnScreen();
    // Keeps the window's place, its content's size and the list's height in the preferences.
    void recordLocation();
    // Lays the controls out for the content's size and the details pane's state.
    void PlaceControls();
    // True while PlaceControls runs: the column widths it sets are not the user's.
    bool isPlacing() const { return m_placing; }
    // The height of the details pane as last laid out (0 or less: closed).
    int detailsHeight() const { return m_detailsHeight; }

private:
    MainWindow &m_w;
    bool m_placing = false;
    int m_detailsHeight = 0;
};

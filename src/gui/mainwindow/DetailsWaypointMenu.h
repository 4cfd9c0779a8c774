#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <vector>

class QMenu;
class QTextEdit;

// The details pane's menu of the shown cache's additional waypoints: a
// contextual click in the pane offers "Add Waypoint...", and over a row of
// its waypoint table "Edit Waypoint..." and "Delete Waypoint" for that
// waypoint; the pane's own Copy and Select All follow, then "Decode in
// Solver", which opens the Solver on the cache with the selected text in its
// Decode field. The entries open the waypoint form (frmWaypoint) or delete at
// once (Undo brings it back).
class DetailsWaypointMenu : public QObject {
    Q_OBJECT
public:
    explicit DetailsWaypointMenu(QTextEdit *pane);

    // The cache the pane shows (empty: none); its waypoints are read in the
    // order the pane's waypoint table lists them.
    void showing(const QString &code);
    QString code() const { return m_code; }

    // The waypoint (its row in the library) of the table row at a point of the pane's viewport; 0 none.
    qint64 waypointAt(const QPoint &pos) const;
    // Fills the menu for a contextual click at a point of the viewport and opens it there.
    void open(const QPoint &pos);
    // What the menu's entries do, for the waypoint the last opening was over.
    void WaypointContext_Action(const QString &caption);

    QMenu *WaypointContext;   // the menu, its entries made anew at each opening

private:
    QTextEdit *m_pane;
    QString m_code;
    std::vector<qint64> m_rows;
    qint64 m_row = 0;   // the waypoint the menu was opened over
};

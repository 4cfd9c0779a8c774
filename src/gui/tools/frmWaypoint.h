#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Add Waypoint" and "Edit Waypoint": one additional waypoint of a cache,
// the user's own. Its kind, name, coordinates (typed in any form a coordinate
// is written in, a whole position in either field fills both; or projected
// from the cache or one of its waypoints by a bearing and a distance) and a
// comment. OK saves it as an edit of the library's history and closes the
// form; a value that cannot be saved keeps it open and says why. Run modally
// by its openers (addWaypoint, editWaypoint), which show the change in every
// window that shows the cache's waypoints.
class frmWaypoint : public QDialog {
    Q_OBJECT
public:
    // A form for the cache `cache`: a new waypoint (row 0) or the one in that row.
    frmWaypoint(const QString &cache, qint64 row, QWidget *parent = nullptr);

    // Asks for a new waypoint of the cache; true when one was added.
    static bool addWaypoint(const QString &cache, QWidget *parent = nullptr);
    // Edits the cache's waypoint in that row; true when it was saved.
    static bool editWaypoint(const QString &cache, qint64 row, QWidget *parent = nullptr);
    // Deletes the cache's waypoint in that row at once (Undo brings it back); true when it went.
    static bool deleteWaypoint(const QString &cache, qint64 row);
    // The windows that show the cache's waypoints show them anew (the details pane, the map, the cache editor).
    static void showChanged(const QString &cache);

    // The code the waypoint was saved with (after OK).
    QString savedCode() const { return m_savedCode; }

    // ---- controls (objectName = member name)
    QLabel *lblCache;          // the cache the waypoint belongs to
    QComboBox *cboType;        // Parking Area, Stage, Final Location, Reference Point, Trailhead, Virtual Stage
    QLineEdit *txtName;
    QLineEdit *txtLatitude;
    QLineEdit *txtLongitude;
    QComboBox *cboFrom;        // where a projection starts: the cache, its waypoints, the coordinates typed
    QLineEdit *txtBearing;     // degrees from north
    QLineEdit *txtDistance;
    QComboBox *cboUnit;        // m, km, mi, ft
    QPushButton *btnProject;   // puts the projected point into the coordinates
    QPlainTextEdit *txtComment;
    QPushButton *btnOK;
    QPushButton *btnCancel;

public slots:
    void btnProject_Action();
    void btnOK_Action();
    void btnCancel_Action();

private:
    void createControls();
    void load();
    // The projected point into the coordinate fields; false after a told refusal.
    bool project();
    // What a projection is made of now (the start, bearing, distance and unit), as text.
    QString projectionInputs() const;

    QString m_cache;
    qint64 m_row = 0;
    QString m_savedCode;
    QString m_projected;   // projectionInputs() of the last projection
};

#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <map>

#include "core/database/Cache.h"
#include "core/platform/SqlDatabase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

// "Coordinate Editor": one cache of the library, read, changed, saved and
// stepped through the rows of the main window's cache list. Taken with
// WindowAccessor::instance<frmEditCoord>(): making it loads the cache
// selected in the main list; an open editor is returned as it is. Openers set
// Mode to "Edit" and show it. The code and the coordinates cannot be changed
// here and the stored hint is never written.
class frmEditCoord : public QDialog {
    Q_OBJECT
public:
    explicit frmEditCoord(QWidget *parent = nullptr);

    // The public listing website of the caches (cache pages, owner profiles).
    static const char *const kListingSite;

    // ---- properties
    QString Mode;
    QString Wayname;   // the code of the cache shown
    // The cache shown, as read when it was loaded; nothing when the code has
    // no record.
    std::optional<Cache> rs;

    // Loads the cache into the controls and makes its row the current rs.
    void FillFields(const QString &code);
    // The main list's selection moved to `code`: the editor saves the cache
    // it shows and shows that one (as Next does); nothing while it already shows it.
    void showCache(const QString &code);
    // The library's cache types after the fixed ones, then "Other".
    void FillTypes();
    // The library's non-empty sizes, then "Other".
    void FillSizes();

    // ---- controls (objectName = member name), in keyboard order
    QLineEdit *txtLatitude;
    QLineEdit *txtLongitude;
    QLineEdit *txtElevation;
    QLineEdit *txtDesc;
    QPlainTextEdit *txtShortDesc;
    QTextEdit *txtLongDesc;
    QLineEdit *txtURL;
    QLineEdit *txtHint;
    QComboBox *cboDifficulty;
    QComboBox *cboTerain;
    QLineEdit *txtPlacedBy;
    QLineEdit *txtState;
    QLineEdit *txtCountry;
    QComboBox *cboStatus;
    QLineEdit *txtLastSaw;
    QLineEdit *txtDBUpdate;
    QComboBox *cboSize;
    QComboBox *cboType;
    QPushButton *btnNext;
    QPushButton *btnPrev;
    QPushButton *btnGoogleMap;
    QPushButton *btnURLGo;
    QPushButton *btnROT13;
    QLineEdit *txtName;
    QPushButton *btnCancel;
    QLabel *StaticText1;
    QPushButton *btnOK;
    QLabel *StaticText2;
    QLabel *StaticText3;
    QLabel *StaticText5;
    QLabel *StaticText6;
    QLabel *StaticText7;
    QLabel *StaticText9;
    QLabel *StaticText10;
    QLabel *StaticText11;
    QLabel *StaticText12;
    QLabel *StaticText13;
    QPushButton *btnLogs;
    QLabel *StaticText14;
    QLabel *StaticText15;
    QLabel *StaticText16;
    QLabel *StaticText18;
    QLabel *StaticText19;
    QLabel *StaticText20;
    QLabel *StaticText21;
    QLabel *StaticText22;
    QCheckBox *chkShowHint;
    QLabel *StaticText23;
    QLabel *StaticText24;
    QLabel *StaticText25;
    // The panel to the right of the original form (the window grew by it; the
    // original controls keep their places): corrected coordinates and the
    // user's own note.
    QLabel *StaticText26;             // "Corrected Coordinates"
    // Shown in the coordinate format of the preferences, typed in any form a
    // coordinate is written in; a whole position typed into either fills both.
    QLineEdit *txtCorrectedLat;
    QLineEdit *txtCorrectedLon;
    QLabel *lblPosted;                // the posted coordinates while corrected
    QPushButton *btnResetPosted;      // "Reset to Posted Coordinates"
    QLabel *StaticText27;             // "Personal Note"
    QPlainTextEdit *txtUserNote;
    // The cache's additional waypoints, each "code  name (kind)"; the buttons
    // add, edit and delete them at once, each an edit of its own that Undo
    // takes back (OK and Cancel concern the cache's fields only).
    QLabel *StaticText28;             // "Waypoints"
    QListWidget *lstWaypoints;
    QPushButton *btnAddWaypoint;      // "Add Waypoint..."
    QPushButton *btnEditWaypoint;     // "Edit Waypoint..." (the selected one; a double-click does the same)
    QPushButton *btnDeleteWaypoint;   // "Delete Waypoint" (the selected one)

    // The waypoints of the cache shown, read anew.
    void FillWaypoints();

    // The width the panel added to the form's 521.
    static constexpr int kPanelWidth = 260;

public slots:
    void cboStatus_Change();
    void btnNext_Action();
    void btnPrev_Action();
    void btnGoogleMap_Action();
    void btnURLGo_Action();
    void btnROT13_Action();
    void btnCancel_Action();
    void btnOK_Action();
    void btnLogs_Action();
    void chkShowHint_Action();
    void btnResetPosted_Action();
    void btnAddWaypoint_Action();
    void btnEditWaypoint_Action();
    void btnDeleteWaypoint_Action();

public:
    // The link labels act when the mouse button goes down on them; they do not
    // claim the press (false).
    bool StaticText5_MouseDown(int x, int y);
    bool StaticText6_MouseDown(int x, int y);
    bool StaticText19_MouseDown(int x, int y);
    bool StaticText23_MouseDown(int x, int y);
    bool StaticText24_MouseDown(int x, int y);
    bool StaticText25_MouseDown(int x, int y);

protected:
    void Event_Open();
    // Writes the controls into the cache's row, commits and refreshes its row
    // in the main list. NotSaved: no record, or coordinates refused (with their
    // message). Failed: the database refused the change; it was rolled back,
    // the user told why, and the controls keep the edits.
    enum class SaveResult { Saved, NotSaved, Failed };
    SaveResult ApplyChanges();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;   // the cancel key presses the cancel button
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void step(const QString &code);
    void setRecordControlsEnabled(bool on);
    // A text control filled from a column: what is stored and what the control
    // showed right after loading, so an untouched field writes back the stored
    // text exactly (a text control may change line ends or blanks).
    void loadText(QWidget *control, Columns::Id column);
    // Notes the stored value of the column and what the control shows of it now.
    void remember(const QWidget *control, Columns::Id column);
    QString shownText(const QWidget *control) const;
    // The stored value when the control still shows what loading put there,
    // else the control's text.
    QVariant valueToSave(const QWidget *control) const;
    bool unchanged(const QWidget *control) const;
    void showCoordinateInConverter(const QString &text);
    void showInBigWindow(const QString &text);
    // The corrected-coordinates panel as the record says (corrected or not).
    void loadCorrection();
    // The typed correction, checked: nothing to save (false, ok true), one to
    // save (true), or refused with its message (false, ok false).
    bool typedCorrection(double &latitude, double &longitude, bool &ok) const;

    struct Loaded {
        QVariant stored;
        QString shown;
    };
    std::map<const QWidget *, Loaded> m_loaded;
    bool m_stepping = false;   // a step runs: the selection it moves is its own
};

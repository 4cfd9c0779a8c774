#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "core/compose/LogComposer.h"
#include "core/compose/LogTemplates.h"
#include "core/export/FieldNotes.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// "Compose Logs": the visits of a field-notes file (or the caches the user
// marked found on a day) in the order of their moments, each with a draft of its log made from the template of its log
// type. The day's story is typed once and put where a template says
// [STORY]; Compose makes every draft again from the story and the templates.
// A draft is edited in place; its marks (over 5,000 characters, blank lines
// the upload would drop, a placeholder not known, a cache not in the library)
// show beside it. Copy (Ctrl+Shift+C) puts the draft on the clipboard and
// goes on to the next; Save Drafts File writes the drafts as a field-notes
// file for the site's draft upload; Mark as Logged keeps the draft as the
// user's own log of the cache (Undo takes it back). The templates are edited
// here and kept in the preferences folder. Opened from Tools > Compose
// Logs... and offered after Get Field Notes; taken with WindowAccessor::instance<frmComposeLogs>().
class frmComposeLogs : public QWidget {
    Q_OBJECT
public:
    explicit frmComposeLogs(QWidget *parent = nullptr);

    // ---- controls (objectName = member name)
    QPushButton *btnOpen;            // Open Field Notes...
    QLabel *lblFile;
    QPushButton *btnFoundOn;         // Found on: the caches found on the day of dtFoundDay
    QDateEdit *dtFoundDay;           // the library's today when the window opens
    QPlainTextEdit *txtStory;
    QPushButton *btnCompose;
    QListWidget *lstVisits;          // a row a draft, in the order of the visits
    QPlainTextEdit *txtDraft;        // the selected draft, edited in place
    QListWidget *lstMarks;           // its marks
    QPushButton *btnCopy;
    QPushButton *btnMarkLogged;
    QPushButton *btnSave;            // Save Drafts File...
    QComboBox *popTemplateType;
    QPlainTextEdit *txtTemplate;
    QPushButton *btnKeepTemplates;
    QPushButton *btnClose;

    // The visits of the field-notes file made into drafts; false (told) when it cannot be read.
    bool openFile(const QString &file);
    // The field notes of the first Garmin drive connected that has them; false when none has.
    bool openGarminFieldNotes();
    // A visit for each cache the user marked found on the day; false (told) when none was.
    bool openFoundOn(const QDate &day);
    const std::vector<LogComposer::Draft> &drafts() const { return m_drafts; }

public slots:
    void btnOpen_Action();
    void btnFoundOn_Action();
    void btnCompose_Action();
    void lstVisits_SelectionChanged();
    void txtDraft_Change();
    void btnCopy_Action();
    void btnMarkLogged_Action();
    void btnSave_Action();
    void popTemplateType_Change();
    void txtTemplate_Change();
    void btnKeepTemplates_Action();
    void btnClose_Action();

private:
    void makeControls();
    void layOut();
    void connectControls();
    void showRows();
    QString rowText(const LogComposer::Draft &draft, bool logged) const;
    void showMarks();
    int selected() const;

    QString m_file;
    QList<FieldNotes::Note> m_visits;
    LogTemplates::Templates m_templates;
    std::vector<LogComposer::Draft> m_drafts;
    std::vector<bool> m_logged;
    bool m_filling = false;   // the controls are being filled, not edited
};

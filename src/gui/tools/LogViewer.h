#pragma once

#include "core/database/CacheQueries.h"

#include <QDialog>
#include <QString>
#include "gui/shown/ShownForms.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTextEdit;

// "Log Viewer": the logs of one cache as styled text (a bold header line with
// date, type and finder, then the text), filtered by kind. The pop-up lists the
// caches of the main window's cache list as they were at the last
// populatePopupList. Only reads the database.
// Taken with WindowAccessor::instance<LogViewer>(); a new one is shown at once.
// Openers call populatePopupList and neither show nor raise an open one.
class LogViewer : public QDialog {
    Q_OBJECT
public:
    explicit LogViewer(QWidget *parent = nullptr);

    // Rebuilds the pop-up from the main cache list, selects the row of the
    // code (which shows its logs) and names the code in the title.
    void populatePopupList(const QString &code);

    // ---- controls (objectName = member name)
    QComboBox *popCaches;
    QLabel *StaticText1;
    QRadioButton *rdoAll;
    QRadioButton *rdoFound;
    QRadioButton *rdoNotFound;
    QRadioButton *rdoOther;
    QTextEdit *ListLogs;
    QPushButton *btnClose;

public slots:
    void popCaches_Change();
    void rdoAll_Action();
    void rdoFound_Action();
    void rdoNotFound_Action();
    void rdoOther_Action();
    void btnClose_Action();

public:
    // The SELECT of the logs of a code under the current filter: the code is
    // cut at its first "-", so a duplicate "GC12AB-1" shows the logs of GC12AB.
    QString getLogQuery(const QString &code) const;
    // Which logs the radio buttons choose.
    CacheQueries::LogFilter logFilter() const;

protected:
    void setPopCacheIndex(int index, const QString &code);
    void placeControls();
    void fillLogTable();

    void resizeEvent(QResizeEvent *event) override;
    void reject() override;   // the cancel key presses the cancel button
    void closeEvent(QCloseEvent *event) override;
};

#pragma once

#include <QDialog>

#include "workspace/WhatChangedCommands.h"

class QLabel;
class QPushButton;
class QTreeWidget;

// "What Changed": after an import that refreshed caches, what the refresh
// changed, grouped by kind (new logs, difficulty, ... gone from the query),
// one line a cache. The user can select the caches of the chosen groups or
// lines in the cache list, or make a list of them. One instance at most
// (WindowAccessor::instance<frmWhatChanged>()); not modal.
class frmWhatChanged : public QDialog {
    Q_OBJECT
public:
    explicit frmWhatChanged(QWidget *parent = nullptr);

    QLabel *lblSource;         // "What changed in 23456789.zip (2026-12-14 09:00:00): 8 caches"
    QTreeWidget *tvChanges;    // a group a top item ("New logs (2)"), a cache a line under it
    QLabel *lblSaid;           // what the last button did
    QPushButton *btnSelect;    // "Select in List"
    QPushButton *btnMakeList;  // "Make List"
    QPushButton *btnClose;     // "Close"

    static frmWhatChanged *instance();
    // Shows a refresh's changes (the window is shown by the caller).
    void showRun(const WhatChangedCommands::Changes &changes);
    const WhatChangedCommands::Changes &run() const { return m_run; }
    // The caches of the selected groups and lines, each once, in the window's
    // order; every cache of the run when nothing is selected.
    QStringList chosenCodes() const;

public slots:
    void btnSelect_Action();
    void btnMakeList_Action();
    void btnClose_Action();

private:
    WhatChangedCommands::Changes m_run;
};

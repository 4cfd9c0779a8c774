#pragma once

#include <QObject>
#include <QString>

// What the settings tell the application (a library's own news comes from
// its Library). The GUI connects directly, so a handler has run when the emit
// returns; with none connected, every signal is a no-op.
class SettingsEvents : public QObject {
    Q_OBJECT
public:
    static SettingsEvents *instance();

signals:
    // The first start of the program, before its preferences file is made.
    void firstRun();
    // The settings are about to be written: values the windows hold (the
    // cache list's column widths) go into them now, and the preferences sheet
    // is put away.
    void preferencesAboutToSave();

private:
    SettingsEvents() = default;
};

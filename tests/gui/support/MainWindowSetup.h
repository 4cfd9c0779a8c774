#pragma once

#include <QString>

class MainWindow;

// The start of a test that drives the main window on a library of its own.
namespace MainWindowSetup {

// No open library, the preferences as a first start has them, the library to
// open named `name` and no scripted answers left.
void freshLibrary(const QString &name);
// The main window, prepared as start-up prepares it: every column shown 100
// wide, the headings from the column catalogue.
MainWindow *preparedWindow();
// The program started as a user starts it, in the start-up's own order: the
// main window made (hidden), then the application object's start-up, which
// loads the preferences, opens the library `name`, lays the window out and
// shows "All". The preferences are those of a user who has run the program
// before: no welcome, no update check, every column shown 100 wide.
MainWindow *startProgram(const QString &name);

} // namespace MainWindowSetup

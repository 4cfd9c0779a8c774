#pragma once

#include <QString>

class MainWindow;

// The start of a test that drives the main window on a library of its own.
namespace MainWindowSetup {

// No open library, the preferences as a first start has them, the library to
// open named `name`, the dictionaries loaded and no scripted answers left.
void freshLibrary(const QString &name);
// The main window, prepared as start-up prepares it: every column shown 100
// wide, the headings and widths from the dictionaries.
MainWindow *preparedWindow();

} // namespace MainWindowSetup

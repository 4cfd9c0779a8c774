/*
 * Puts the main window tests on a library of their own. freshLibrary must run first: it drops the
 * open database, brings the preferences back to their start values, names the library to open,
 * then loads the dictionaries and clears any scripted modal answers. preparedWindow then sets
 * every column entry to 100 and gives the cache list its column count, headings and widths.
 */
#include "MainWindowSetup.h"

#include "database/tvDatabase.h"
#include "library/LibraryManager.h"
#include "mainwindow/CacheListBox.h"
#include "mainwindow/MainWindow.h"
#include "platform/Dialogs.h"
#include "preferences/Preferences.h"
#include "ModalScript.h"

namespace MainWindowSetup {

void freshLibrary(const QString &name)
{
    tvDatabase::db.reset();
    Preferences::resetToStartValues();
    // Named after the reset, which would otherwise put prefCurrentDatabase back to its start
    // value.
    Preferences::prefCurrentDatabase = name;
    tvDatabase::initDictionaries();
    ModalScript::clear();
}

MainWindow *preparedWindow()
{
    MainWindow *w = MainWindow::instance();
    // Every entry's value becomes "100" before the widths are loaded from the dictionaries.
    for (int i = 0; i < tvDatabase::dictColHeadings.count(); ++i)
        tvDatabase::dictColHeadings.setValue(tvDatabase::dictColHeadings.key(i), QStringLiteral("100"));
    w->CoordList->setColumnCount(tvDatabase::dictColHeadings.count());
    w->CoordList->setHeadings(LibraryManager::loadColNames());
    w->CoordList->setColumnWidths(LibraryManager::loadColWidths());
    return w;
}

} // namespace MainWindowSetup

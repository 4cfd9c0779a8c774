/*
 * Brings the program to the state a GUI test starts from. The shown workspace is emptied, the
 * preferences are reset and pointed at the named library, and the queued modal answers are
 * dropped. startProgram then saves a user's earlier-run preferences and runs the application
 * object's own start-up on the main window. It returns null when saving the preferences or the
 * start-up fails, so the caller can assert on the result.
 */
#include "MainWindowSetup.h"

#include <QStringList>

#include "gui/app/Pellow1.h"
#include "core/database/Columns.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/platform/Dialogs.h"
#include "settings/Preferences.h"
#include "ModalScript.h"
#include "gui/shown/ShownForms.h"

namespace MainWindowSetup {

void freshLibrary(const QString &name)
{
    shownWorkspace().show(nullptr);
    Preferences::resetToStartValues();
    Preferences::settings().prefCurrentDatabase = name;
    ModalScript::clear();
}

MainWindow *preparedWindow()
{
    MainWindow *w = MainWindow::instance();
    w->CoordList->setColumnCount(Columns::AllListCount);
    w->CoordList->setHeadings(Columns::allHeadingsText());
    // The widths are stored in the list first and then applied from what it kept, so the list
    // itself holds the widths it shows.
    w->CoordList->keepWidths(Columns::allWidthsText(LibraryManager::loadColWidths(QString())));
    w->CoordList->setColumnWidths(w->CoordList->keptWidths());
    return w;
}

MainWindow *startProgram(const QString &name)
{
    freshLibrary(name);
    Preferences::settings().prefAllowUpdateCheck = false;
    QStringList widths;
    for (int i = 0; i < Columns::ListCount; ++i)
        widths << QStringLiteral("100");
    Preferences::settings().prefColWidths = widths.join(QLatin1Char(','));
    // Written before the start, as an earlier run of the program leaves it.
    if (!Preferences::SavePreferences())
        return nullptr;
    MainWindow *w = MainWindow::instance();
    App()->Open();
    // A start-up that did not complete gives null instead of a half-opened window.
    if (!App()->startupComplete())
        return nullptr;

    return w;
}

} // namespace MainWindowSetup

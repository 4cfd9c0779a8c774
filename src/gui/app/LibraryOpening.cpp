/*
 * Ties the preferences to the library the windows show. fromPreferences fills an empty current
 * database with the default one and returns its settings. openFromPreferences opens that
 * database's file in the shown workspace and only then listens for later starts on that path.
 * preferencesChanged hands fresh settings to the library already open.
 */
#include "gui/app/LibraryOpening.h"

#include "core/Library.h"
#include "gui/app/Pellow1.h"
#include "core/database/tvDatabase.h"
#include "settings/Preferences.h"
#include "gui/shown/ShownForms.h"

namespace LibraryOpening {

LibrarySettings fromPreferences()
{
    if (Preferences::settings().prefCurrentDatabase.isEmpty())
        Preferences::settings().prefCurrentDatabase = Preferences::settings().prefDefaultDatabase;
    return Preferences::librarySettings(Preferences::settings().prefCurrentDatabase);
}

QString pathFromPreferences()
{
    // As fromPreferences names it, the preferences left as they are.
    const QString current = Preferences::settings().prefCurrentDatabase;
    return tvDatabase::findDbFile(current.isEmpty() ? Preferences::settings().prefDefaultDatabase : current);
}

bool openFromPreferences()
{
    const LibrarySettings settings = fromPreferences();
    const QString path = tvDatabase::findDbFile(settings.name);
    if (!shownWorkspace().open(path, settings))
        return false;
    // Listening starts only after the open succeeded, so later starts are handed to a program
    // whose library did open.
    if (Pellow1 *app = App())
        app->listenForLaterStarts(path);
    return true;
}

void preferencesChanged()
{
    if (Library *library = shownLibrary()) {
        LibrarySettings s = fromPreferences();
        // The name stays the one the library was opened by.
        s.name = library->settings().name;
        library->setSettings(s);
    }
}

} // namespace LibraryOpening

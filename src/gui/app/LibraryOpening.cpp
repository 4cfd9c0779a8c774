#include "gui/app/LibraryOpening.h"

#include "core/Library.h"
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

bool openFromPreferences()
{
    const LibrarySettings settings = fromPreferences();
    return shownWorkspace().open(tvDatabase::findDbFile(settings.name), settings);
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

#pragma once

#include "core/database/LibrarySettings.h"

// How the windows open a library and keep its settings: the user's settings
// (Preferences) are what the library is told, and the library the user chose
// by name is found in the database folder.
namespace LibraryOpening {

// The library's settings as the preferences hold them now. An empty current
// database is the default one (and becomes the current one).
LibrarySettings fromPreferences();
// The file of the current database of the preferences, in the database folder.
QString pathFromPreferences();
// Opens the current database of the preferences (tvDatabase::openDB on its
// file in the database folder) and makes it the library the windows show;
// later starts of the program on that library hand their documents to this
// one. False after a message, as openDB.
bool openFromPreferences();
// The current library takes the settings as the preferences hold them now
// (after the user changed them).
void preferencesChanged();

} // namespace LibraryOpening

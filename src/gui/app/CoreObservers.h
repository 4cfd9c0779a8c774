#pragma once

// The windows' side of what the core tells: the import's progress sheet and
// duplicate question, the wait window, the welcome sheet, the database chooser
// after a database file was imported, the preferences sheet before a save,
// and an orderly quit. The main window observes the lists and caches itself.
namespace CoreObservers {

// Connects once; the application object calls it as it is made.
void install();

} // namespace CoreObservers

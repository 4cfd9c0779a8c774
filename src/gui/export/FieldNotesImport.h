#pragma once

// GPS > Get Field Notes...: reads the field notes of a connected Garmin drive
// (Garmin/geocache_visits.txt), or of a file the user picks when no drive has
// any, into the library (FieldNotes) and shows one summary.
namespace FieldNotesImport {

void run();

} // namespace FieldNotesImport

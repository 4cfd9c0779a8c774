#pragma once

#include "workspace/BackupJob.h"

class QWidget;

// The File menu's roads on the library shown that ask before they act: a
// backup of it, and the finds of a person the user caches with.
namespace LibraryFlows {

// File > Back Up Library...: where to (a save dialog offering "<library>
// backup <day>.rsd"), then the copy on its own thread under the progress
// sheet (Cancel leaves no file), then what was done or why not.
void backUp(QWidget *parent);
// Whether a backup is under way.
bool backupRunning();
// The steps the window's backups take: tests hold a copy between two of them.
void setBackupPace(const BackupJob::Pace &pace);

// File > Import Finds Of...: whose finds (a name, typed or one kept), then
// their My Finds file (GPX or zip), then what was kept or why not.
void importFindsOf(QWidget *parent);

} // namespace LibraryFlows

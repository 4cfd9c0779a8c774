#pragma once

#include <QDate>
#include <QString>

#include "core/database/LibraryBackup.h"
#include "workspace/Commands.h"

class Library;

// A copy of the open library at one moment, written while the window or
// another program goes on working on it; opened later as a library of its own.
namespace BackupCommands {

// The file name offered for a backup of the library on `day`: "<name> backup <yyyy-MM-dd>.<suffix>".
QString offeredName(const Library &library, const QDate &day);
// Writes the copy into `file`; never over the open library.
Outcome backUp(Library &library, const QString &file, const LibraryBackup::Steps &steps = {});
// What a copy into `file` did, said (with `imagesNote` on a line of its own:
// ImageCommands::notInTheBackup); a cancelled one is not done and says nothing.
Outcome backedUp(const QString &file, const LibraryBackup::Result &r, const QString &imagesNote = QString());

} // namespace BackupCommands

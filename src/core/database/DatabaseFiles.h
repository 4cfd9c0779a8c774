#pragma once

#include <QString>
#include <QStringList>

class LibraryHandle;

// The library files in the database folder: listing, making, renaming and
// removing them with the companions SQLite keeps beside a database.
namespace DatabaseFiles {

// The database folder (Dovrik/Trovella in the application-data folder).
QString folder();
// The names of the database files ("<name>.rsd", any case) in the folder, in
// the folder's own order.
QStringList names();
// Whether two paths are one existing file (by device and inode: any of its
// names, hard links and bind mounts too).
bool sameFile(const QString &a, const QString &b);
// Whether the library is open on the file of that database name.
bool isOpen(LibraryHandle &library, const QString &name);
// Opens the file once so SQLite finishes any change a crash left in its
// journal, then lets it go. Empty when the file is settled (or only read
// protected), else SQLite's reason (another program is writing it).
QString settle(const QString &path);
// Renames a database file with every companion SQLite keeps beside it; on a
// failure everything moved goes back.
bool renameWithCompanions(const QString &from, const QString &to);
// Makes an empty database file; false when it could not be made.
bool create(const QString &path);
// The file a first import writes beside the library file until it takes its
// place (Library::beginFirstImport); one left there is thrown away.
QString firstImportFile(const QString &libraryFile);
// Removes a database file and its companions (and a first import's file left
// beside it); false when the file stays.
bool remove(const QString &path);
// Closes the library's connection (its changes saved before by the caller).
void closeOpen(LibraryHandle &library);
} // namespace DatabaseFiles

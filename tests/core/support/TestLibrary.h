#pragma once

#include <QString>
#include <memory>

#include "core/Library.h"

struct LibrarySettings;

// The library a core test has open, held by the test support (not by any
// front end): CoreLibraryTest opens it before the test's members are made,
// and it is closed when the test ends.
Library &lib();

namespace TestLibrary {

// Opens the library file `path` with `settings` as the test's library
// (Library::open, nothing asked). The library open before has its pending
// changes saved first and is closed once the new one is open (before, when it
// is the same file). A problem fails the test with what the user would be
// told; false then.
bool open(const QString &path, const LibrarySettings &settings);
// The library testSettings() names, in the database folder.
bool open();
// Saves what is pending and closes the test's library (tvDatabase::closeDB),
// leaving none open.
void close();
// Closes the test's library as it stands, asking nothing (its connection
// commits what it can as it closes), leaving none open.
void release();
// Whether the test has a library open.
bool isOpen();
// Makes `library` the test's library; the one before is closed as it stands (none: none is open).
void hold(std::unique_ptr<Library> library);

} // namespace TestLibrary

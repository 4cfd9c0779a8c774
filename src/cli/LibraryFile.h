#pragma once

#include <QString>

class Library;

// The library the command works on, opened by its path, with the tables, indexes and upgrade the program's own open gives
// it, and the user's settings (owner, coordinate format) as the windows give
// them.
namespace LibraryFile {

// Reads the user's settings from the preferences file (start values when
// there is none; none is made) and returns the file of the current library
// they name. Empty, after the reason is told, when the file cannot be read.
QString currentLibrary();

enum class Use {
    Read,     // read only: a library another Trovella writes, or a read-only one, is opened for reading
    Write,    // the command changes the library
    Create,   // the same, and a missing file is made (said on the standard error)
};

// Opens the library at `path`. False, with the reason in `error`, when there
// is no library there (and `use` is not Create), when the file is no Trovella
// library, when another Trovella writes it and the command must write, or
// when it cannot be opened.
bool open(const QString &path, Use use, QString *error);
// The library opened; nullptr before an open and after close().
Library *library();
// Saves what is pending and closes the library.
void close();

} // namespace LibraryFile

#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <cstdio>
#include <memory>

#include "core/Library.h"
#include "core/database/tvDatabase.h"

// HOME, the XDG folders and the temporary folder pointed into `home`, so the
// program's folders and library lie there (made when missing).
inline void pointBenchHomeAt(const QString &home)
{
    QDir().mkpath(home + "/tmp");
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    qputenv("TMPDIR", (home + "/tmp").toUtf8());
}

// The library a benchmark works on, opened as the program opens one.
inline std::unique_ptr<Library> &benchLibrary()
{
    static std::unique_ptr<Library> library;
    return library;
}

inline Library &lib() { return *benchLibrary(); }

// Opens the library file `path`; a problem is printed.
inline bool openBenchLibrary(const QString &path, const LibrarySettings &settings)
{
    Library::Opened opened = Library::open(path, settings);
    if (!opened) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.text));
        return false;
    }
    benchLibrary() = std::move(opened.library);
    return true;
}

// Saves what is pending and closes the library.
inline void closeBenchLibrary()
{
    if (!benchLibrary())
        return;
    tvDatabase::closeDB(*benchLibrary());
    benchLibrary().reset();
}

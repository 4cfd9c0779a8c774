#pragma once

#include <QString>
#include <cstdio>
#include <memory>

#include "core/Library.h"
#include "core/database/tvDatabase.h"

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

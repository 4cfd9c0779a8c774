#pragma once

#include <QString>

// The kind of a file from its first bytes, in the words the import compares
// with: "XML 1.0 document text", "XML document text", "Zip archive data, ...",
// "SQLite database (Version 3)", or a short description of anything else
// ("empty", "ASCII text", "data", ...).
namespace FileKind {

// The whole type text of the file ("cannot open" when it cannot be read).
QString typeText(const QString &path);
// The type text up to its first ",".
QString kind(const QString &typeText);

bool isXmlKind(const QString &kind);
bool isZipKind(const QString &kind);
bool isSQLiteKind(const QString &kind);

} // namespace FileKind

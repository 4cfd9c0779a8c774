#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/database/Cache.h"
#include "core/database/Columns.h"

class Library;

// The exports that fill a template for each cache: the text files (one per
// cache, named after its code and name, its logs after the filled template)
// and the vCard contacts share the filling.
namespace TemplateExport {

// The columns of a "Text" template, in the order they are filled; a "vCard"
// template knows the cache's address (url) too.
const std::vector<Columns::Id> &textColumns();
const std::vector<Columns::Id> &vCardColumns();

// The filled template of one cache. The template's own text and the values
// filled before the coordinates (code and name) have "º" turned into "d", as
// the coordinates do; the values after them keep theirs. Listed HTML tags are
// then removed from the whole text. `escapeValues`: each value as a vCard
// value (an address only when it is a web or mail address). A placeholder is
// the column's SQL name, any case. Coordinates are written in the display
// format `coordFormat` (tvDatabase::convertStrFormat).
QString fillCacheTemplate(QString text, const Cache &cache, const std::vector<Columns::Id> &columns, bool escapeValues,
                          int coordFormat);

// The text of a template of the kind ("Text", "vCard") known by its display
// name: from the user's templates folder, else (a library used only from the
// command line has no copy there yet) from the templates the program carries.
// Nothing when neither holds it.
std::optional<QString> findTemplate(const QString &name, const QString &kind);

// The name of the cache's text file: its code and name without symbols.
QString textFileName(const Cache &cache);
// Writes the cache of `library` as a text file into the folder: the filled
// template, then its logs. False, with the file and the reason in `failure`, when it
// could not be written; nothing is left of a failed file. Logs that cannot
// be read are told, and the file is written without them. `extension`
// (".txt") follows the name when given; the windows' export names the file
// without one.
bool writeTextFile(Library &library, const Cache &cache, const QString &folder, const QString &templateText,
                   int coordFormat, QString *failure, const QString &extension = QString());

} // namespace TemplateExport

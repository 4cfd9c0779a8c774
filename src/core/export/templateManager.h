#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The export templates in Dovrik/Trovella/Templates: one subfolder per kind
// ("Text", "vCard"), each file a template known by the display name on its
// "//Name: ..." line. Comment lines begin with "/".
namespace templateManager {

// Only this many items of a kind's folder are examined.
constexpr int kMaxItems = 99;

// The Templates folder inside the application-data folder.
QString templatesFolder();
// The folder of a kind; empty when it does not exist.
QString kindFolder(const QString &kind);

// The display name the file carries; empty when it has none or cannot be read.
QString getTemplateName(const QString &file);
// 101 entries: entry i (1..99) holds the display name of the i-th item of the
// kind's folder when that item is a template, every other entry is empty.
// Two empty entries when the kind's folder does not exist.
QStringList populateTemplateArray(const QString &kind);
// The file name (not the path) of the first item of the kind's folder whose
// display name equals `name` ignoring case; empty when none does.
QString findFileName(const QString &name, const QString &kind);

// The template text of a file: its non-comment lines joined by line feeds,
// without a line feed after the last one. Nothing when the file cannot be read.
std::optional<QString> readTemplateText(const QString &file);

// Fills the placeholders of a template in one pass: every "#name#" whose name
// (ignoring case) `value` knows is replaced by that value. Inserted values are
// plain text and are never searched for placeholders themselves; a "#...#"
// that names nothing known stays as written.
QString fillPlaceholders(const QString &text, const std::function<std::optional<QString>(const QString &name)> &value);
// The same, telling `value` where in `text` the placeholder stands (the index of its first "#").
QString fillPlaceholdersAt(const QString &text,
                           const std::function<std::optional<QString>(const QString &name, int at)> &value);

} // namespace templateManager

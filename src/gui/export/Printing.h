#pragma once

#include <QString>

namespace CacheQueries {
class CacheRows;
}

// The HTML page of a list, made from the three templates of the set "Basic"
// in Templates/HTML: the head once, the body once per cache, the foot once.
// Placeholders are column names of the list query between two "#".
namespace Printing {

extern QString templateHeader;
extern QString templateBody;
extern QString templateFoot;

// Templates/HTML/Basic in the application-data folder.
QString templateFolder();
// Reads the three template files (a missing head or foot is empty text).
// False, after "Templates Not Loaded." naming what is missing, when the body
// template is not there.
bool loadTemplates();
// Writes the page of the list into the file, replacing it only once the page
// is complete; false (after telling the user) when the query or the writing failed.
bool generateHTML(const QString &listName, const QString &file);
// The template of the part ("head", "body" or "foot") filled from the current
// row; at the end of the rows the placeholders of known columns become empty.
// Values are HTML-escaped text: in the page's text (line feeds get "<BR>"), in
// an attribute's value (a link attribute begun by a value takes only an http,
// https or mailto address, ExportText::isSafeAddress; event handlers and styles take nothing), never
// elsewhere inside a tag.
QString processTemplate(const CacheQueries::CacheRows &rows, const QString &part);

// "&", "<", ">" and both quotes as character references.
QString escapeText(const QString &text);
// escapeText, and blanks, "=" and "`" as numeric references too.
QString escapeAttribute(const QString &text);

} // namespace Printing

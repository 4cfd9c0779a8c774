#pragma once

#include <QString>

class RecordSet;

// The HTML page of a list, made from the three templates of the set "Basic"
// in Templates/HTML: the head once, the body once per cache, the foot once.
// Placeholders are column names of the list query between two "#".
namespace Printing {

extern QString templateHeader;
extern QString templateBody;
extern QString templateFoot;

// Templates/HTML/Basic in the application-data folder.
QString templateFolder();
// Reads the three template files; a missing file leaves its text as it was.
// "Templates Not Loaded." when none of them exists.
void loadTemplates();
// Writes the page of the list into the file (replacing it).
void generateHTML(const QString &listName, const QString &file);
// The template of the part ("head", "body" or "foot") filled from the current
// row; at the end of the rows the placeholders of known columns become empty.
QString processTemplate(const RecordSet &rows, const QString &part);

} // namespace Printing

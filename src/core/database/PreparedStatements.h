#pragma once

#include <QString>
#include <QStringList>

class DatabaseRecord;
class SqlStatement;

// Statements of the library's hot paths (import, list membership), prepared
// once on tvDatabase::db and kept while that connection stays open.
namespace PreparedStatements {

// The prepared statement for the text; nullptr (with the connection's error
// set) when there is no connection or the text does not compile.
SqlStatement *get(const QString &sql);
// Inserts the record's columns into the table with a kept statement; false on
// a database error (the connection holds the message).
bool insertRecord(const QString &table, const DatabaseRecord &rec);
// Sets the record's columns (but those named in `keep`) in the rows of the
// table whose `key` column equals the record's value for it, with a kept
// statement; false on a database error.
bool updateRecord(const QString &table, const DatabaseRecord &rec, const QString &key, const QStringList &keep);
// Forgets every kept statement.
void clear();

} // namespace PreparedStatements

#pragma once

#include <QString>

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
// Forgets every kept statement.
void clear();

} // namespace PreparedStatements

#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class DatabaseRecord;
class SqlDatabase;
class SqlStatement;

// Statements of a library's hot paths (import, list membership), prepared
// once on its connection and kept while that connection stays open. Each
// library has its own (Library::statements()).
class PreparedStatements {
public:
    explicit PreparedStatements(SqlDatabase &connection) : m_db(connection) {}
    PreparedStatements(const PreparedStatements &) = delete;
    PreparedStatements &operator=(const PreparedStatements &) = delete;

    // The prepared statement for the text; nullptr (with the connection's error
    // set) when the connection is closed or the text does not compile.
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

private:
    struct Insert {
        QString table;
        QStringList columns;
        SqlStatement *statement;   // owned by m_statements
    };
    // Forgets the kept statements when the connection was closed or opened anew.
    void follow();

    SqlDatabase &m_db;
    const void *m_handle = nullptr;
    QHash<QString, std::shared_ptr<SqlStatement>> m_statements;
    std::vector<Insert> m_inserts;
};

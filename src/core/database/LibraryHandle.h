#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "core/database/LibrarySettings.h"
#include "core/platform/SqlDatabase.h"

class PreparedStatements;
class SmartStatements;

// What the code below the library's face (Library) works on an open library
// through: its connection, the statements of its hot paths kept on it, the
// settings it was handed, and the library's word on what that work meets (a
// damaged page, a write a reading would block, the connection closing, a
// failure the program cannot go on after). The queries and stores of
// core/database take this handle; what needs the whole library (its import
// job, its history, a copy between two libraries) takes the Library.
class LibraryHandle : public QObject {
    Q_OBJECT
public:
    ~LibraryHandle() override;

    SqlDatabase &connection() { return *m_db; }
    bool isReadOnly() const { return m_db->isReadOnly(); }
    // The statements of the library's hot paths, prepared once on its connection.
    PreparedStatements &statements() { return *m_statements; }
    // The statements of smart lists made for the library as it reads now.
    SmartStatements &smartStatements() { return *m_smartStatements; }

    const LibrarySettings &settings() const { return m_settings; }
    void setSettings(const LibrarySettings &settings) { m_settings = settings; }

    // A statement met a damaged page of this library (`reason`, SQLite's
    // message): said once as the open's question says it of a file it cannot open. The user
    // chooses another library (libraryChoiceRequested) or quits (quitRequested);
    // the file stays as it is.
    void damaged(const QString &reason);

signals:
    // The library is about to be written in a way that a statement still
    // reading it would block (a clean-up, a compaction): finish reading first.
    void aboutToWrite();
    // A failure after which the program cannot go on (a list it cannot read):
    // the application quits in order with this exit code.
    void quitRequested(int exitCode);
    // The library is damaged and the user wants to open another one: the
    // database chooser is shown (after the work under way has returned).
    void libraryChoiceRequested();
    // The library's connection is about to close: work reading it on a
    // connection of its own (an import's undo record) stops now.
    void closing();

protected:
    LibraryHandle(std::unique_ptr<SqlDatabase> connection, const LibrarySettings &settings);
    // The kept statements, then the connection, close.
    void closeConnection();

private:
    std::unique_ptr<SqlDatabase> m_db;
    std::unique_ptr<PreparedStatements> m_statements;
    std::unique_ptr<SmartStatements> m_smartStatements;
    LibrarySettings m_settings;
    bool m_damageSaid = false;
};

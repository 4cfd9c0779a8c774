#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <memory>

#include "core/edits/Edit.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Edits {

// The rows of a large edit's undo, kept on disk rather than in memory: a
// database of their own in a temporary file that is gone when the last
// holder lets go (or the program ends), apart from the library and its
// connections, so an edit carried out on one connection (a merge on a thread
// of its own) is taken back on another. It holds, while the edit is carried
// out, each row as it was before its first change (the first note of a row
// wins); then the pairs of the edit's undo: each row to put back and the row
// expected in its place, numbered from 0 in the order they were added.
class StoredRows {
public:
    // A new, empty store; null when the file could not be made (`error` says why).
    static std::shared_ptr<StoredRows> make(QString &error);
    ~StoredRows();
    StoredRows(const StoredRows &) = delete;
    StoredRows &operator=(const StoredRows &) = delete;

    // Notes a row as it was before the edit, unless it was noted already.
    bool noteBefore(const RowState &row);
    // How many rows were noted.
    std::size_t noted() const { return m_noted; }
    // Up to `count` noted rows after the one numbered `after` (0: from the
    // first), in the order they were noted, each with its number.
    bool notedAfter(qint64 after, int count, std::vector<std::pair<qint64, RowState>> &out);
    // The rows noted are of no use any more (their pairs are made): they go.
    bool dropNoted();

    // Adds a pair of the undo: `put` back, where `expect` is now.
    bool add(const RowState &put, const RowState &expect);
    std::size_t size() const { return m_pairs; }
    // The pair numbered `index`.
    bool pair(std::size_t index, RowState &put, RowState &expect);
    // Each pair in its order (of one table only, when `table` is given); stops at the first false.
    bool each(const QString &table, const std::function<bool(const RowState &put, const RowState &expect)> &f);
    // The writes are done: saved to its file, read from here on.
    bool seal();

    const QString &error() const { return m_error; }
    // How many stores are open in this process (each one file).
    static int open();

private:
    StoredRows() = default;
    sqlite3_stmt *prepared(const char *sql);
    bool failed();

    sqlite3 *m_db = nullptr;
    std::vector<std::pair<QByteArray, sqlite3_stmt *>> m_statements;
    std::size_t m_pairs = 0, m_noted = 0;
    bool m_writing = false;
    QString m_error;
};

} // namespace Edits

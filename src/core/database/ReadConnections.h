#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <utility>
#include <vector>

struct sqlite3;
class SqlDatabase;

// Connections of their own that read the open library, each on a thread of
// its own, all of them the library as it was at one moment, as the program's
// connection sees it: they begin reading while that connection has nothing
// pending and no other program saves anything (open() gives up when one
// does). Only a library in write-ahead-log mode is read so, where readers
// never hold up the program's own saves, or one read as a file that nobody
// changes (in a read-only place), opened as that. The connections close with this.
class ReadConnections {
public:
    ~ReadConnections();
    ReadConnections(const ReadConnections &) = delete;
    ReadConnections &operator=(const ReadConnections &) = delete;

    // Up to `most` connections, one for every `rowsEach` caches of the library
    // (at least one). Null when the library cannot be read so (see above).
    static std::unique_ptr<ReadConnections> open(SqlDatabase &main, unsigned most, qint64 rowsEach);

    int count() const { return int(m_connections.size()); }
    sqlite3 *at(int i) const { return m_connections[std::size_t(i)]; }
    // The caches' row numbers (waypoints' rowid) split into `parts` ranges
    // (first, last), in order; none for an empty library.
    std::vector<std::pair<qint64, qint64>> ranges(int parts) const;

    // The span of the caches' row numbers (about how many caches there are).
    qint64 rows() const { return m_high >= m_low ? m_high - m_low + 1 : 0; }
    // How many connections the processor is worth.
    static unsigned processors();
    // What tells that the library has been saved to since: the changes of the
    // connection `db` and the saves of every other (SQLite's data version);
    // empty when it cannot be told (never the same).
    static QByteArray savesSeen(sqlite3 *db);

private:
    ReadConnections() = default;
    std::vector<sqlite3 *> m_connections;
    qint64 m_low = 0;
    qint64 m_high = -1;
};

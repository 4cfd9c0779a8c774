#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/database/CacheListStore.h"

class CacheListFirstRows;
class ReadConnections;
class SqlDatabase;
struct sqlite3_stmt;

// Reads the rows of the whole library (the statement "select <columns> from
// waypoints") for the cache list on threads of its own, each with a
// connection of its own (ReadConnections: all of them the library as the
// program's connection sees it at the start) that reads ranges of row
// numbers; the ranges, joined in order, are the rows of the statement in its
// order. It reads twice, both times the same library: first the few columns
// that show and sort the list (CacheListFirstRows), then every column into a
// CacheListStore.
class CacheListReader {
public:
    ~CacheListReader();   // stops the reading first
    CacheListReader(const CacheListReader &) = delete;
    CacheListReader &operator=(const CacheListReader &) = delete;

    // Begins reading the rows of `statement` on the library of `main`, keeping
    // the named columns as the store does (`longColumns` are its long texts)
    // and the column "corrected" as each row's flag. The first reading keeps
    // the texts of `firstColumn` (one of `columns`; empty for none). Null when
    // the rows are better read on `main` as always: another statement, a
    // library in another journal mode, changes pending on `main`, a statement
    // that does not compile (main then says why), a save by another program
    // meanwhile.
    static std::unique_ptr<CacheListReader> start(SqlDatabase &main, const QString &statement,
                                                  const QStringList &columns, const QStringList &longColumns,
                                                  const QString &firstColumn);

    // Waits up to `ms` milliseconds (< 0: as long as it takes); true once the
    // first reading has ended (or the whole reading has, after a failure).
    bool waitFirst(int ms);
    // The first reading's rows: null before its end and after a failure or a stop.
    std::shared_ptr<CacheListFirstRows> takeFirst();
    // The second reading (every column) waits after the first until told to
    // read on, so that it takes no core from what the first rows are for.
    void readOn();
    // The same as waitFirst for the whole reading, and every column's rows. A
    // wait of any length but 0 tells the second reading to read on.
    bool wait(int ms);
    std::shared_ptr<CacheListStore> takeStore();
    // The kept columns' texts of the rows of these numbers (in the order
    // given; an empty row for one not found), read side by side on the
    // reader's connections between the first reading and the second, while
    // those are idle (a few rows: the first ones the list shows). Empty at
    // any other time.
    std::vector<std::vector<QByteArray>> rowTexts(const std::vector<qint64> &rowids);
    // What went wrong (SQLite's result code and message); 0 when nothing did.
    int errorCode() const;
    QString errorMessage() const;

    // Stops the reading (no rows come of it) and waits for its threads.
    void stop();
    // Stops every reading under way: before the library's file is closed or renamed.
    static void stopAll();
    // This thread (and those it starts) yields the processor to the window's,
    // which draws meanwhile.
    static void runBehindTheWindow();

private:
    struct Connection;
    CacheListReader() = default;
    void run();
    // A row not available or archived (the others are "True" and "False").
    struct RowState {
        qint64 row;
        bool unavailable, archived;
    };
    // The states of the rows first..last, by row number; false (told) when the reading failed.
    bool readStates(Connection &c, qint64 first, qint64 last, std::vector<RowState> &states);
    // The row `stmt` is on (the first reading's columns) behind `part`'s rows.
    void appendFirst(CacheListFirstRows &part, sqlite3_stmt *stmt, const std::vector<RowState> &states);
    void readFirst(Connection &c);
    // Splits the codes of the list's index into ranges of about as many rows
    // each (m_codeRanges), looked up on the first `connections` connections.
    void splitCodes(std::size_t connections);
    // The first reading of the rows of the code range r from the list's index.
    void readCodes(Connection &c, std::size_t r, CacheListFirstRows &part);
    void readAll(Connection &c);
    // Runs `read` on the first `most` connections at once, each taking the next range until none is left.
    void runOnConnections(void (CacheListReader::*read)(Connection &), std::size_t most);
    // The parts of the first reading from the list's index merged in the order of their row numbers.
    void mergeCodeParts(CacheListFirstRows &first);
    void failed(Connection &c);

    QStringList m_columns;
    QStringList m_longColumns;
    int m_firstColumn = -1;
    std::unique_ptr<ReadConnections> m_open;
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::vector<std::pair<qint64, qint64>> m_ranges;   // first and last row number of each range
    std::vector<std::pair<qint64, qint64>> m_firstRanges;   // the same for the first reading
    // The codes (from, before; the last to the end) each part of the first reading from the list's index holds.
    std::vector<std::pair<QByteArray, QByteArray>> m_codeRanges;
    std::vector<std::unique_ptr<CacheListFirstRows>> m_firstParts;
    std::vector<RowState> m_codeStates;   // by codes: the states of the rows not available or archived
    std::vector<std::unique_ptr<CacheListStore>> m_parts;
    std::shared_ptr<CacheListStore::Spill> m_spill;   // the file the parts' long texts go to
    std::atomic<std::size_t> m_nextRange{0};
    std::atomic<bool> m_stop{false};

    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_firstDone = false;
    bool m_readOn = false;   // the second reading may begin
    bool m_done = false;
    std::shared_ptr<CacheListFirstRows> m_first;
    std::shared_ptr<CacheListStore> m_store;
    int m_errorCode = 0;
    QString m_errorMessage;
};

#pragma once

#include <QByteArray>
#include <QStringList>

#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/database/UserColumns.h"

class ReadConnections;
class SqlDatabase;

// The values of a library's user columns as the cache list shows them: every
// cache's value of each column, read in one statement on a thread of its own
// (a connection of ReadConnections) while the list's rows are read, so the
// window never looks a value up row by row. Where the library cannot be read
// so (changes pending, another journal mode), or for a few caches named, they
// are read on the program's connection at the start instead.
class UserColumnValues {
public:
    struct Values {
        std::vector<UserColumns::Column> columns;   // in the library's order
        // Each cache's values by its code, one per column (empty: none).
        std::unordered_map<QByteArray, std::vector<QByteArray>> byCode;
        // The value of the column numbered `column` (in `columns`) of the cache; empty when none.
        QByteArray value(QByteArrayView code, int column) const;
    };

    ~UserColumnValues();   // waits for the reading
    UserColumnValues(const UserColumnValues &) = delete;
    UserColumnValues &operator=(const UserColumnValues &) = delete;

    // Begins reading the values of `columns` (none: null) for every cache, or
    // with `codes` for those caches alone.
    static std::unique_ptr<UserColumnValues> start(SqlDatabase &main, std::vector<UserColumns::Column> columns,
                                                   const QStringList *codes = nullptr);
    // Waits for the reading's end; the values read (those of a failed reading: none).
    std::shared_ptr<const Values> take();

    // The number a value of a number or date column sorts by: the number
    // (a decimal point or comma), or the day and time as ListColumns::dayNumber
    // gives them; a value that is none, or no value, comes before every other.
    static double sortNumber(UserColumns::Type type, QByteArrayView value);

private:
    UserColumnValues() = default;
    void readOn(SqlDatabase &main, const QStringList *codes);

    std::shared_ptr<Values> m_values;
    std::unique_ptr<ReadConnections> m_open;
    std::thread m_thread;
};

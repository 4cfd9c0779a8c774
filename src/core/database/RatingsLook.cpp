/*
 * Tells whether any waypoint's terrain or difficulty is the empty text. It splits the waypoints'
 * rowid span among read connections, each scanned on a thread of its own: 40,000 rows at 16384 per
 * look give two connections, and there are never more than four or more than the processors.
 * anyEmpty() waits for the answer. mendLater() runs the look on a std::thread and posts the result
 * back as looked(), and DatabaseCleanup runs unless the answer is 0.
 */
#include "core/database/RatingsLook.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/database/LibraryHandle.h"
#include "core/database/ReadConnections.h"
#include "core/database/tvDatabase.h"

namespace {

// Rows a thread looks at before another one is worth starting.
const qint64 kRowsPerLook = 16384;
const unsigned kLooksAtMost = 4;

std::unique_ptr<ReadConnections> openReaders(SqlDatabase &db)
{
    return ReadConnections::open(db, std::min(kLooksAtMost, ReadConnections::processors()), kRowsPerLook);
}

int told(const std::optional<bool> &found)
{
    // Maps the answer to the signal's code: true 1, false 0, none -1.
    return found ? int(*found) : -1;
}

} // namespace

RatingsLook::RatingsLook(QObject *parent) : QObject(parent) {}

RatingsLook::~RatingsLook()
{
    if (m_thread.joinable())
        m_thread.join();
}

std::optional<bool> RatingsLook::anyEmptyIn(const ReadConnections &readers)
{
    // There is one range per connection, and look i uses connection i, so no connection is shared
    // between threads.
    const std::vector<std::pair<qint64, qint64>> ranges = readers.ranges(readers.count());
    std::vector<int> found(ranges.size(), -1);   // 1 found, 0 none, -1 failed
    const auto look = [&](std::size_t i) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(readers.at(int(i)),
                               "select 1 from waypoints where rowid between ?1 and ?2 "
                               "and (terrain='' or difficulty='') limit 1",
                               -1, &stmt, nullptr)
            == SQLITE_OK) {
            sqlite3_bind_int64(stmt, 1, ranges[i].first);
            sqlite3_bind_int64(stmt, 2, ranges[i].second);
            const int rc = sqlite3_step(stmt);
            found[i] = rc == SQLITE_ROW ? 1 : rc == SQLITE_DONE ? 0 : -1;
        }
        sqlite3_finalize(stmt);
    };
    std::vector<std::thread> threads;
    // The ranges after the first go to new threads while this thread scans the first.
    for (std::size_t i = 1; i < ranges.size(); ++i)
        threads.emplace_back(look, i);
    // With no waypoints there are no ranges, and the answer is false.
    if (!ranges.empty())
        look(0);
    for (std::thread &t : threads)
        t.join();
    bool any = false;
    for (const int f : found) {
        // One failed range leaves the answer unknown, even when another range found an empty
        // rating.
        if (f < 0)
            return std::nullopt;
        any = any || f == 1;
    }
    return any;
}

std::optional<bool> RatingsLook::anyEmpty(SqlDatabase &db)
{
    const std::unique_ptr<ReadConnections> readers = openReaders(db);
    return readers ? anyEmptyIn(*readers) : std::nullopt;
}

void RatingsLook::mendLater(LibraryHandle &library)
{
    std::shared_ptr<ReadConnections> readers = openReaders(library.connection());
    if (!readers) {
        // Not readable so (an older library in another journal mode): mended as the clean-up always did.
        tvDatabase::DatabaseCleanup(library);
        return;
    }
    auto *look = new RatingsLook(&library);
    // With the library as context, the slot runs on the library's thread and is dropped if the
    // library is gone.
    connect(look, &RatingsLook::looked, &library, [&library, look](int found) {
        look->deleteLater();
        if (found != 0)
            tvDatabase::DatabaseCleanup(library);
    });
    // readers moves into the thread, so its connections are used by that thread alone.
    look->m_thread = std::thread([look, readers = std::move(readers)]() mutable {
        const int found = told(anyEmptyIn(*readers));
        readers.reset();   // the connections close before the answer is handled
        QMetaObject::invokeMethod(look, [look, found] { emit look->looked(found); }, Qt::QueuedConnection);
    });
}

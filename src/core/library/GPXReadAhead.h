#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "core/library/GPXReader.h"

// A GPXReader that runs on a worker thread of its own, a bounded number of
// waypoints ahead of its user, so that reading the file and storing its caches
// overlap. The worker touches nothing but the file; the caller takes whole
// waypoints with next(), as from GPXReader.
class GPXReadAhead {
public:
    GPXReadAhead() = default;
    ~GPXReadAhead();
    GPXReadAhead(const GPXReadAhead &) = delete;
    GPXReadAhead &operator=(const GPXReadAhead &) = delete;

    // Starts reading the file; false (and errorString) when it cannot be opened.
    // `prepare` runs on the worker on each waypoint before it is handed out.
    bool open(const QString &path, std::function<void(GPXWaypoint &)> prepare = {});
    // The next waypoint, waiting for the worker when it is behind; false at
    // the end of the document or at an error.
    bool next(GPXWaypoint &w);
    bool hasError() const;
    QString errorString() const;
    int percent() const { return m_percent.load(); }
    // Stops the worker and forgets the file.
    void close();

private:
    void work(QString path, std::function<void(GPXWaypoint &)> prepare);

    static constexpr std::size_t Capacity = 128;
    static constexpr std::size_t Batch = 16;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<GPXWaypoint> m_ready;
    std::thread m_worker;
    bool m_opened = false;     // the worker has tried to open the file
    bool m_openOk = false;
    bool m_finished = false;   // the worker has read its last waypoint
    bool m_stop = false;
    bool m_producerWaits = false;   // the worker waits for room
    bool m_consumerWaits = false;   // next() waits for a waypoint
    bool m_error = false;
    QString m_errorString;
    std::atomic<int> m_percent{0};
};

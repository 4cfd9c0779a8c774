#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "core/library/GPXReader.h"

// A GPXReader (or, for a GSAK database, a GsakSource) that runs on a worker thread of its own, a bounded number of
// waypoints ahead of its user, so that reading the file and storing its caches
// overlap. The worker touches nothing but the file; the caller takes whole
// waypoints with next(), as from GPXReader. They pass between the threads in
// batches, and the waypoints the caller is done with go back to the worker,
// which frees them: memory is then freed by the thread that took it, and the
// threads seldom wait for the allocator's lock or for each other. With a
// `prepare` step, a second worker runs it on each batch while the first reads
// on, and frees what it made (GPXWaypoint::dropMadeAhead) before the first
// frees the rest.
class GPXReadAhead {
public:
    GPXReadAhead() = default;
    ~GPXReadAhead();
    GPXReadAhead(const GPXReadAhead &) = delete;
    GPXReadAhead &operator=(const GPXReadAhead &) = delete;

    // Starts reading the file; false (and errorString) when it cannot be opened.
    // `prepare` runs on each waypoint before it is handed out, on a thread of
    // its own (never two waypoints at once).
    bool open(const QString &path, std::function<void(GPXWaypoint &)> prepare = {});
    // The next waypoint, waiting for the worker when it is behind; false at
    // the end of the document or at an error.
    bool next(GPXWaypoint &w);
    bool hasError() const;
    QString errorString() const;
    int percent() const { return m_percent.load(); }
    // What a database of another program held that was not read (GsakReader::notRead), once it is read to its end.
    QStringList notRead() const;
    // Stops the worker and forgets the file.
    void close();

private:
    void work(QString path, std::function<void(GPXWaypoint &)> prepare);
    // Reads the waypoints of a source (a GPX document, a GSAK database) in batches.
    template <class Source>
    void pump(Source &reader, const QString &path, const std::function<void(GPXWaypoint &)> &prepare);
    void prepareBatches(const std::function<void(GPXWaypoint &)> &prepare);

    using Batch = std::vector<GPXWaypoint>;
    static constexpr std::size_t Capacity = 8;     // batches read ahead
    static constexpr std::size_t BatchSize = 16;   // waypoints in a batch
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_parsed;     // read, for the prepare step (when there is one)
    std::deque<Batch> m_ready;      // read and prepared, for the caller
    std::vector<Batch> m_spent;     // done with, for the worker to free (the prepare step's first, if any)
    std::vector<Batch> m_spentPrepared;   // done with and freed of what the prepare step made
    Batch m_taken;                  // the caller's batch: the next ones from m_takenAt on, spent ones before
    std::size_t m_takenAt = 0;
    std::thread m_worker;
    bool m_opened = false;     // the worker has tried to open the file
    bool m_openOk = false;
    bool m_parsedAll = false;  // the reading worker has read its last waypoint
    bool m_finished = false;   // ... and every waypoint is in m_ready
    bool m_stop = false;
    bool m_error = false;
    QString m_errorString;
    QStringList m_notRead;
    std::atomic<int> m_percent{0};
};

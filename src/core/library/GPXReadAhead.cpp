#include "core/library/GPXReadAhead.h"

#include "core/library/GsakSource.h"

namespace {
QStringList notReadOf(const GPXReader &) { return {}; }
QStringList notReadOf(const GsakSource &source) { return source.notRead(); }
} // namespace

GPXReadAhead::~GPXReadAhead() { close(); }

bool GPXReadAhead::open(const QString &path, std::function<void(GPXWaypoint &)> prepare)
{
    close();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_opened = m_openOk = m_parsedAll = m_finished = m_stop = m_error = false;
        m_errorString.clear();
        m_notRead.clear();
    }
    m_percent = 0;
    m_worker = std::thread(&GPXReadAhead::work, this, path, std::move(prepare));
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_opened; });
    return m_openOk;
}

void GPXReadAhead::work(QString path, std::function<void(GPXWaypoint &)> prepare)
{
    if (GsakReader::takenAsGsak(path)) {
        GsakSource source;
        pump(source, path, prepare);
        return;
    }
    GPXReader reader;
    pump(reader, path, prepare);
}

template <class Source>
void GPXReadAhead::pump(Source &reader, const QString &path, const std::function<void(GPXWaypoint &)> &prepare)
{
    const bool ok = reader.open(path);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_opened = true;
        m_openOk = ok;
        if (!ok) {
            m_error = true;
            m_errorString = reader.errorString();
            m_parsedAll = m_finished = true;
        }
    }
    m_changed.notify_all();
    if (!ok)
        return;
    std::thread preparer;
    if (prepare)
        preparer = std::thread(&GPXReadAhead::prepareBatches, this, std::cref(prepare));
    std::deque<Batch> &out = prepare ? m_parsed : m_ready;
    Batch batch;
    batch.reserve(BatchSize);
    for (;;) {
        GPXWaypoint w;
        const bool got = reader.next(w);
        m_percent = reader.percent();
        if (got) {
            batch.push_back(std::move(w));
            if (batch.size() < BatchSize)
                continue;
        }
        std::vector<Batch> spent;
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_stop && out.size() >= Capacity)
            m_changed.wait(lock, [this, &out] { return m_stop || out.size() < Capacity / 2; });
        if (m_stop)
            break;
        if (!batch.empty())
            out.push_back(std::move(batch));
        spent.swap(prepare ? m_spentPrepared : m_spent);
        if (!got) {
            m_parsedAll = true;
            m_finished = !prepare;
            m_error = reader.hasError();
            m_errorString = reader.errorString();
            m_notRead = notReadOf(reader);
        }
        lock.unlock();
        m_changed.notify_all();
        if (!got)
            break;
        spent.clear();   // freed here, where it was allocated
        batch = Batch();
        batch.reserve(BatchSize);
    }
    if (preparer.joinable())
        preparer.join();
}

void GPXReadAhead::prepareBatches(const std::function<void(GPXWaypoint &)> &prepare)
{
    for (;;) {
        Batch batch;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop || !m_parsed.empty() || m_parsedAll; });
            if (m_stop)
                return;
            if (m_parsed.empty()) {
                m_finished = true;   // the reading worker said how it ended
                lock.unlock();
                m_changed.notify_all();
                return;
            }
            batch = std::move(m_parsed.front());
            m_parsed.pop_front();
        }
        m_changed.notify_all();   // room for the reading worker
        for (GPXWaypoint &w : batch)
            prepare(w);
        std::vector<Batch> spent;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stop || m_ready.size() < Capacity; });
        if (m_stop)
            return;
        m_ready.push_back(std::move(batch));
        spent.swap(m_spent);
        lock.unlock();
        m_changed.notify_all();
        if (spent.empty())
            continue;
        // What this thread made is freed here; the reading worker frees the rest.
        for (Batch &b : spent)
            for (GPXWaypoint &w : b)
                w.dropMadeAhead();
        lock.lock();
        for (Batch &b : spent)
            m_spentPrepared.push_back(std::move(b));
    }
}

bool GPXReadAhead::next(GPXWaypoint &w)
{
    // The caller's earlier waypoint takes the place of the one handed out.
    if (m_takenAt < m_taken.size()) {
        std::swap(w, m_taken[m_takenAt++]);
        return true;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_worker.joinable())
        return false;
    if (!m_taken.empty())
        m_spent.push_back(std::move(m_taken));
    m_taken.clear();
    m_takenAt = 0;
    if (m_ready.empty() && !m_finished)
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_finished; });
    if (m_ready.empty())
        return false;
    m_taken = std::move(m_ready.front());
    m_ready.pop_front();
    lock.unlock();
    m_changed.notify_all();
    std::swap(w, m_taken[m_takenAt++]);
    return true;
}

bool GPXReadAhead::hasError() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error && m_ready.empty() && m_takenAt >= m_taken.size();
}

QStringList GPXReadAhead::notRead() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_notRead;
}

QString GPXReadAhead::errorString() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_errorString;
}

void GPXReadAhead::close()
{
    if (m_worker.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_worker.join();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_parsed.clear();
    m_ready.clear();
    m_spent.clear();
    m_spentPrepared.clear();
    m_taken.clear();
    m_takenAt = 0;
}

#include "core/library/GPXReadAhead.h"

GPXReadAhead::~GPXReadAhead() { close(); }

bool GPXReadAhead::open(const QString &path, std::function<void(GPXWaypoint &)> prepare)
{
    close();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_opened = m_openOk = m_finished = m_stop = m_error = false;
        m_errorString.clear();
        m_ready.clear();
    }
    m_percent = 0;
    m_worker = std::thread(&GPXReadAhead::work, this, path, std::move(prepare));
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_opened; });
    return m_openOk;
}

void GPXReadAhead::work(QString path, std::function<void(GPXWaypoint &)> prepare)
{
    GPXReader reader;
    const bool ok = reader.open(path);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_opened = true;
        m_openOk = ok;
        if (!ok) {
            m_error = true;
            m_errorString = reader.errorString();
            m_finished = true;
        }
    }
    m_changed.notify_all();
    if (!ok)
        return;
    GPXWaypoint w;
    for (;;) {
        const bool got = reader.next(w);
        m_percent = reader.percent();
        if (got && prepare)
            prepare(w);
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!got) {
            m_finished = true;
            m_error = reader.hasError();
            m_errorString = reader.errorString();
            lock.unlock();
            m_changed.notify_all();
            return;
        }
        if (!m_stop && m_ready.size() >= Capacity) {
            m_producerWaits = true;
            m_changed.wait(lock, [this] { return m_stop || m_ready.size() < Capacity / 2; });
            m_producerWaits = false;
        }
        if (m_stop)
            return;
        m_ready.push_back(std::move(w));
        const bool wake = m_consumerWaits && m_ready.size() >= Batch;
        lock.unlock();
        if (wake)
            m_changed.notify_all();
        w = GPXWaypoint();
    }
}

bool GPXReadAhead::next(GPXWaypoint &w)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_worker.joinable())
        return false;
    if (m_ready.empty() && !m_finished) {
        m_consumerWaits = true;
        // Woken for a batch, not for every waypoint.
        m_changed.wait(lock, [this] { return m_ready.size() >= Batch || m_finished; });
        m_consumerWaits = false;
    }
    if (m_ready.empty())
        return false;
    w = std::move(m_ready.front());
    m_ready.pop_front();
    const bool wake = m_producerWaits && m_ready.size() < Capacity / 2;
    lock.unlock();
    if (wake)
        m_changed.notify_all();
    return true;
}

bool GPXReadAhead::hasError() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error && m_ready.empty();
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
    m_ready.clear();
}

#include "core/platform/CooperativeJob.h"

CooperativeJob::CooperativeJob(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(0);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CooperativeJob::tick);
}

void CooperativeJob::run()
{
    if (m_running)
        return;
    m_running = true;
    m_started = false;
    m_killed = false;
    m_timer.start();
}

void CooperativeJob::kill()
{
    if (!m_running)
        return;
    m_killed = true;
    m_timer.stop();
    m_running = false;
    emit finished();
}

void CooperativeJob::tick()
{
    if (!m_running)
        return;
    if (!m_started) {
        m_started = true;
        begin();
        if (m_killed || !m_running)
            return;
    }
    QElapsedTimer clock;
    clock.start();
    do {
        if (!step()) {
            if (!m_killed && m_running)
                end();
            return;
        }
        if (m_killed || !m_running)
            return;
    } while (clock.elapsed() < m_sliceMs);
    m_timer.start();
}

void CooperativeJob::end()
{
    m_running = false;
    finish();
    emit finished();
}

void CooperativeJob::runToEnd()
{
    if (!m_running)
        run();
    m_timer.stop();
    if (!m_started) {
        m_started = true;
        begin();
    }
    while (m_running && !m_killed) {
        if (!step()) {
            if (!m_killed && m_running)
                end();
            return;
        }
    }
}

/*
 * Wraps one single-shot QTimer: start() restarts it with the current interval, and the timer's
 * timeout is forwarded as Countdown::timeout.
 */
#include "gui/maps/Countdown.h"

TimerCountdown::TimerCountdown(QObject *parent) : Countdown(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Countdown::timeout);
}

void TimerCountdown::start()
{
    m_timer.start(interval());
}

void TimerCountdown::stop()
{
    m_timer.stop();
}

bool TimerCountdown::isActive() const
{
    return m_timer.isActive();
}

int TimerCountdown::remainingTime() const
{
    return m_timer.remainingTime();
}

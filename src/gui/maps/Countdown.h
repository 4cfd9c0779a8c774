#pragma once

#include <QObject>
#include <QTimer>

// A single-shot countdown: start() runs the full interval afresh, stop() ends
// it, and timeout() is emitted once when it runs out.
//
// The map window throttles its page requests with one. It holds a real timer
// (TimerCountdown); a test that must decide when the throttle fires hands the
// window a countdown of its own that runs on the test's clock.
class Countdown : public QObject {
    Q_OBJECT
public:
    explicit Countdown(QObject *parent = nullptr) : QObject(parent) {}

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // Milliseconds left; -1 when not running.
    virtual int remainingTime() const = 0;

    int interval() const { return m_interval; }
    void setInterval(int ms) { m_interval = ms; }

signals:
    void timeout();

private:
    int m_interval = 0;
};

// A countdown on a QTimer of the event loop.
class TimerCountdown : public Countdown {
    Q_OBJECT
public:
    explicit TimerCountdown(QObject *parent = nullptr);

    void start() override;
    void stop() override;
    bool isActive() const override;
    int remainingTime() const override;

private:
    QTimer m_timer;
};

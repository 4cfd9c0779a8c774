#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Long work done in small whole steps on the GUI thread. A zero-interval timer
// runs steps until about 15 ms have passed, then gives the event loop its turn.
// The timer is stopped while a step runs, so a modal dialog inside a step cannot
// re-enter the job. kill() stops the job before its next step; a killed job
// does not run finish().
class CooperativeJob : public QObject {
    Q_OBJECT
public:
    explicit CooperativeJob(QObject *parent = nullptr);

    void run();            // starts the job (begin() runs at the first tick)
    void kill();
    bool isRunning() const { return m_running; }
    bool wasKilled() const { return m_killed; }
    // Runs the whole job at once (tests and benchmarks); returns when it has ended.
    void runToEnd();
    void setSliceMs(int ms) { m_sliceMs = ms; }

signals:
    void finished();       // after finish() has run, or after a kill

protected:
    virtual void begin() {}
    // One whole step; returns false when there is nothing more to do.
    virtual bool step() = 0;
    // The end steps of a job that was not killed.
    virtual void finish() {}

private:
    void tick();
    void end();

    QTimer m_timer;
    bool m_running = false;
    bool m_started = false;
    bool m_killed = false;
    int m_sliceMs = 15;
};

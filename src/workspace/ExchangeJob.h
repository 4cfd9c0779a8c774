#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

#include "core/exchange/Exchange.h"
#include "workspace/Commands.h"

class Library;
class QThread;

// The merge of the other machines' files on a thread of its own (the
// program's start): begun on the library's thread, the files read and the
// records written there on a connection of its own, in one transaction, so
// the window goes on answering; then its step of Undo kept, this machine's
// file written when asked, and what came in said. Cancel stops it between two
// steps, or the statement under way, and leaves the library's values as they
// were (and writes nothing): the next exchange merges again.
class ExchangeJob : public QObject {
    Q_OBJECT
public:
    // A hook run on the job's thread each time it says how far it is: a test holds the work there.
    using Between = std::function<void(int percent)>;

    // What follows a merge that was done: nothing (the program's start), or
    // this machine's file written (File > Exchange Now), on the library's thread.
    enum class Then { Nothing, Write };

    ExchangeJob(Library &library, const Exchange::Options &options, Then then = Then::Nothing,
                const Between &between = {}, QObject *parent = nullptr);
    ~ExchangeJob() override;   // work still under way is cancelled and waited for

    // Begins on the library's thread and goes on on its own; a merge that
    // cannot begin still ends through finished().
    void start();
    void cancel();
    bool isRunning() const { return m_running; }
    bool wasCancelled() const { return m_cancelled; }
    // Once finished: what the merge did, and as the status line says it.
    const Exchange::Result &result() const { return m_result; }
    Outcome outcome() const;

signals:
    void progress(int percent);
    void finished();

private:
    void ended();

    Library &m_library;
    Exchange::Options m_options;
    Then m_then;
    Between m_between;
    std::unique_ptr<Exchange::Merge> m_merge;
    QThread *m_thread = nullptr;
    std::atomic_bool m_cancel{false};
    std::atomic_int m_lastPercent{-1};
    bool m_running = false;
    bool m_cancelled = false;
    Exchange::Result m_result;
};

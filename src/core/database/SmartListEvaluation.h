#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/database/SmartSql.h"
#include "core/database/SmartStatements.h"

class LibraryHandle;
class ReadConnections;

// The statement of a smart list (SmartListManager::CreateSmartSQL) made on a
// thread of its own, which reads the library on a connection of its own as
// the program's connection reads it when the work starts: the caches its
// place rules find along a route or inside an area are looked up there while
// the window goes on. Once made, the statement is kept in the library
// (SmartStatements) when the library still reads as it did, so the list's
// statement is that one, the same as the program's connection would have made.
class SmartListEvaluation {
public:
    // Starts making the statement of the smart list `listName` (what is
    // pending is saved first, without waiting). Null when there is nothing to
    // make here: the list is no smart list, its statement is kept already, or
    // the library cannot be read so now (ReadConnections); the list's
    // statement is then made on the program's connection, as always.
    static std::unique_ptr<SmartListEvaluation> start(LibraryHandle &library, const QString &listName,
                                                      QDate today = QDate::currentDate());
    // Stops the work (a statement under way is interrupted) and waits for its thread.
    ~SmartListEvaluation();
    SmartListEvaluation(const SmartListEvaluation &) = delete;
    SmartListEvaluation &operator=(const SmartListEvaluation &) = delete;

    // Waits up to `ms` milliseconds (-1: until it is made); true once it is made.
    bool wait(int ms);
    // Once made: keeps the statement in `library` when the library still reads
    // as it did and making it had nothing to tell (a message is told by the
    // program's connection making it again). Whether it was kept.
    bool keep(LibraryHandle &library);

    // What runs on the thread of each evaluation before it reads, handed the
    // flag that says the evaluation is to stop (null: nothing). Tests hold the work there.
    using WorkerHook = std::function<void(const std::atomic<bool> &stop)>;
    static void setWorkerHook(WorkerHook hook);

private:
    SmartListEvaluation() = default;
    void work(WorkerHook hook);

    std::unique_ptr<ReadConnections> m_reader;
    SmartStatements::Key m_key;
    QByteArray m_reading;   // the library as the program's connection read it
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_madeSignal;
    bool m_made = false;
    SmartListManager::SmartStatement m_statement;
    std::thread m_thread;
};

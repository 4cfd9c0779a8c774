#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

#include "core/database/LibraryBackup.h"
#include "workspace/Commands.h"

class Library;
class QThread;

// The backup of the open library on a thread of its own, so the window goes
// on answering: the moment copied is taken when it starts, the copy goes step
// by step with its progress, and a cancel between two steps leaves no file.
class BackupJob : public QObject {
    Q_OBJECT
public:
    // The size of its steps and a hook run on its thread between two of them
    // (pages copied, pages in all): a test holds the copy there.
    struct Pace {
        int pages = 1024;
        std::function<void(int copied, int total)> between;
    };

    BackupJob(Library &library, const QString &file, const Pace &pace, QObject *parent = nullptr);
    ~BackupJob() override;   // a copy still under way is cancelled and waited for

    // Begins the copy on the library's thread and goes on on its own; an
    // outcome that says no at once still arrives through finished().
    void start();
    void cancel() { m_cancel = true; }
    bool isRunning() const { return m_running; }
    // What it did, once finished: the backup command's outcome; not done and
    // silent after a cancel.
    Outcome outcome() const { return m_outcome; }
    bool wasCancelled() const { return m_cancelled; }

signals:
    void progress(int percent);
    void finished();

private:
    void ended(const LibraryBackup::Result &r);

    Library &m_library;
    QString m_file;
    Pace m_pace;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
    bool m_running = false;
    bool m_cancelled = false;
    Outcome m_outcome;
};

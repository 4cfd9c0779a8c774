#include "BackupJob.h"

#include <QMetaObject>
#include <QThread>

#include "core/Library.h"
#include "workspace/BackupCommands.h"
#include "workspace/ImageCommands.h"

BackupJob::BackupJob(Library &library, const QString &file, const Pace &pace, QObject *parent)
    : QObject(parent), m_library(library), m_file(file), m_pace(pace)
{
}

BackupJob::~BackupJob()
{
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
        delete m_thread;
    }
}

void BackupJob::start()
{
    if (m_running || m_thread)
        return;
    m_running = true;
    const LibraryBackup::Source source = LibraryBackup::begin(m_library.connection(), m_file);
    if (!source.reader) {
        LibraryBackup::Result refused;
        refused.problem = source.problem;
        QMetaObject::invokeMethod(this, [this, refused] { ended(refused); }, Qt::QueuedConnection);
        return;
    }
    LibraryBackup::Steps steps;
    steps.pages = m_pace.pages;
    steps.between = [this](int copied, int total) {
        emit progress(total > 0 ? int(qint64(copied) * 100 / total) : 0);
        if (m_pace.between)
            m_pace.between(copied, total);
        return !m_cancel;
    };
    m_thread = QThread::create([this, source, steps] {
        const LibraryBackup::Result r = LibraryBackup::copy(source, steps);
        QMetaObject::invokeMethod(this, [this, r] { ended(r); }, Qt::QueuedConnection);
    });
    m_thread->start();
}

void BackupJob::ended(const LibraryBackup::Result &r)
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    m_running = false;
    m_cancelled = r.cancelled;
    m_outcome = BackupCommands::backedUp(m_file, r, r.ok ? ImageCommands::notInTheBackup(m_library) : QString());
    emit finished();
}

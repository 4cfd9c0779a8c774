#include "workspace/ExchangeJob.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "core/Library.h"
#include "workspace/ExchangeCommands.h"

ExchangeJob::ExchangeJob(Library &library, const Exchange::Options &options, Then then, const Between &between,
                         QObject *parent)
    : QObject(parent), m_library(library), m_options(options), m_then(then), m_between(between)
{
}

ExchangeJob::~ExchangeJob()
{
    if (m_thread) {
        cancel();
        m_thread->wait();
        delete m_thread;
    }
}

void ExchangeJob::cancel()
{
    m_cancel = true;
    // A long statement under way stops too; its transaction is rolled back.
    if (m_merge && m_running)
        m_merge->interrupt();
}

void ExchangeJob::start()
{
    if (m_running || m_thread)
        return;
    m_running = true;
    m_merge = std::make_unique<Exchange::Merge>(m_library, m_options);
    if (!m_merge->begun()) {
        QMetaObject::invokeMethod(this, [this] { ended(); }, Qt::QueuedConnection);
        return;
    }
    emit progress(0);
    m_thread = QThread::create([this] {
        m_merge->carryOutAlone([this](int percent) {
            if (m_lastPercent.exchange(percent) != percent)
                QMetaObject::invokeMethod(this, [this, percent] { emit progress(percent); }, Qt::QueuedConnection);
            if (m_between)
                m_between(percent);
            return !m_cancel;
        });
        QMetaObject::invokeMethod(this, [this] { ended(); }, Qt::QueuedConnection);
    });
    m_thread->start();
}

void ExchangeJob::ended()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    m_running = false;
    const bool stopped = m_merge->stopped();
    m_result = m_merge->end();
    m_merge.reset();
    // A statement the cancel interrupted failed: that too is a cancel.
    m_cancelled = stopped || (m_cancel && !m_result.done);
    if (m_cancelled) {
        // Nothing came in: no machine is named as heard.
        m_result.done = false;
        m_result.machines.clear();
        m_result.cameIn.clear();
        m_result.conflicts = 0;
        m_result.problems = QStringList{
            m_then == Then::Write
                ? QCoreApplication::translate("ExchangeJob", "The exchange was cancelled: nothing of the other machines came in, and "
                                                             "this machine's file was not written.")
                : QCoreApplication::translate(
                      "ExchangeJob", "The exchange was cancelled: nothing of the other machines came in. The next start merges their files again.")};
    } else if (m_then == Then::Write) {
        m_result = ExchangeCommands::writeAfter(m_library, m_options, std::move(m_result));
    }
    emit finished();
}

Outcome ExchangeJob::outcome() const { return ExchangeCommands::printed(m_result, false); }

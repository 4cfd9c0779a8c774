#include "core/database/SmartListEvaluation.h"

#include <QVariant>
#include <sqlite3.h>

#include <chrono>
#include <limits>

#include "core/database/LibraryHandle.h"
#include "core/database/ReadConnections.h"
#include "core/database/tvDatabase.h"
#include "core/platform/SqlDatabase.h"

namespace {

SmartListEvaluation::WorkerHook &workerHook()
{
    static SmartListEvaluation::WorkerHook hook;
    return hook;
}

// The list's rules when it is a smart list.
std::optional<QString> smartDescription(SqlDatabase &db, const QString &listName)
{
    std::unique_ptr<SqlStatement> st =
        db.prepare(QStringLiteral("select smart, xmldescription from cachelistkeys where cachelistname=?1"));
    if (!st || !st->isValid())
        return std::nullopt;
    st->bindText(1, listName);
    // Read as the list's statement reads it (tvDatabase::buildQuery).
    if (!st->next() || !QVariant(st->text(0)).toBool())
        return std::nullopt;
    return st->text(1);
}

// Stops every statement of the connection once the evaluation is told to stop.
int stopWanted(void *stop) { return static_cast<std::atomic<bool> *>(stop)->load() ? 1 : 0; }

} // namespace

void SmartListEvaluation::setWorkerHook(WorkerHook hook) { workerHook() = std::move(hook); }

std::unique_ptr<SmartListEvaluation> SmartListEvaluation::start(LibraryHandle &library, const QString &listName,
                                                                QDate today)
{
    SqlDatabase &main = library.connection();
    if (!main.handle())
        return nullptr;
    const std::optional<QString> description = smartDescription(main, listName);
    if (!description)
        return nullptr;
    std::unique_ptr<SmartListEvaluation> out(new SmartListEvaluation);
    out->m_key = {*description, library.settings().home, 0, today};
    if (library.smartStatements().find(main, out->m_key))
        return nullptr;
    tvDatabase::saveChangesQuietly(library);
    out->m_reading = SmartStatements::readingOf(main);
    out->m_reader = ReadConnections::open(main, 1, std::numeric_limits<qint64>::max());
    if (!out->m_reader || out->m_reading.isEmpty() || SmartStatements::readingOf(main) != out->m_reading)
        return nullptr;
    out->m_thread = std::thread(&SmartListEvaluation::work, out.get(), workerHook());
    return out;
}

SmartListEvaluation::~SmartListEvaluation()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void SmartListEvaluation::work(WorkerHook hook)
{
    if (hook)
        hook(m_stop);
    sqlite3 *handle = m_reader->at(0);
    sqlite3_progress_handler(handle, 1000, stopWanted, &m_stop);
    SmartListManager::SmartStatement made;
    if (!m_stop) {
        SqlDatabase db;
        db.borrow(handle);
        made = SmartListManager::makeSmartStatement(db, m_key);
    }
    sqlite3_progress_handler(handle, 0, nullptr, nullptr);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_statement = std::move(made);
    m_made = true;
    m_madeSignal.notify_all();
}

bool SmartListEvaluation::wait(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (ms < 0)
        m_madeSignal.wait(lock, [this] { return m_made; });
    else
        m_madeSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_made; });
    return m_made;
}

bool SmartListEvaluation::keep(LibraryHandle &library)
{
    if (!wait(0) || m_stop || !m_statement.told.isEmpty() || m_statement.sql.isEmpty()
        || SmartStatements::readingOf(library.connection()) != m_reading)
        return false;
    library.smartStatements().keepRead(m_reading, m_key, m_statement.sql);
    return true;
}

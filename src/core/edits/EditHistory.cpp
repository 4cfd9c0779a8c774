#include "core/edits/EditHistory.h"

#include <QCoreApplication>
#include <QPointer>

#include "core/database/tvDatabase.h"
#include "core/edits/ImportUndo.h"
#include "core/Library.h"
#include "core/platform/Notice.h"
#include "core/platform/SqlDatabase.h"

EditHistory::EditHistory(Library *library) : QObject(library), m_library(library)
{
    if (library)
        connect(library, &Library::closing, this, &EditHistory::libraryClosing, Qt::DirectConnection);
}

EditHistory *EditHistory::of(Library *library)
{
    if (!library) {
        static EditHistory *none = new EditHistory(nullptr);
        return none;
    }
    if (auto *history = library->findChild<EditHistory *>(QString(), Qt::FindDirectChildrenOnly))
        return history;
    return new EditHistory(library);
}


void EditHistory::follow()
{
    // The edits work on this history's library, whichever the windows show.
    SqlDatabase *db = m_library ? &m_library->connection() : nullptr;
    // (A first import writes a file of its own for a while: still this library.)
    const QString file = !db ? QString() : m_library->inFirstImport() ? m_library->path() : db->databaseFile();
    if (db == m_db && file == m_file)
        return;
    const bool had = !m_undo.empty() || !m_redo.empty();
    m_undo.clear();   // the connection of their records is gone
    m_redo.clear();
    m_db = db;
    m_file = file;
    if (had)
        emit changed();
}

void EditHistory::settle()
{
    for (std::vector<Entry> *entries : {&m_undo, &m_redo})
        for (Entry &e : *entries)
            if (e.edit.import)
                e.edit.import->settlePrintOfEnd();
}

void EditHistory::libraryClosing()
{
    for (std::vector<Entry> *entries : {&m_undo, &m_redo})
        for (Entry &e : *entries)
            if (e.edit.import)
                e.edit.import->stopPrintOfEnd();
}

void EditHistory::drop(std::vector<Entry> &entries)
{
    for (Entry &e : entries)
        if (e.edit.import)
            e.edit.import->discard();
    entries.clear();
}

void EditHistory::clear()
{
    follow();
    drop(m_undo);
    drop(m_redo);
    emit changed();
}

Edits::Result EditHistory::apply(const Edits::Edit &edit)
{
    follow();
    Edits::Result r;
    SqlDatabase *db = m_db;
    if (!db) {
        r.reason = QCoreApplication::translate("EditHistory", "The database is not connected.");
        return r;
    }
    if (m_stepping) {
        // Its transaction is open on the connection: this edit would commit half of it.
        r.reason = QCoreApplication::translate("EditHistory", "An undo or redo is being carried out.");
        return r;
    }
    r = Edits::apply(*db, edit);
    Edits::Result kept = r;
    carriedOut(edit, std::move(kept));
    return r;
}

void EditHistory::carriedOut(const Edits::Edit &edit, Edits::Result &&r)
{
    follow();
    if (r.ok && r.undoable && !Edits::putsNothing(r.inverse)) {
        m_undo.push_back({Edits::nameOf(edit), std::move(r.inverse)});
        drop(m_redo);
        emit changed();
    }
    if (r.ok && m_library && !r.codes.isEmpty())
        emit m_library->cachesWritten({r.codes, false, QString()});
    if (r.ok && edit.kind != Edits::Kind::Statements)
        emit applied(r.codes, r.listsChanged);
}

void EditHistory::importDone(const std::shared_ptr<ImportUndo> &record)
{
    follow();
    if (!record)
        return;
    Edits::Edit e;
    e.kind = Edits::Kind::Import;
    e.import = record;
    record->startPrintOfEnd();
    m_undo.push_back({Edits::nameOf(e), e});
    drop(m_redo);
    emit changed();
}

bool EditHistory::canUndo()
{
    follow();
    return !m_stepping && !m_undo.empty();
}

bool EditHistory::canRedo()
{
    follow();
    return !m_stepping && !m_redo.empty();
}

QString EditHistory::undoName()
{
    follow();
    return m_undo.empty() ? QString() : m_undo.back().name;
}

QString EditHistory::redoName()
{
    follow();
    return m_redo.empty() ? QString() : m_redo.back().name;
}

bool EditHistory::undo() { return step(true); }
bool EditHistory::redo() { return step(false); }

bool EditHistory::step(bool undo)
{
    std::unique_ptr<HistoryStepJob> job(stepJob(undo));
    if (!job)
        return false;
    job->runToEnd();
    return job->done();
}

HistoryStepJob *EditHistory::stepJob(bool undo, QObject *parent)
{
    follow();
    if (m_stepping || (undo ? m_undo : m_redo).empty() || !m_db)
        return nullptr;
    return new HistoryStepJob(*this, undo, parent);
}

bool EditHistory::nextIsLarge(bool undo)
{
    follow();
    const std::vector<Entry> &from = undo ? m_undo : m_redo;
    return !from.empty() && Edits::isLarge(from.back().edit);
}

HistoryStepJob::HistoryStepJob(EditHistory &history, bool undo, QObject *parent)
    : CooperativeJob(parent), m_history(&history), m_undo(undo)
{
    history.m_stepping = this;
    const EditHistory::Entry &entry = (undo ? history.m_undo : history.m_redo).back();
    m_name = entry.name;
    m_edit = entry.edit;
    // The library closing stops it; the connection goes.
    if (history.m_library)
        connect(history.m_library, &Library::closing, this, &HistoryStepJob::cancel, Qt::DirectConnection);
    emit history.changed();   // nothing is offered meanwhile
}

HistoryStepJob::~HistoryStepJob()
{
    m_run.reset();   // rolls back what an unfinished one did
    release();
}

void HistoryStepJob::release()
{
    if (m_history && m_history->m_stepping == this)
        m_history->m_stepping = nullptr;
}

void HistoryStepJob::cancel()
{
    if (m_done || m_cancelled)
        return;
    m_cancelled = true;
    if (m_run)
        m_run->cancel();
    m_run.reset();
    release();
    if (m_history)
        emit m_history->changed();   // offered again as it was
    kill();
}

void HistoryStepJob::begin()
{
    if (m_history && m_history->m_db)
        m_run = std::make_unique<Edits::Application>(*m_history->m_db, m_edit);
}

bool HistoryStepJob::step()
{
    if (!m_run || !m_run->step())
        return false;
    const int percent = m_run->percent();
    if (percent != m_percent) {
        m_percent = percent;
        emit progress(percent);
    }
    return true;
}

void HistoryStepJob::finish()
{
    EditHistory *h = m_history;
    release();
    if (!m_run || !h)
        return;
    Edits::Result r = m_run->takeResult();
    m_run.reset();
    std::vector<EditHistory::Entry> &from = m_undo ? h->m_undo : h->m_redo;
    std::vector<EditHistory::Entry> &to = m_undo ? h->m_redo : h->m_undo;
    if (r.refused) {
        // Neither this nor what lies behind it can be done any more.
        EditHistory::drop(from);
        emit h->changed();
        Notice::tell((m_undo ? QCoreApplication::translate(
                                   "EditHistory", "\"%1\" cannot be undone: the caches it changed were changed since.")
                             : QCoreApplication::translate(
                                   "EditHistory", "\"%1\" cannot be done again: the caches it changed were changed since."))
                         .arg(m_name));
        return;
    }
    if (!r.ok) {
        emit h->changed();
        Notice::tell((m_undo ? QCoreApplication::translate("EditHistory", "\"%1\" could not be undone.")
                             : QCoreApplication::translate("EditHistory", "\"%1\" could not be done again."))
                         .arg(m_name)
                     + QLatin1Char('\n')
                     + (r.sql.isEmpty() ? QString() : r.sql + QLatin1Char('\n')) + r.reason);
        return;
    }
    m_done = true;
    if (!from.empty())
        from.pop_back();
    if (r.undoable)
        to.push_back({m_name, std::move(r.inverse)});
    else
        EditHistory::drop(to);   // an import is not done again, nor what followed it
    emit h->changed();
    emit h->applied(r.codes, r.listsChanged);
    if (h->m_library) {
        if (r.listsChanged)
            emit h->m_library->listsChanged();
        // The caches it wrote are read again where they are shown; an import's
        // undo (which names none) has every cache read again.
        emit h->m_library->cachesWritten({r.codes, r.codes.isEmpty(), QString()});
    }
}

EditHistory::Group::Group(EditHistory &history, const QString &name) : m_history(history), m_name(name)
{
    EditHistory *h = &m_history;
    h->follow();
    m_start = h->m_undo.size();
    ++h->m_groups;
}

EditHistory::Group::~Group()
{
    EditHistory *h = &m_history;
    --h->m_groups;
    if (h->m_undo.size() <= m_start)
        return;
    // One Restore for the whole group (imports are never in one).
    Entry merged = h->m_undo[m_start];
    for (std::size_t i = m_start + 1; i < h->m_undo.size(); ++i)
        merged.edit = Edits::merged(merged.edit, h->m_undo[i].edit);
    merged.name = m_name;
    h->m_undo.resize(m_start);
    if (!Edits::putsNothing(merged.edit))
        h->m_undo.push_back(merged);
    emit h->changed();
}

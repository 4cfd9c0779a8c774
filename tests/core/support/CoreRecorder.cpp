/*
 * Stands in for the windows in core tests by recording what the core tells, asks and signals.
 * Construction installs the recorder as the notice sink and as the asker of the duplicate
 * question, and destruction takes both out again. The test fills two queues with answers
 * beforehand: ask() and askDuplicate() take from the front of them. Library signals become text
 * entries in events. texts(), lastText() and said() are all read from the recorded notices.
 */
#include "CoreRecorder.h"

#include <QMetaEnum>

CoreRecorder::CoreRecorder()
{
    Notice::setSink(this);
    // The lambda holds this, so the destructor resets the asker before the recorder goes away.
    DuplicateQuestion::setAsker([this] { return askDuplicate(); });
}

void CoreRecorder::watch(Library *library, const QString &prefix)
{
    if (!library)
        return;
    const auto work = [](Library::Work w) {
        // The enum value is turned into its declared key name, so a busy call for a work value W
        // records "busy:W".
        return QString::fromLatin1(QMetaEnum::fromType<Library::Work>().valueToKey(int(w)));
    };
    Library *l = library;
    connect(l, &Library::listsChanged, this, [this, prefix] { events << prefix + "listsChanged"; });
    // A write names the list to show, else every cache, else the caches it wrote.
    connect(l, &Library::cachesWritten, this, [this, prefix](const Library::Written &w) {
        // For example, a write with show "Found" records "cachesWritten:Found", and one with only
        // the codes GC1 and GC2 records "cachesWritten:GC1,GC2".
        events << prefix + "cachesWritten:" + (!w.show.isEmpty() ? w.show : w.every ? QStringLiteral("every") : w.codes.join(','));
    });
    connect(l, &Library::aboutToWrite, this, [this, prefix] { events << prefix + "aboutToWrite"; });
    connect(l, &Library::busy, this, [this, prefix, work](Library::Work w, const QString &) { events << prefix + "busy:" + work(w); });
    connect(l, &Library::idle, this, [this, prefix, work](Library::Work w) { events << prefix + "idle:" + work(w); });
    connect(l, &Library::databaseAdded, this, [this, prefix](const QString &f) { events << prefix + "databaseAdded:" + f; });
    connect(l, &Library::quitRequested, this, [this, prefix](int code) { events << prefix + "quitRequested:" + QString::number(code); });
    connect(l, &Library::libraryChoiceRequested, this, [this, prefix] { events << prefix + "libraryChoiceRequested"; });
}

CoreRecorder::~CoreRecorder()
{
    // The sink is cleared only while it still points here, so a sink that was installed later
    // stays in place.
    if (Notice::sink() == this)
        Notice::setSink(nullptr);
    DuplicateQuestion::setAsker({});
}

// A told notice is marked as no question, and its answer field just holds Action.
void CoreRecorder::tell(const Notice::Message &m) { notices.push_back({false, m, Notice::Answer::Action}); }

Notice::Answer CoreRecorder::ask(const Notice::Message &m)
{
    // Without a scripted answer, the default button's (as Return gives it).
    Notice::Answer a = m.defaultAnswer;
    if (!m_answers.empty()) {
        a = m_answers.front();
        m_answers.pop_front();
    }
    notices.push_back({true, m, a});
    return a;
}

DuplicateQuestion::Answer CoreRecorder::askDuplicate()
{
    ++duplicateQuestions;
    // The question is counted even when nothing was scripted for it.
    if (m_duplicateAnswers.empty())
        return DuplicateQuestion::SkipDuplicates;
    const DuplicateQuestion::Answer a = m_duplicateAnswers.front();
    m_duplicateAnswers.pop_front();
    return a;
}

QStringList CoreRecorder::texts() const
{
    QStringList out;
    for (const Said &n : notices)
        out << (n.message.explanation.isEmpty() ? n.message.message : n.message.message + "\n" + n.message.explanation);
    return out;
}

QString CoreRecorder::lastText() const
{
    const QStringList all = texts();
    return all.isEmpty() ? QString() : all.last();
}

bool CoreRecorder::said(const QString &part) const
{
    for (const QString &t : texts())
        if (t.contains(part))
            return true;
    return false;
}

void CoreRecorder::clear()
{
    notices.clear();
    events.clear();
    beeps = 0;
    duplicateQuestions = 0;
    // The scripted answers are dropped too, so any answers meant for after the clear must be
    // queued after it.
    m_answers.clear();
    m_duplicateAnswers.clear();
}

#include "CoreRecorder.h"

#include <QMetaEnum>

CoreRecorder::CoreRecorder()
{
    Notice::setSink(this);
    DuplicateQuestion::setAsker([this] { return askDuplicate(); });
    CoreEvents *e = CoreEvents::instance();
    const auto work = [](CoreEvents::Work w) {
        return QString::fromLatin1(QMetaEnum::fromType<CoreEvents::Work>().valueToKey(int(w)));
    };
    connect(e, &CoreEvents::listsChanged, this, [this] { events << "listsChanged"; });
    connect(e, &CoreEvents::cachesChanged, this, [this](const QString &list) { events << "cachesChanged:" + list; });
    connect(e, &CoreEvents::aboutToWrite, this, [this] { events << "aboutToWrite"; });
    connect(e, &CoreEvents::busy, this, [this, work](CoreEvents::Work w, const QString &) { events << "busy:" + work(w); });
    connect(e, &CoreEvents::idle, this, [this, work](CoreEvents::Work w) { events << "idle:" + work(w); });
    connect(e, &CoreEvents::databaseAdded, this, [this](const QString &f) { events << "databaseAdded:" + f; });
    connect(e, &CoreEvents::firstRun, this, [this] { events << "firstRun"; });
    connect(e, &CoreEvents::preferencesAboutToSave, this, [this] { events << "preferencesAboutToSave"; });
    connect(e, &CoreEvents::quitRequested, this, [this](int code) { events << "quitRequested:" + QString::number(code); });
    connect(e, &CoreEvents::libraryChoiceRequested, this, [this] { events << "libraryChoiceRequested"; });
}

CoreRecorder::~CoreRecorder()
{
    if (Notice::sink() == this)
        Notice::setSink(nullptr);
    DuplicateQuestion::setAsker({});
}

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
    m_answers.clear();
    m_duplicateAnswers.clear();
}

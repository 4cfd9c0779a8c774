#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>

#include "core/library/DuplicateQuestion.h"
#include "core/Library.h"
#include "core/platform/Notice.h"

// Stands in for the windows in a core test: it records what the core tells
// and asks, answers questions from a script (the default answer when the
// script is empty), answers the duplicate question the same way, and writes
// down what the core's signals said.
class CoreRecorder : public QObject, public Notice::Sink {
    Q_OBJECT
public:
    struct Said {
        bool question = false;
        Notice::Message message;
        Notice::Answer answer = Notice::Answer::Action;
    };

    CoreRecorder();
    ~CoreRecorder() override;

    // ---- notices
    void tell(const Notice::Message &m) override;
    Notice::Answer ask(const Notice::Message &m) override;
    void beep() override { ++beeps; }

    // Writes down what `library` says too, each entry after `prefix` (the
    // test's library, lib(), is watched already, with no prefix).
    void watch(Library *library, const QString &prefix = QString());

    // The next questions get these answers, in turn.
    void answer(Notice::Answer a) { m_answers.push_back(a); }
    // The next duplicate questions get these answers, in turn (none left: Skip).
    void answerDuplicate(DuplicateQuestion::Answer a) { m_duplicateAnswers.push_back(a); }

    QList<Said> notices;
    int beeps = 0;
    int duplicateQuestions = 0;
    // What the core's signals said, as "name" or "name:argument".
    QStringList events;

    // The message texts told and asked, in order.
    QStringList texts() const;
    // The last of them (empty when nothing was said).
    QString lastText() const;
    // True when any message text holds `part`.
    bool said(const QString &part) const;
    void clear();

private:
    DuplicateQuestion::Answer askDuplicate();

    std::deque<Notice::Answer> m_answers;
    std::deque<DuplicateQuestion::Answer> m_duplicateAnswers;
};

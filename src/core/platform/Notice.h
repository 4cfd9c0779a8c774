#pragma once

#include <QCoreApplication>
#include <QString>

// What the core tells the user and what it asks. The core never shows anything
// itself: the program installs a sink that shows each notice (the GUI's message
// boxes), and a program without windows installs one that records or prints.
namespace Notice {

// The answers a question can get, each named by its button's caption.
enum class Answer { Action, Cancel, Alternate };

struct Message {
    QString message;
    QString explanation;
    QString actionCaption = QCoreApplication::translate("Notice", "OK");
    QString cancelCaption = QCoreApplication::translate("Notice", "Cancel");
    QString alternateCaption;
    bool cancelVisible = false;
    bool alternateVisible = false;
    QString title;
    // The answer Return gives (the default button), and the one Escape gives
    // (when that button is shown; else Escape gives the default answer where
    // the box has one button, and nothing where it has more). A question whose
    // Action deletes, replaces or discards makes its safe answer the default.
    Answer defaultAnswer = Answer::Action;
    Answer escapeAnswer = Answer::Cancel;
};

// Whether the message shows the button of that answer.
bool shows(const Message &m, Answer a);
// The answer Escape gives, or nothing when Escape is no answer (several
// buttons, none of them the escape answer).
bool hasEscape(const Message &m);
Answer escapeOf(const Message &m);

class Sink {
public:
    virtual ~Sink() = default;
    // A message with one button (actionCaption).
    virtual void tell(const Message &m) = 0;
    // A question with the buttons the message names; the answer given.
    virtual Answer ask(const Message &m) = 0;
    // The short sound that says "not here".
    virtual void beep() {}
};

// Installs the sink (not owned; null for none). Without a sink, messages are
// written to standard error and questions get their escape answer (the
// default answer when Escape gives none).
void setSink(Sink *sink);
Sink *sink();

void tell(const Message &m);
void tell(const QString &text);
Answer ask(const Message &m);
// Old-style buttons: 0 OK, 1 OK/Cancel, 3 Yes/No/Cancel, 4 Yes/No. Returns 1 OK,
// 2 Cancel, 6 Yes, 7 No. Escape answers Cancel, or No where there is no Cancel.
int ask(const QString &text, int buttons, const QString &title = QString());
// The message of such a question, and the number its answer stands for.
// `safeDefault`: Yes deletes, replaces or discards, so No is the default button.
Message oldStyle(const QString &text, int buttons, const QString &title = QString(), bool safeDefault = false);
int oldStyleResult(int buttons, Answer answer);
void beep();

} // namespace Notice

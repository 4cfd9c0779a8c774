#include "core/platform/Notice.h"

#include <QCoreApplication>
#include <cstdio>

namespace Notice {

namespace {

Sink *g_sink = nullptr;

void print(const Message &m)
{
    const QString text = m.explanation.isEmpty() ? m.message : m.message + QLatin1Char('\n') + m.explanation;
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

bool shows(const Message &m, Answer a)
{
    switch (a) {
    case Answer::Cancel: return m.cancelVisible;
    case Answer::Alternate: return m.alternateVisible;
    default: return true;
    }
}

bool hasEscape(const Message &m)
{
    return shows(m, m.escapeAnswer) || (!m.cancelVisible && !m.alternateVisible);
}

Answer escapeOf(const Message &m)
{
    if (shows(m, m.escapeAnswer))
        return m.escapeAnswer;
    return shows(m, m.defaultAnswer) ? m.defaultAnswer : Answer::Action;
}

void setSink(Sink *s) { g_sink = s; }

Sink *sink() { return g_sink; }

void tell(const Message &m)
{
    if (g_sink)
        g_sink->tell(m);
    else
        print(m);
}

void tell(const QString &text)
{
    Message m;
    m.message = text;
    tell(m);
}

Answer ask(const Message &m)
{
    if (g_sink)
        return g_sink->ask(m);
    print(m);
    return escapeOf(m);
}

Message oldStyle(const QString &text, int buttons, const QString &title, bool safeDefault)
{
    Message m;
    m.message = text;
    m.title = title;
    if (buttons == 3 || buttons == 4) {
        m.actionCaption = QCoreApplication::translate("Notice", "Yes");
        m.alternateCaption = QCoreApplication::translate("Notice", "No");
        m.alternateVisible = true;
        if (safeDefault)
            m.defaultAnswer = Answer::Alternate;
    }
    m.cancelVisible = buttons == 1 || buttons == 3;
    m.escapeAnswer = m.cancelVisible ? Answer::Cancel : buttons == 4 ? Answer::Alternate : Answer::Action;
    return m;
}

int oldStyleResult(int buttons, Answer answer)
{
    switch (answer) {
    case Answer::Cancel: return 2;
    case Answer::Alternate: return 7;
    default: return buttons == 3 || buttons == 4 ? 6 : 1;
    }
}

int ask(const QString &text, int buttons, const QString &title)
{
    return oldStyleResult(buttons, ask(oldStyle(text, buttons, title)));
}

void beep()
{
    if (g_sink)
        g_sink->beep();
}

} // namespace Notice

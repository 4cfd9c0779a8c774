#include "core/platform/Notice.h"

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
    return m.cancelVisible ? Answer::Cancel : Answer::Action;
}

Message oldStyle(const QString &text, int buttons, const QString &title)
{
    Message m;
    m.message = text;
    m.title = title;
    if (buttons == 3 || buttons == 4) {
        m.actionCaption = QStringLiteral("Yes");
        m.alternateCaption = QStringLiteral("No");
        m.alternateVisible = true;
    }
    m.cancelVisible = buttons == 1 || buttons == 3;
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

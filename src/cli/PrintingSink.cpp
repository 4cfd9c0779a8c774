#include "cli/PrintingSink.h"

#include <cstdio>
#include <unistd.h>

namespace {

QString captionOf(const Notice::Message &m, Notice::Answer a)
{
    switch (a) {
    case Notice::Answer::Action:
        return m.actionCaption;
    case Notice::Answer::Cancel:
        return m.cancelCaption;
    case Notice::Answer::Alternate:
        return m.alternateCaption;
    }
    return QString();
}

void print(const Notice::Message &m, const QString &after = QString())
{
    QString text = m.message.trimmed();
    if (!m.explanation.trimmed().isEmpty())
        text += QLatin1Char('\n') + m.explanation.trimmed();
    if (!after.isEmpty())
        text += QLatin1Char('\n') + after;
    PrintingSink::say(text);
}

} // namespace

void PrintingSink::say(const QString &text)
{
    // On a terminal, a progress line in the way goes first.
    static const bool terminal = isatty(STDERR_FILENO) == 1;
    std::fprintf(stderr, "%strovella-cli: %s\n", terminal ? "\r\033[K" : "", qUtf8Printable(text));
    std::fflush(stderr);
}

void PrintingSink::tell(const Notice::Message &m)
{
    ++m_count;
    print(m);
}

Notice::Answer PrintingSink::ask(const Notice::Message &m)
{
    ++m_count;
    const Notice::Answer answer = Notice::shows(m, m.defaultAnswer) ? m.defaultAnswer : Notice::Answer::Action;
    print(m, QStringLiteral("(answered \"") + captionOf(m, answer) + QStringLiteral("\")"));
    return answer;
}

#include "core/platform/DebugInfo.h"

namespace DebugInfo {

Trace &trace()
{
    static Trace t;
    return t;
}

namespace {
void resizeToUpperBound()
{
    Trace &t = trace();
    while (t.DebugDesc.size() > t.arraySize + 1)
        t.DebugDesc.removeLast();
    while (t.DebugDesc.size() < t.arraySize + 1)
        t.DebugDesc.append(QString());
}
} // namespace

void InitDebug()
{
    resizeToUpperBound();
    trace().Inited = true;
}

void ad(const QString &message)
{
    Trace &t = trace();
    ++t.index;
    t.DebugDesc.prepend(QString::number(t.index) + QLatin1Char(':') + message);
    resizeToUpperBound();
}

QString getDebugString()
{
    const Trace &t = trace();
    const QStringList &DebugDesc = t.DebugDesc;
    const int arraySize = t.arraySize;
    if (!t.Inited)
        return QStringLiteral("Debugger Not Initilized");
    QString s;
    for (int i = 0; i < arraySize; ++i) {
        if (i >= DebugDesc.size()) {
            s += QStringLiteral("Unable to complete debug pop.");
            break;
        }
        s += DebugDesc.at(i) + QLatin1Char('\n');
    }
    return s;
}

} // namespace DebugInfo

#include "core/platform/DebugInfo.h"

namespace DebugInfo {

QStringList DebugDesc;
int arraySize = 10;
int index = 0;
bool Inited = false;

namespace {
void resizeToUpperBound()
{
    while (DebugDesc.size() > arraySize + 1)
        DebugDesc.removeLast();
    while (DebugDesc.size() < arraySize + 1)
        DebugDesc.append(QString());
}
} // namespace

void InitDebug()
{
    resizeToUpperBound();
    Inited = true;
}

void ad(const QString &message)
{
    ++index;
    DebugDesc.prepend(QString::number(index) + QLatin1Char(':') + message);
    resizeToUpperBound();
}

QString getDebugString()
{
    if (!Inited)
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

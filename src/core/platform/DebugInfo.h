#pragma once

#include <QString>
#include <QStringList>

// The breadcrumb trace: the last things the program said it was doing, kept
// in memory only and shown by the fatal-error message.
namespace DebugInfo {

// The trace of the process: one for the whole program, as its fatal-error
// message is one.
struct Trace {
    QStringList DebugDesc;   // newest first
    int arraySize = 10;      // lines shown; also the highest index kept
    int index = 0;           // running number of the last entry
    bool Inited = false;
};
Trace &trace();

void InitDebug();
void ad(const QString &message);
QString getDebugString();

} // namespace DebugInfo

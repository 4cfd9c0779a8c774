#pragma once

#include <QString>
#include <QStringList>

// The breadcrumb trace: the last things the program said it was doing, kept
// in memory only and shown by the fatal-error message.
namespace DebugInfo {

extern QStringList DebugDesc;   // newest first
extern int arraySize;           // lines shown; also the highest index kept
extern int index;               // running number of the last entry
extern bool Inited;

void InitDebug();
void ad(const QString &message);
QString getDebugString();

} // namespace DebugInfo

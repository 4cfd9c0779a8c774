#pragma once

#include <QString>
#include <QStringList>

// Runs a program with an argument list (never through a shell) and waits for it.
namespace ChildProcess {

struct Result {
    bool started = false;     // false when the program could not be started
    bool timedOut = false;    // killed after the time-out
    int exitCode = -1;
    QString output;           // standard output followed by standard error
};

Result run(const QString &program, const QStringList &arguments, int timeoutMs = 120000,
           const QString &workingDirectory = QString());

} // namespace ChildProcess

#include "core/platform/ChildProcess.h"

#include <QProcess>

namespace ChildProcess {

Result run(const QString &program, const QStringList &arguments, int timeoutMs, const QString &workingDirectory)
{
    Result r;
    QProcess p;
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, arguments, QIODevice::ReadOnly);
    if (!p.waitForStarted(10000)) {
        r.output = p.errorString();
        return r;
    }
    r.started = true;
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        r.timedOut = true;
        p.kill();
        p.waitForFinished(2000);
    }
    r.output = QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
    r.exitCode = (p.exitStatus() == QProcess::NormalExit && !r.timedOut) ? p.exitCode() : -1;
    return r;
}

} // namespace ChildProcess

#include "TestProcess.h"

#include <QDir>

#include "TestFiles.h"

namespace TestProcess {

void useTemporaryHome(const QString &home)
{
    TestFiles::pointHomeAt(home);
    QDir(home).mkpath("tmp");
    qputenv("TMPDIR", (home + "/tmp").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Map tiles from a closed local port: no test asks the network for anything.
    qputenv("TROVELLA_MAP_TILES", "http://127.0.0.1:1/{z}/{x}/{y}.png");
}

} // namespace TestProcess

#include "TestProcess.h"

#include "TestFiles.h"

namespace TestProcess {

void useTemporaryHome(const QString &home)
{
    TestFiles::pointHomeAt(home);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Map tiles from a closed local port: no test asks the network for anything.
    qputenv("TROVELLA_MAP_TILES", "http://127.0.0.1:1/{z}/{x}/{y}.png");
}

} // namespace TestProcess

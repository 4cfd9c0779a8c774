#include "TestProcess.h"

#include <QDir>

namespace TestProcess {

void useTemporaryHome(const QString &home)
{
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home + "/.cache").toUtf8());
    QDir(home).mkpath("tmp");
    qputenv("TMPDIR", (home + "/tmp").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Map tiles from a closed local port: no test asks the network for anything.
    qputenv("TROVELLA_MAP_TILES", "http://127.0.0.1:1/{z}/{x}/{y}.png");
}

} // namespace TestProcess

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/Dialogs.h"

// The application shell's tests make the real application object, one per
// test, so this main() makes no QApplication of its own (the shared test main
// does, and only one may exist at a time). Everything else is as there: a
// temporary home, the offscreen platform and scripted message boxes.
int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/.cache").toUtf8());
    QDir(home.path()).mkpath("tmp");
    qputenv("TMPDIR", (home.path() + "/tmp").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    Dialogs::setScripted(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

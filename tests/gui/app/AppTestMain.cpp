#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ReadOnlyMount.h"
#include "TestProcess.h"
#include "gui/maps/MapPage.h"
#include "gui/platform/Dialogs.h"

// The application shell's tests make the real application object, one per
// test, so this main() makes no QApplication of its own (the shared test main
// does, and only one may exist at a time). Everything else is as there: a
// temporary home, the offscreen platform and scripted message boxes, and a
// mount namespace of its own where the system allows it (for read-only mounts).
int main(int argc, char **argv)
{
    ReadOnlyMount::enterOwnMountNamespace();
    QTemporaryDir home;
    TestProcess::useTemporaryHome(home.path());
    MapPage::registerScheme();   // as the program does, before the application object
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

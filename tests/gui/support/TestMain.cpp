#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ReadOnlyMount.h"
#include "TestProcess.h"
#include "gui/maps/MapPage.h"
#include "ModalScript.h"
#include "OpenedUrls.h"
#include "ProgramRun.h"
#include "gui/app/Pellow1.h"

// Every test executable runs in a temporary home with the program's own
// application object on the offscreen platform. Modal windows run their real
// loops and are answered from inside them; addresses handed to the desktop are
// recorded, not opened. Each test's run of the program ends as the program's
// own end ends it (ProgramRun), so the next test starts as a new start does.
// The program has a mount namespace of its own where the system allows it
// (for the tests' read-only and bind mounts).
int main(int argc, char **argv)
{
    ReadOnlyMount::enterOwnMountNamespace();
    QTemporaryDir home;
    TestProcess::useTemporaryHome(home.path());
    MapPage::registerScheme();   // as the program does, before the application object
    // The test runner's own options first: what is left of the command line
    // is the program's, whose arguments would be documents to open.
    ::testing::InitGoogleTest(&argc, argv);
    Pellow1 app(argc, argv);
    ModalScript::install();
    OpenedUrls::install();
    ProgramRun::endAfterEveryTest();
    return RUN_ALL_TESTS();
}

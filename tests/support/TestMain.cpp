#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestProcess.h"
#include "platform/Dialogs.h"

// Every test executable runs in a temporary home with an offscreen QApplication,
// and message boxes are answered by script, never shown.
int main(int argc, char **argv)
{
    QTemporaryDir home;
    TestProcess::useTemporaryHome(home.path());
    QApplication app(argc, argv);
    Dialogs::setScripted(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

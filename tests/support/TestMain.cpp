#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestProcess.h"
#include "maps/MapPage.h"
#include "ModalScript.h"
#include "OpenedUrls.h"
#include "app/Pellow1.h"

// Every test executable runs in a temporary home with the program's own
// application object on the offscreen platform. Modal windows run their real
// loops and are answered from inside them; addresses handed to the desktop are
// recorded, not opened.
int main(int argc, char **argv)
{
    QTemporaryDir home;
    TestProcess::useTemporaryHome(home.path());
    MapPage::registerScheme();   // as the program does, before the application object
    Pellow1 app(argc, argv);
    ModalScript::install();
    OpenedUrls::install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "settings/Preferences.h"

// trovella-cli's tests run on a plain QCoreApplication with no display, in a
// temporary home of their own; each test points the home at a folder of its own.
// The settings the tests write for the program are this process's own object.
int main(int argc, char **argv)
{
    QTemporaryDir home;
    TestFiles::pointHomeAt(home.path());
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Trovella"));
    app.setOrganizationName(QStringLiteral("Dovrik"));
    Preferences::Settings settings;
    Preferences::install(&settings);
    const int status = RUN_ALL_TESTS();
    Preferences::install(nullptr);
    return status;
}

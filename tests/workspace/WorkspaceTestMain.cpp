#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ReadOnlyMount.h"
#include "TestFiles.h"

// The workspace runs on a plain QCoreApplication: no display, no window; in
// a mount namespace of its own where the system allows it (for read-only mounts).
int main(int argc, char **argv)
{
    ReadOnlyMount::enterOwnMountNamespace();
    QTemporaryDir home;
    TestFiles::pointHomeAt(home.path());
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Trovella"));
    app.setOrganizationName(QStringLiteral("Dovrik"));
    return RUN_ALL_TESTS();
}

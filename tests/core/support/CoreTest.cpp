#include "CoreTest.h"

#include <QDir>
#include <QFile>

#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"

LibrarySettings &testSettings()
{
    static LibrarySettings settings;
    return settings;
}

bool openTestLibrary() { return tvDatabase::openDB(tvDatabase::findDbFile(testSettings().name), testSettings()); }

CoreTest::CoreTest()
{
    // A temporary folder of the test's own too, so tests running side by side
    // never see each other's unpacking folders.
    TestFiles::pointHomeAt(home());
    Library::setCurrent(nullptr);
    testSettings() = LibrarySettings();
    testSettings().owner = QStringLiteral("Trovella Tester");
}

CoreTest::~CoreTest()
{
    Library::setCurrent(nullptr);
}

QString CoreTest::writeFile(const QString &name, const QByteArray &bytes) const
{
    const QString path = home() + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

CoreLibraryTest::CoreLibraryTest() : m_opened(openTestLibrary()) {}

void CoreLibraryTest::SetUp()
{
    ASSERT_TRUE(m_opened) << recorder.texts().join(" | ").toStdString();
    recorder.clear();
}

void CoreLibraryTest::import(const QString &item)
{
    LibraryManager::importFile(item);
    LibraryManager::importThread()->runQueueToEnd();
}

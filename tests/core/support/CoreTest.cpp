#include "CoreTest.h"

#include <QDir>
#include <QFile>

#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "core/preferences/Preferences.h"

CoreTest::CoreTest()
{
    // A temporary folder of the test's own too, so tests running side by side
    // never see each other's unpacking folders.
    TestFiles::pointHomeAt(home());
    tvDatabase::db.reset();
    Preferences::resetToStartValues();
    Preferences::prefOwner = QStringLiteral("Trovella Tester");
    LibraryManager::importThread()->duplicateAnswer = DuplicateQuestion::NotAsked;
}

CoreTest::~CoreTest()
{
    tvDatabase::db.reset();
}

QString CoreTest::writeFile(const QString &name, const QByteArray &bytes) const
{
    const QString path = home() + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

void CoreLibraryTest::SetUp()
{
    ASSERT_TRUE(tvDatabase::openDB(tvDatabase::db)) << recorder.texts().join(" | ").toStdString();
    recorder.clear();
}

void CoreLibraryTest::import(const QString &item)
{
    LibraryManager::importFile(item);
    LibraryManager::importThread()->runQueueToEnd();
}

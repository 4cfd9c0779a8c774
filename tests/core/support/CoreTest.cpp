#include "CoreTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

#include "core/database/CacheListReader.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"

namespace {

struct AroundEachTest {
    std::function<void(CoreTest &)> atStart, atEnd;
};

std::vector<AroundEachTest> &aroundEachTest()
{
    static std::vector<AroundEachTest> all;
    return all;
}

CoreTest *g_running = nullptr;
std::unique_ptr<Library> g_library;   // the test's library

// The test's library gives way to `library` (none: closed without saving).
void replaceLibrary(std::unique_ptr<Library> library)
{
    if (!library && !g_library)
        return;
    // Rows still being read from the old file are no longer wanted.
    CacheListReader::stopAll();
    g_library = std::move(library);
    if (g_library && g_running)
        g_running->recorder.watch(g_library.get());
}

} // namespace

LibrarySettings &testSettings()
{
    static LibrarySettings settings;
    return settings;
}

void addAroundEachTest(std::function<void(CoreTest &)> atStart, std::function<void(CoreTest &)> atEnd)
{
    aroundEachTest().push_back({std::move(atStart), std::move(atEnd)});
}

Library &lib()
{
    if (!g_library)
        ADD_FAILURE() << "no library is open";
    return *g_library;
}

namespace TestLibrary {

bool open(const QString &path, const LibrarySettings &settings)
{
    if (g_library && g_library->connection().inTransaction() && !tvDatabase::saveChanges(*g_library)) {
        ADD_FAILURE() << "the changes of the library open before could not be saved";
        return false;
    }
    // The same file again: the library before lets go of it first (it holds
    // the mark that this program writes the file).
    if (g_library && QFileInfo(g_library->path()).canonicalFilePath() == QFileInfo(path).canonicalFilePath())
        replaceLibrary(nullptr);
    Library::Opened opened = Library::open(path, settings);
    if (!opened) {
        ADD_FAILURE() << "opening " << path.toStdString() << ": " << opened.text.toStdString() << "\n"
                      << opened.explanation.toStdString();
        return false;
    }
    replaceLibrary(std::move(opened.library));
    return true;
}

bool open() { return open(tvDatabase::findDbFile(testSettings().name), testSettings()); }

void close()
{
    if (!g_library)
        return;
    tvDatabase::closeDB(*g_library);
    replaceLibrary(nullptr);
}

void release() { replaceLibrary(nullptr); }

bool isOpen() { return g_library != nullptr; }

void hold(std::unique_ptr<Library> library) { replaceLibrary(std::move(library)); }

} // namespace TestLibrary

CoreTest::CoreTest()
{
    // A temporary folder of the test's own too, so tests running side by side
    // never see each other's unpacking folders.
    TestFiles::pointHomeAt(home());
    replaceLibrary(nullptr);
    testSettings() = LibrarySettings();
    testSettings().owner = QStringLiteral("Trovella Tester");
    g_running = this;
    for (const AroundEachTest &a : aroundEachTest())
        if (a.atStart)
            a.atStart(*this);
}

CoreTest::~CoreTest()
{
    for (const AroundEachTest &a : aroundEachTest())
        if (a.atEnd)
            a.atEnd(*this);
    replaceLibrary(nullptr);
    g_running = nullptr;
}

CoreTest *CoreTest::running() { return g_running; }

QString CoreTest::writeFile(const QString &name, const QByteArray &bytes) const
{
    const QString path = home() + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

CoreLibraryTest::CoreLibraryTest() : m_opened(TestLibrary::open()) {}

void CoreLibraryTest::SetUp()
{
    ASSERT_TRUE(m_opened) << recorder.texts().join(" | ").toStdString();
    recorder.clear();
}

void CoreLibraryTest::import(const QString &item)
{
    LibraryManager::importFile(lib(), item);
    ThreadParseGPX::of(lib())->runQueueToEnd();
}

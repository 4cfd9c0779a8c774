#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <csignal>
#include <sqlite3.h>
#include <sys/resource.h>

#include "ModalScript.h"
#include "LibraryTestSupport.h"
#include "gui/controls/ProgressSheet.h"
#include "gui/platform/WindowAccessor.h"

// The import when it is cancelled and when its last save fails.

namespace {

// n simple caches <prefix>0000, <prefix>0001, ... with descriptions of `descSize` characters.
QByteArray caches(const QString &prefix, int n, int descSize = 20)
{
    QByteArray out = "<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/0\">\n";
    const QString desc(descSize, QLatin1Char('d'));
    for (int i = 0; i < n; ++i)
        out += QStringLiteral("<wpt lat=\"1\" lon=\"2\"><name>%1%2</name><desc>%3</desc></wpt>\n")
                   .arg(prefix)
                   .arg(i, 4, 10, QLatin1Char('0'))
                   .arg(desc)
                   .toUtf8();
    return out + "</gpx>\n";
}

// A file system that takes no more than `bytes` of any file this process writes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit r = m_old;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

struct ImportFailure : LibraryTest {
    ThreadParseGPX *job = LibraryManager::importThread();
    ~ImportFailure() override { job->setSliceMs(15); }

    // Starts the import of the folder, one cache per turn of the event loop,
    // and lets it run until `stored` caches of the library are reached.
    void startFolderUntil(const QString &folder, int stored)
    {
        job->setSliceMs(0);
        LibraryManager::queueFolder(folder, {});
        for (int turns = 0; turns < 2000 && count("select count(*) from waypoints") < stored; ++turns)
            QCoreApplication::processEvents();
        ASSERT_TRUE(job->isRunning());
    }
    void cancelOnTheSheet()
    {
        ProgressSheet *sheet = WindowAccessor::instance<ProgressSheet>();
        ASSERT_TRUE(sheet->isVisible());
        QTest::mouseClick(sheet->Cancel, Qt::LeftButton);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        EXPECT_FALSE(job->isBusy());
        EXPECT_FALSE(sheet->isVisible());
    }
    // Another program can take the write lock: none is left held.
    void expectNoLockHeld()
    {
        sqlite3 *h = nullptr;
        sqlite3_open(tvDatabase::db->databaseFile().toUtf8().constData(), &h);
        EXPECT_EQ(sqlite3_exec(h, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
    }
    QString folderWith(const QByteArray &first, const QByteArray &second)
    {
        QDir(home.path()).mkpath("pq");
        writeFile("pq/a.gpx", first);
        writeFile("pq/b.gpx", second);
        return home.path() + "/pq";
    }
};

TEST_F(ImportFailure, CancelKeepsTheFinishedDocumentsAndNothingOfTheOneItStopped)
{
    const QString folder = folderWith(caches("GCA", 10), caches("GCB", 60));
    startFolderUntil(folder, 25);
    cancelOnTheSheet();

    EXPECT_FALSE(tvDatabase::db->inTransaction());
    expectNoLockHeld();
    EXPECT_EQ(count("select count(*) from waypoints"), 10);
    EXPECT_EQ(count("select count(*) from waypoints where gcid like 'GCB%'"), 0);
    EXPECT_EQ(members("a.gpx").size(), 10);
    EXPECT_TRUE(members("b.gpx").isEmpty());

    // Nothing of the cancelled document comes back with a later save or a quit.
    EXPECT_TRUE(tvDatabase::saveChanges());
    tvDatabase::db.reset();
    ASSERT_TRUE(tvDatabase::openDB(tvDatabase::db));
    EXPECT_EQ(count("select count(*) from waypoints"), 10);
    EXPECT_EQ(count("select count(*) from cacheinlists"), 10);
}

TEST_F(ImportFailure, CancelAfterSomeoneSavedInTheMiddleRemovesThatDocumentsRowsToo)
{
    import(writeFile("before.gpx", caches("GCX", 3)));   // the library already holds caches
    const QString folder = folderWith(caches("GCA", 5), caches("GCB", 60));
    startFolderUntil(folder, 20);
    ASSERT_TRUE(tvDatabase::saveChanges());   // as a list refresh does
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    cancelOnTheSheet();

    EXPECT_FALSE(tvDatabase::db->inTransaction());
    expectNoLockHeld();
    EXPECT_EQ(codes().size(), 8);
    EXPECT_EQ(count("select count(*) from waypoints where gcid like 'GCB%'"), 0);
    EXPECT_EQ(count("select count(*) from cacheinlists where gcid like 'GCB%'"), 0);
    EXPECT_EQ(members("before.gpx").size(), 3);
    EXPECT_EQ(members("a.gpx").size(), 5);
}

TEST_F(ImportFailure, AFullDiskAtTheLastSaveIsToldAndTheLibraryStaysWhole)
{
    const QString file = writeFile("big.gpx", caches("GCF", 1500, 1000));
    tvDatabase::db->execute("insert into waypoints (waypointid, gcid) values (1, 'GCOLD')");
    ASSERT_TRUE(tvDatabase::db->commit());
    const qint64 size = QFileInfo(tvDatabase::db->databaseFile()).size();
    {
        FileSizeLimit limit(size + 256 * 1024);   // far less than 1500 caches need
        import(file);
    }
    const QStringList shown = ModalScript::shownTexts();
    ASSERT_EQ(shown.size(), 1) << shown.join(" / ").toStdString();
    EXPECT_TRUE(shown[0].startsWith("The import of big.gpx could not be finished.\n")) << shown[0].toStdString();
    // SQLite's own reason: a write beyond the limit fails as "disk I/O error" or "database or disk is full".
    EXPECT_TRUE(shown[0].contains(QRegularExpression("could not be stored: (disk I/O error|database or disk is full)\n")))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("The library holds what was saved before."));

    // What the connection shows is what the file holds: the old cache, no half import.
    EXPECT_FALSE(tvDatabase::db->inTransaction());
    EXPECT_EQ(codes(), QStringList{"GCOLD"});
    EXPECT_EQ(value("pragma integrity_check"), "ok");
    expectNoLockHeld();

    // With room again the same file imports whole.
    ModalScript::clear();
    import(file);
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::lastShown().toStdString();
    EXPECT_EQ(codes().size(), 1501);
}

} // namespace

// A backup of the open library is the state of one moment while another
// program writes it, never goes over the library itself by any name, replaces
// its file whole, and opens later as a library of its own.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <iostream>
#include <sqlite3.h>
#include <unistd.h>

#include "CoreTest.h"
#include "core/Library.h"
#include "core/database/LibraryBackup.h"
#include "core/library/LibraryManager.h"
#include "core/platform/SqlDatabase.h"

namespace {

const char *const kWriterLibrary = "TROVELLA_TEST_BACKUP_LIBRARY";
const char *const kWriterStop = "TROVELLA_TEST_BACKUP_STOP";

// What a backup holds: its check, the tally, the ticks counted and their
// highest, and the caches.
struct Held {
    QString check;
    qint64 tally = -1, ticks = -2, highest = -3, caches = -4;
};

Held heldIn(const QString &file)
{
    SqlDatabase conn;
    conn.setDatabaseFile(file);
    Held h;
    if (!conn.connect(true, SqlDatabase::Journal::AsItIs))
        return h;
    auto check = conn.select("select group_concat(integrity_check) from pragma_integrity_check");
    if (conn.error() || check->eof())
        return h;
    h.check = check->idxField(1);
    // The tally and its ticks, where the library has them.
    auto rs = conn.select("select (select n from tally), (select count(*) from ticks), (select coalesce(max(k),0) "
                          "from ticks), (select count(*) from waypoints)");
    if (!conn.error() && !rs->eof())
        h = {h.check, rs->idxField(1).toLongLong(), rs->idxField(2).toLongLong(), rs->idxField(3).toLongLong(),
             rs->idxField(4).toLongLong()};
    return h;
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct LibraryBackupTest : CoreLibraryTest {
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        import(copyFixture("library/caches.gpx", "caches.gpx"));
        ASSERT_GT(count("select count(*) from waypoints"), 0);
    }
    static QString refusal() { return "A backup never goes over the open library: choose another file."; }
};

TEST_F(LibraryBackupTest, ACopyTakenWhileAnotherProgramWritesIsWholeAndOfOneMoment)
{
    // Each commit of the other program adds a tick and sets the tally to it:
    // a copy of one moment has as many ticks as its tally says.
    lib().connection().execute("create table ticks (k integer); create table tally (n integer); "
                               "insert into tally values (0)");
    ASSERT_TRUE(lib().connection().commit());
    const int caches = count("select count(*) from waypoints");
    const QString stop = home() + "/stop";
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kWriterLibrary, lib().path());
    env.insert(kWriterStop, stop);
    writer.setProcessEnvironment(env);
    writer.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                 {"--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_BackupWriter.*"});
    ASSERT_TRUE(writer.waitForStarted());
    QByteArray said;
    while (!said.contains("writing\n") && writer.state() == QProcess::Running && writer.waitForReadyRead(20000))
        said += writer.readAllStandardOutput();
    ASSERT_TRUE(said.contains("writing\n")) << said.toStdString();

    std::vector<qint64> tallies;
    for (int i = 0; i < 6; ++i) {
        const QString file = home() + QStringLiteral("/backup %1.rsd").arg(i);
        const LibraryBackup::Result r = LibraryBackup::write(lib().connection(), file);
        ASSERT_TRUE(r.ok) << r.problem.toStdString();
        EXPECT_EQ(r.bytes, QFileInfo(file).size());
        const Held h = heldIn(file);
        EXPECT_EQ(h.check, "ok") << i;
        EXPECT_EQ(h.ticks, h.tally) << i;
        EXPECT_EQ(h.highest, h.tally) << i;
        EXPECT_EQ(h.caches, caches) << i;
        // A single file: nothing of SQLite's beside it.
        EXPECT_FALSE(QFileInfo::exists(file + "-wal"));
        tallies.push_back(h.tally);
        QThread::msleep(30);
    }
    QFile(stop).open(QIODevice::WriteOnly);
    ASSERT_TRUE(writer.waitForFinished(30000));
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    // The other program was writing all along: the copies hold later and later moments.
    EXPECT_GT(tallies.back(), tallies.front());
    EXPECT_GT(tallies.front(), 0);
    // Nothing left behind in the folder but the copies.
    EXPECT_TRUE(QDir(home()).entryList({".*.rsd.*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// The other program: commits a tick at a time until told to stop.
TEST(DISABLED_BackupWriter, WritesInALoop)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(qgetenv(kWriterLibrary).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    const QString stop = QString::fromLocal8Bit(qgetenv(kWriterStop));
    for (int k = 1; k < 1000000 && !QFileInfo::exists(stop); ++k) {
        const QByteArray sql = "begin immediate; insert into ticks values (" + QByteArray::number(k)
                               + "); update tally set n = " + QByteArray::number(k) + "; commit;";
        ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        if (k == 5)
            std::cout << "writing" << std::endl;
    }
    sqlite3_close(db);
}

TEST_F(LibraryBackupTest, NeverOverTheOpenLibraryByAnyName)
{
    const QString library = lib().path();
    const QString name = QFileInfo(library).fileName();
    ASSERT_TRUE(QFile::link(library, home() + "/link.rsd"));
    ASSERT_TRUE(QFile::link(QFileInfo(library).absolutePath(), home() + "/folder"));
    ASSERT_EQ(::link(QFile::encodeName(library).constData(), QFile::encodeName(home() + "/hard.rsd").constData()), 0);
    lib().connection().execute("create table mark (x); insert into mark values (42)");
    ASSERT_TRUE(lib().connection().commit());
    const QStringList targets = {library,
                                 home() + "/link.rsd",
                                 home() + "/hard.rsd",
                                 home() + "/folder/" + name,
                                 QFileInfo(library).absolutePath() + "/../Trovella/" + name,
                                 library + "-wal",
                                 home() + "/folder/" + name + "-shm"};
    for (const QString &target : targets) {
        const LibraryBackup::Result r = LibraryBackup::write(lib().connection(), target);
        EXPECT_FALSE(r.ok) << target.toStdString();
        EXPECT_EQ(r.problem, refusal()) << target.toStdString();
    }
    EXPECT_EQ(value("select x from mark"), "42");
    EXPECT_TRUE(QFileInfo(home() + "/link.rsd").isSymLink());

    // Another file is replaced whole; a folder that is not there is said.
    const QString old = writeFile("old.rsd", "not a library");
    const LibraryBackup::Result r = LibraryBackup::write(lib().connection(), old);
    ASSERT_TRUE(r.ok) << r.problem.toStdString();
    EXPECT_EQ(heldIn(old).check, "ok");
    const LibraryBackup::Result missing = LibraryBackup::write(lib().connection(), home() + "/nowhere/b.rsd");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.problem, "The folder " + home() + "/nowhere does not exist.");
}

TEST_F(LibraryBackupTest, TheBackupOpensAsALibraryOfItsOwnNeverOverTheOpenOne)
{
    const QStringList before = codes();
    const QString backup = home() + "/Saturday.rsd";
    ASSERT_TRUE(LibraryBackup::write(lib().connection(), backup).ok);
    // A change after the backup: the backup keeps the moment it was taken.
    lib().connection().execute("delete from waypoints where gcid = '" + before.first() + "'");
    ASSERT_TRUE(lib().connection().commit());
    const QByteArray openBytes = bytesOf(lib().path());

    // File > Open's road with a library file: a copy in the database folder, offered among the libraries.
    recorder.clear();
    LibraryManager::importFile(lib(), backup);
    const QString restored = libraryFolder() + "/Saturday.rsd";
    EXPECT_EQ(recorder.events.filter("databaseAdded:"), QStringList{"databaseAdded:" + restored});
    EXPECT_TRUE(recorder.notices.isEmpty());
    EXPECT_EQ(bytesOf(lib().path()), openBytes);
    EXPECT_EQ(codes(), before.mid(1));
    LibrarySettings settings = testSettings();
    settings.name = "Saturday";
    std::unique_ptr<Library> opened = Library::open(restored, settings).library;
    ASSERT_TRUE(opened);
    QStringList held;
    for (auto rs = opened->connection().select("select gcid from waypoints order by gcid"); !rs->eof(); rs->moveNext())
        held << rs->idxField(1);
    EXPECT_EQ(held, before);
}

} // namespace

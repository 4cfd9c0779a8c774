// The first import into a library that holds no caches: written into a file of
// its own and put in the library's place at its end, with what the library
// held before (its lists, columns, ignore list, settings); a cancel, a program
// killed midway and Undo Import each leave the library as it was. An import
// into a library with caches writes into the library itself.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <cstdio>
#include <csignal>

#include "CoreTest.h"
#include "ManyCaches.h"
#include "core/database/LibraryLock.h"
#include "core/database/tvDatabase.h"
#include "core/edits/EditHistory.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"

namespace {

// What the user made in the library before any cache came: a list, a smart
// list, a user column, an ignored cache, a tour's minutes.
const char *const kUsersOwn[] = {
    "insert into cacheListKeys (cachelistname,smart,liveupdate,XMLdescription) values ('Mine',0,0,'')",
    "insert into cacheListKeys (cachelistname,smart,liveupdate,XMLdescription) values ('Smart',1,0,'<rules/>')",
    "insert into usercolumns (name,type,position,expression,readonly) values ('Stars','number',1,'',0)",
    "insert into ignorelist (code,name) values ('GCZZZZ','never')",
    "insert into tourminutes (gcid,minutes) values ('GCB0001',12.5)",
};

// The rows of the user's own tables, and the library's indexes and triggers.
QString usersOwn()
{
    return LibraryRows::snapshotOf(lib().connection(), {"usercolumns", "ignorelist", "tourminutes"})
           + LibraryRows::column("select cachelistname||':'||ifnull(smart,0)||':'||ifnull(XMLdescription,'') from "
                                 "cacheListKeys where cachelistname in ('Mine','Smart') order by cachekeyid")
                 .join(",");
}
QString schema()
{
    return LibraryRows::column("select type||' '||name from sqlite_master where type in ('index','trigger') order by name")
        .join("\n");
}

// The library's file, the first import's file beside it.
QString libraryFile() { return lib().path(); }
QString scratchFile() { return Library::firstImportFile(lib().path()); }

struct FirstImport : CoreLibraryTest {
    QPointer<ThreadParseGPX> job = ThreadParseGPX::of(lib());
    // Where the connection wrote while the run went on (seen as it started).
    QString writtenInto;

    FirstImport()
    {
        QObject::connect(job, &ThreadParseGPX::runStarted, [this] { writtenInto = lib().connection().databaseFile(); });
    }
    ~FirstImport() override
    {
        if (job)
            job->setSliceMs(15);
    }
    void makeUsersOwn()
    {
        for (const char *sql : kUsersOwn) {
            lib().connection().execute(sql);
            ASSERT_FALSE(lib().connection().error()) << sql;
        }
        ASSERT_TRUE(lib().connection().commit());
    }
    // The run's first steps: some caches stored, the run not ended.
    void startAndStoreSome(const QString &file)
    {
        job->setSliceMs(0);   // a cache a turn of the event loop
        LibraryManager::importFile(lib(), file);
        for (int i = 0; i < 8; ++i)
            QCoreApplication::processEvents();
        ASSERT_TRUE(job->isBusy());
        ASSERT_GT(count("select count(*) from waypoints"), 0);
    }
    // The library as it was before the import: no caches, the user's own rows, the
    // schema, the write-ahead log, nothing beside it.
    void expectAsBefore(const QString &own, const QString &indexes)
    {
        EXPECT_EQ(count("select count(*) from waypoints"), 0);
        EXPECT_EQ(count("select count(*) from logs"), 0);
        EXPECT_EQ(count("select count(*) from cacheinlists"), 0);
        EXPECT_EQ(usersOwn(), own);
        EXPECT_EQ(lists(), QStringList({"Mine", "Smart"}));
        EXPECT_EQ(schema(), indexes);
        EXPECT_EQ(lib().connection().databaseFile(), libraryFile());
        EXPECT_EQ(value("pragma journal_mode"), "wal");
        EXPECT_FALSE(QFileInfo::exists(scratchFile()));
    }
};

TEST_F(FirstImport, LandsWholeInTheLibrarysPlaceWithWhatTheLibraryHeld)
{
    makeUsersOwn();
    const QString own = usersOwn();
    const QString indexes = schema();
    const QString file = copyFixture("library/caches.gpx");

    import(file);
    EXPECT_EQ(writtenInto, scratchFile()) << "the rows went into a file of their own";
    EXPECT_TRUE(recorder.notices.isEmpty()) << recorder.texts().join("; ").toStdString();
    EXPECT_EQ(count("select count(*) from waypoints"), 5);
    EXPECT_EQ(count("select count(*) from logs"), 3);
    EXPECT_EQ(members("caches.gpx").size(), 5);
    EXPECT_EQ(count("select count(*) from spatial_caches"), count("select count(*) from waypoints where latitude<>''"));
    EXPECT_EQ(count("select count(*) from newestlogs"), count("select count(distinct gcid) from logs"));
    // What the user made stays, every index and trigger is there, and the
    // library is one file in the write-ahead log again, still marked as this program's.
    EXPECT_EQ(usersOwn(), own);
    EXPECT_EQ(lists(), QStringList({"Mine", "Smart", "caches.gpx"}));
    EXPECT_EQ(schema(), indexes);
    EXPECT_EQ(value("pragma integrity_check"), "ok");
    EXPECT_EQ(lib().connection().databaseFile(), libraryFile());
    EXPECT_EQ(value("pragma journal_mode"), "wal");
    EXPECT_FALSE(QFileInfo::exists(scratchFile()));
    EXPECT_EQ(LibraryLock(libraryFile()).take(), LibraryLock::State::HeldElsewhere);

    // Opened anew, the file is the library with the import.
    const QString imported = LibraryRows::snapshot();
    ASSERT_TRUE(TestLibrary::open());
    EXPECT_EQ(LibraryRows::snapshot(), imported);
    EXPECT_EQ(usersOwn(), own);
}

TEST_F(FirstImport, UndoImportGivesTheEmptyLibraryBack)
{
    makeUsersOwn();
    const QString own = usersOwn();
    const QString indexes = schema();
    const QString before = LibraryRows::snapshot();
    EditHistory &history = *EditHistory::of(&lib());

    import(copyFixture("library/caches.gpx"));
    ASSERT_EQ(writtenInto, scratchFile());
    ASSERT_EQ(count("select count(*) from waypoints"), 5);
    ASSERT_EQ(history.undoName(), "Import");
    ASSERT_TRUE(history.undo()) << recorder.texts().join("; ").toStdString();
    EXPECT_EQ(LibraryRows::snapshot(), before);
    expectAsBefore(own, indexes);
}

TEST_F(FirstImport, CancelMidwayLeavesTheEmptyLibrary)
{
    makeUsersOwn();
    const QString own = usersOwn();
    const QString indexes = schema();
    startAndStoreSome(writeFile("many.gpx", manyCaches(80)));
    ASSERT_EQ(lib().connection().databaseFile(), scratchFile());
    ASSERT_TRUE(QFileInfo::exists(scratchFile()));

    job->cancel();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(job->isBusy());
    expectAsBefore(own, indexes);
    EXPECT_FALSE(EditHistory::of(&lib())->canUndo());

    // Opened anew, and imported into afterwards as any empty library.
    ASSERT_TRUE(TestLibrary::open());
    expectAsBefore(own, indexes);
    import(writeFile("few.gpx", manyCaches(5)));
    EXPECT_EQ(count("select count(*) from waypoints"), 5);
}

// A program killed while its first import writes: the child below is this
// test program, run alone, importing until it is killed.
TEST_F(FirstImport, AKilledImportLeavesTheEmptyLibraryOpenable)
{
    makeUsersOwn();
    const QString own = usersOwn();
    const QString indexes = schema();
    const QString path = libraryFile();
    const QString file = writeFile("many.gpx", manyCaches(3000));
    TestLibrary::release();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TROVELLA_FIRST_IMPORT_CHILD", path + "\n" + file);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=FirstImportChild.ImportsUntilKilled"});
    ASSERT_TRUE(child.waitForStarted(30000));
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    while (!said.contains("storing\n") && child.state() == QProcess::Running && waited.elapsed() < 120000) {
        child.waitForReadyRead(1000);
        said += child.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains("storing\n")) << said.toStdString();
    EXPECT_TRUE(QFileInfo::exists(Library::firstImportFile(path)));
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    ASSERT_TRUE(TestLibrary::open(path, testSettings()));
    expectAsBefore(own, indexes);
    EXPECT_EQ(value("pragma integrity_check"), "ok");
}

TEST_F(FirstImport, AnImportIntoALibraryWithCachesWritesIntoTheLibrary)
{
    import(writeFile("first.gpx", manyCaches(5)));
    ASSERT_EQ(writtenInto, scratchFile());
    writtenInto.clear();
    import(writeFile("second.gpx", manyCaches(5, "GCS")));
    EXPECT_EQ(writtenInto, libraryFile());
    EXPECT_EQ(count("select count(*) from waypoints"), 10);
    EXPECT_FALSE(QFileInfo::exists(scratchFile()));
    // Its undo takes the second away and leaves the first.
    ASSERT_TRUE(EditHistory::of(&lib())->undo());
    EXPECT_EQ(count("select count(*) from waypoints"), 5);
}

// The child of AKilledImportLeavesTheEmptyLibraryOpenable: skipped unless run by it.
struct FirstImportChild : CoreTest {};

TEST_F(FirstImportChild, ImportsUntilKilled)
{
    const QStringList paths = qEnvironmentVariable("TROVELLA_FIRST_IMPORT_CHILD").split('\n');
    if (paths.size() != 2)
        GTEST_SKIP() << "run by FirstImport.AKilledImportLeavesTheEmptyLibraryOpenable";
    ASSERT_TRUE(TestLibrary::open(paths[0], testSettings()));
    ThreadParseGPX *job = ThreadParseGPX::of(lib());
    job->setSliceMs(0);
    LibraryManager::importFile(lib(), paths[1]);
    QElapsedTimer waited;
    waited.start();
    while (job->isBusy() && waited.elapsed() < 120000) {
        QCoreApplication::processEvents();
        if (lib().connection().select("select count(*) from waypoints")->idxField(1).toInt() > 20) {
            // Stopped dead here, its rows written and pending: the parent kills it now.
            std::fputs("storing\n", stdout);
            std::fflush(stdout);
            QThread::sleep(120);
        }
    }
    FAIL() << "not killed";
}

} // namespace

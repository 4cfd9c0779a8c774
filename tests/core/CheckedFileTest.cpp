// The one checked write of files: a full disk (a file size limit stands in
// for it) never empties an earlier file, the reason is said, modes are the
// user's, and two writers never share a temporary name. Made to happen for a
// GPX export and the preferences file, the two files the full disk emptied.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

#include "CoreTest.h"
#include "FileSizeLimit.h"
#include "core/database/tvDatabase.h"
#include "core/export/GpxExportJob.h"
#include "core/platform/CheckedFile.h"

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

struct CheckedFileTest : CoreTest {};

TEST_F(CheckedFileTest, AFullDiskKeepsTheEarlierFileWholeAndSaysWhy)
{
    // Small writes fail only at the last flush: that is where QSaveFile said "done".
    const QString folder = home() + "/out";
    QDir().mkpath(folder);
    const QString target = folder + "/file.txt";
    for (const int size : {100, 6661, 3 << 20}) {
        SCOPED_TRACE(size);
        writeFile("out/file.txt", "the earlier file");
        QString reason;
        bool saved = true;
        {
            const FileSizeLimit limit(50);
            saved = CheckedFile::save(target, QByteArray(size, 'x'), &reason);
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(reason, QString::fromLocal8Bit(strerror(EFBIG)));
        EXPECT_EQ(bytesOf(target), "the earlier file");
        EXPECT_EQ(filesIn(folder), QStringList{"file.txt"});
    }
    // Without the limit the same write goes through.
    EXPECT_TRUE(CheckedFile::save(target, QByteArray(6661, 'x')));
    EXPECT_EQ(bytesOf(target), QByteArray(6661, 'x'));
    EXPECT_EQ(filesIn(folder), QStringList{"file.txt"});
}

TEST_F(CheckedFileTest, PlacesThatCannotBeWrittenAreNamedWithTheReason)
{
    struct Case {
        const char *what;
        QString target;
        int error;
    } cases[] = {
        {"no such folder", home() + "/no/such/file.gpx", ENOENT},
        {"a folder in its place", home() + "/afolder", EISDIR},
    };
    QDir().mkpath(home() + "/afolder");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString reason;
        EXPECT_FALSE(CheckedFile::save(c.target, "x", &reason));
        EXPECT_EQ(reason, QString::fromLocal8Bit(strerror(c.error)));
    }
    // A file that may not be written stays as it is.
    const QString locked = writeFile("locked.txt", "keep me");
    QFile::setPermissions(locked, QFile::ReadOwner);
    if (::access(QFile::encodeName(locked).constData(), W_OK) != 0) {   // root may write anyway
        QString reason;
        EXPECT_FALSE(CheckedFile::save(locked, "x", &reason));
        EXPECT_EQ(reason, QString::fromLocal8Bit(strerror(EACCES)));
        EXPECT_EQ(bytesOf(locked), "keep me");
    }
}

TEST_F(CheckedFileTest, NewFilesGetTheUsersModeReplacedOnesKeepTheirsLinksAreFollowed)
{
    const mode_t old = ::umask(022);
    EXPECT_EQ(CheckedFile::usualMode(), 0644);
    ::umask(027);
    EXPECT_EQ(CheckedFile::usualMode(), 0640);
    ::umask(022);

    const QString fresh = home() + "/fresh.pdb";
    ASSERT_TRUE(CheckedFile::save(fresh, "new"));
    EXPECT_EQ(modeOf(fresh), 0644);

    const QString kept = writeFile("kept.txt", "old");
    ::chmod(QFile::encodeName(kept).constData(), 0604);
    ASSERT_TRUE(CheckedFile::save(kept, "new"));
    EXPECT_EQ(modeOf(kept), 0604);
    EXPECT_EQ(bytesOf(kept), "new");

    // Through a link the file it names is replaced; the link stays a link.
    const QString real = writeFile("real.txt", "old");
    const QString link = home() + "/link.txt";
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(CheckedFile::save(link, "through the link"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(bytesOf(real), "through the link");

    // A copy is made the same way.
    ASSERT_TRUE(CheckedFile::copy(real, home() + "/copy.txt"));
    EXPECT_EQ(bytesOf(home() + "/copy.txt"), "through the link");
    EXPECT_EQ(modeOf(home() + "/copy.txt"), 0644);
    ::umask(old);
}

TEST_F(CheckedFileTest, NotFollowingLinksReplacesWhateverIsInTheFilesPlace)
{
    // A link to a file, a link to nowhere and a pipe: each is replaced by the
    // new file, and nothing is written where a link pointed.
    const QString real = writeFile("real.txt", "old");
    const QString elsewhere = home() + "/elsewhere";
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(QFile::link(real, home() + "/to-file.txt"));
    ASSERT_TRUE(QFile::link(elsewhere + "/made.txt", home() + "/to-nowhere.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(home() + "/pipe.txt").constData(), 0600), 0);
    for (const QString name : {"to-file.txt", "to-nowhere.txt", "pipe.txt"}) {
        SCOPED_TRACE(name.toStdString());
        const QString target = home() + "/" + name;
        CheckedFile file(target);
        file.setFollowLinks(false);
        ASSERT_TRUE(file.open()) << file.reason().toStdString();
        file.write("in its place");
        ASSERT_TRUE(file.commit()) << file.reason().toStdString();
        const QFileInfo written(target);
        EXPECT_FALSE(written.isSymLink());
        EXPECT_TRUE(written.isFile());
        EXPECT_EQ(bytesOf(target), "in its place");
    }
    EXPECT_EQ(bytesOf(real), "old");
    EXPECT_EQ(filesIn(elsewhere), QStringList());
}

// The kernel's rule for links in shared folders, kept by the writer that
// follows links itself: a link in a sticky or world-writable folder is followed
// only when it is the user's own or the folder owner's, also as a later step
// of a chain of links; the refusal names the link.
TEST_F(CheckedFileTest, LinksOthersPlantedInSharedFoldersAreNotFollowed)
{
    constexpr uid_t kOther = 65534;
    const QString mine = writeFile("mine.txt", "mine");
    const auto folder = [this](const QString &name, int mode, uid_t owner) {
        const QString path = home() + "/" + name;
        EXPECT_TRUE(QDir().mkpath(path));
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        EXPECT_EQ(::chown(QFile::encodeName(path).constData(), owner, owner), 0);
        return path;
    };
    const auto link = [](const QString &from, const QString &to, uid_t owner) {
        EXPECT_TRUE(QFile::link(to, from));
        return ::lchown(QFile::encodeName(from).constData(), owner, owner) == 0;
    };
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving links to another user needs root";
    const QString sticky = folder("sticky", 01777, ::geteuid());
    const QString writable = folder("open", 0777, ::geteuid());
    const QString theirs = folder("theirs", 01777, kOther);
    const QString chained = home() + "/chained.txt";
    ASSERT_TRUE(link(sticky + "/planted.txt", mine, kOther));
    ASSERT_TRUE(link(writable + "/planted.txt", mine, kOther));
    ASSERT_TRUE(link(sticky + "/nowhere.txt", home() + "/made.txt", kOther));
    ASSERT_TRUE(link(chained, sticky + "/planted.txt", ::geteuid()));   // the user's own link to a planted one
    ASSERT_TRUE(link(theirs + "/owners.txt", home() + "/owners-target.txt", kOther));   // the folder owner's
    ASSERT_TRUE(link(sticky + "/own.txt", home() + "/own-target.txt", ::geteuid()));

    const struct {
        QString target;
        QString refused;   // the link named; empty: written where it points
        QString written;
    } cases[] = {
        {sticky + "/planted.txt", sticky + "/planted.txt", {}},
        {writable + "/planted.txt", writable + "/planted.txt", {}},
        {sticky + "/nowhere.txt", sticky + "/nowhere.txt", {}},
        {chained, sticky + "/planted.txt", {}},
        {theirs + "/owners.txt", {}, home() + "/owners-target.txt"},
        {sticky + "/own.txt", {}, home() + "/own-target.txt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        QString reason;
        const bool saved = CheckedFile::save(c.target, "written", &reason);
        if (c.refused.isEmpty()) {
            EXPECT_TRUE(saved) << reason.toStdString();
            EXPECT_EQ(bytesOf(c.written), "written");
        } else {
            EXPECT_FALSE(saved);
            EXPECT_EQ(reason, c.refused + " is a link another user made in a folder others can write to;"
                                          " it is not followed, and nothing was written.");
        }
        EXPECT_TRUE(QFileInfo(c.target).isSymLink());
    }
    EXPECT_EQ(bytesOf(mine), "mine");
    EXPECT_FALSE(QFileInfo::exists(home() + "/made.txt"));
    // No temporary file was left beside any link.
    const auto entries = [](const QString &dir) {
        return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    };
    EXPECT_EQ(entries(sticky), QStringList({"nowhere.txt", "own.txt", "planted.txt"}));
    EXPECT_EQ(entries(writable), QStringList({"planted.txt"}));
}

TEST_F(CheckedFileTest, UniqueFilesNeverShareAName)
{
    QSet<QString> names;
    for (int i = 0; i < 50; ++i) {
        const QString f = CheckedFile::uniqueFile(home(), "temp_palm", ".prc");
        ASSERT_FALSE(f.isEmpty());
        EXPECT_TRUE(QFileInfo(f).fileName().startsWith("temp_palm-"));
        EXPECT_TRUE(f.endsWith(".prc"));
        EXPECT_TRUE(QFileInfo(f).isFile());
        EXPECT_EQ(modeOf(f), CheckedFile::usualMode());
        names << f;
    }
    EXPECT_EQ(names.size(), 50);
    EXPECT_TRUE(CheckedFile::uniqueFile(home() + "/none", "x", ".y").isEmpty());
}

struct CheckedGpxExport : CoreLibraryTest {
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        import(copyFixture("library/caches.gpx"));
        recorder.clear();
    }
    static GpxWriter::Options all()
    {
        GpxWriter::Options o;
        o.listName = "All";
        return o;
    }
};

TEST_F(CheckedGpxExport, AFullDiskKeepsTheEarlierExportWhole)
{
    const QString target = writeFile("export.gpx", "<gpx>the earlier export</gpx>");
    GpxExportJob::Result r;
    {
        const FileSizeLimit limit(200);
        r = GpxExportJob::writeNow(lib(), all(), target);
    }
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reason, QString::fromLocal8Bit(strerror(EFBIG)));
    EXPECT_EQ(bytesOf(target), "<gpx>the earlier export</gpx>");
    EXPECT_EQ(filesIn(home()).filter("export"), QStringList{"export.gpx"});

    r = GpxExportJob::writeNow(lib(), all(), target);
    EXPECT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_EQ(r.caches, 5);
    EXPECT_TRUE(bytesOf(target).startsWith("<?xml"));
    EXPECT_EQ(modeOf(target), CheckedFile::usualMode());
}

TEST_F(CheckedGpxExport, ACancelledExportLeavesNoFileAndTheEarlierOneAsItWas)
{
    // Enough caches that the job yields between them.
    for (int i = 0; i < 3000; ++i)
        lib().connection().execute(QString("insert into waypoints (waypointid,gcid,name,longdesc) values (%1,'GCM%1','Many "
                                        "%1','%2')")
                                    .arg(1000 + i)
                                    .arg(QString(400, 'x')));
    lib().connection().commit();
    const QString target = writeFile("export.gpx", "<gpx>the earlier export</gpx>");
    GpxExportJob job(lib(), all(), target);
    job.setSliceMs(1);
    int percent = 0;
    QObject::connect(&job, &GpxExportJob::progress, [&](int p) { percent = p; });
    job.run();
    QElapsedTimer clock;
    clock.start();
    while (percent < 20 && job.isRunning() && clock.elapsed() < 20000)
        QCoreApplication::processEvents();
    ASSERT_TRUE(job.isRunning());
    job.cancel();
    EXPECT_FALSE(job.isRunning());
    EXPECT_TRUE(job.result().cancelled);
    EXPECT_EQ(bytesOf(target), "<gpx>the earlier export</gpx>");
    EXPECT_EQ(filesIn(home()).filter("export"), QStringList{"export.gpx"});

    // Where no file was, none is.
    const QString none = home() + "/new.gpx";
    GpxExportJob second(lib(), all(), none);
    second.setSliceMs(1);
    second.run();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(second.isRunning());
    second.cancel();
    EXPECT_FALSE(QFileInfo::exists(none));
    EXPECT_EQ(filesIn(home()).filter("new"), QStringList());
}

} // namespace

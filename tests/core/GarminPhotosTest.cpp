// The caches' photos on a Garmin drive: each in the folder the devices look
// in for its cache's code, spoilers apart, named after its caption and safe
// whatever the listing says, within the budget to the byte, never half
// written, never over a file the program did not write, and gone again with
// the cache when a later send of the same name no longer carries it.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreTest.h"
#include "FileSizeLimit.h"
#include "core/export/GarminDrive.h"
#include "core/export/GarminDriveSend.h"
#include "core/export/GarminPhotos.h"
#include "core/library/LibraryManager.h"
#include "core/platform/SqlDatabase.h"

using GarminPhotos::Photo;

namespace {

// A JPEG file's first and last bytes around filler, `bytes` long in all.
QByteArray jpeg(int bytes, char fill = 'x')
{
    // The header takes 4 bytes and the end marker 2, so the filler is `bytes - 6` long. For
    // example, jpeg(500) gives 4 + 494 + 2 = 500 bytes, which is why the byte totals the tests
    // expect add up exactly. `bytes` must be at least 6.
    QByteArray b("\xFF\xD8\xFF\xE0", 4);
    b += QByteArray(bytes - 6, fill);
    b += QByteArray("\xFF\xD9", 2);
    return b;
}

// A path that cannot be opened gives an empty array, so a missing file compares equal only to an
// empty one.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets a drive under the test home, with the device description copied from the test
// data and read into `device`, plus a store folder that holds the source photos.
struct GarminPhotosTest : CoreTest {
    GarminPhotosTest()
    {
        root = home() + "/media/GARMIN";
        // QFile::copy does not make folders, so the Garmin folder must exist before the
        // description is copied into it.
        QDir().mkpath(root + "/Garmin");
        QFile::copy(testDataPath("export/garmin-drive/Garmin/GarminDevice.xml"), root + "/Garmin/GarminDevice.xml");
        // The read result is dereferenced unchecked, so it relies on the copy above having
        // succeeded.
        device = *GarminDrive::read(root);
        QDir().mkpath(home() + "/store");
    }
    // A photo of `bytes` bytes kept on this machine.
    Photo photo(const QString &code, const QString &caption, int bytes, bool spoiler = false, char fill = 'x')
    {
        // The `++made` counter gives every photo its own source file even when the code repeats,
        // so two photos of one cache never share or overwrite a source. For example, the first
        // photo("GC12", ...) becomes store/GC12-1.jpg.
        const QString file = writeFile("store/" + code + "-" + QString::number(++made) + ".jpg", jpeg(bytes, fill));
        return Photo{code, file, caption, spoiler};
    }
    // Every file below the drive's photo folder but the program's list, relative to it, sorted.
    QStringList onDrive() const
    {
        QStringList out;
        // Hidden and system files are listed too, so a leftover temporary file would show up in a
        // test's expected list.
        QDirIterator it(root + "/Garmin/GeocachePhotos", QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // The program's list file is skipped because it is bookkeeping, not a photo.
            const QString path = QDir(root + "/Garmin/GeocachePhotos").relativeFilePath(it.next());
            if (path != GarminPhotos::ListName)
                out << path;
        }
        // Sorting makes the comparisons with literal lists independent of directory order.
        out.sort();
        return out;
    }
    // With an empty argument this gives the photo folder itself, followed by a slash.
    QString photos(const QString &below) const { return root + "/Garmin/GeocachePhotos/" + below; }

    QString root;
    GarminDrive::Device device;
    int made = 0;
};

// The folder is built from the last character, then the one before it, then the code, keeping
// letter case. For example, "GC1A2B3" gives 3/B/GC1A2B3 and "gc1abc" gives c/b/gc1abc. These codes
// are refused: codes under two characters, and codes with a space, slash, backslash, colon,
// newline, non-ASCII letter or a ".." part. "-" and "_" are accepted.
TEST_F(GarminPhotosTest, TheFolderIsTheCodesLastCharacterThenTheOneBeforeThenTheCode)
{
    const struct {
        const char *code;
        const char *folder;   // below Garmin/GeocachePhotos; empty: no folder
    } cases[] = {
        {"OXZTXGC", "C/G/OXZTXGC"}, {"GC1A2B3", "3/B/GC1A2B3"}, {"GC12", "2/1/GC12"}, {"GC", "C/G/GC"},
        {"OC10F7", "7/F/OC10F7"},   {"gc1abc", "c/b/gc1abc"},   {"TR-1", "1/-/TR-1"}, {"AB_", "_/B/AB_"},
        {"X", ""},                  {"", ""},                   {"GC 12", ""},        {"GC/12", ""},
        {"GC..", ""},               {"..", ""},                 {"GC1\\2", ""},       {"GCÄ1", ""},
        {"GC1:", ""},               {"GC1\n", ""},
    };
    for (const auto &c : cases) {
        // An empty `folder` means cacheFolder must return an empty string for that code.
        const QString expected = *c.folder ? "Garmin/GeocachePhotos/" + QString(c.folder) : QString();
        EXPECT_EQ(GarminPhotos::cacheFolder(QString::fromUtf8(c.code)), expected) << c.code;
    }
}

TEST_F(GarminPhotosTest, EachPhotoGoesToItsCachesFolderFileByFileSpoilersApart)
{
    // Spoilers go into a Spoilers folder inside their cache's folder, and every name is the
    // caption plus ".jpg".
    const QList<Photo> sent = {photo("OXZTXGC", "The bridge", 500), photo("OXZTXGC", "Final", 600, true),
                               photo("GC12", "Stage 1", 700), photo("GC1A2B3", "Hint", 800, true)};
    const GarminPhotos::Result r = GarminPhotos::send(device, "Weekend.gpx", sent, -1);

    EXPECT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_EQ(r.written, 4);
    // `bytes` is the sum of the photos written: 500 + 600 + 700 + 800 = 2600.
    EXPECT_EQ(r.bytes, 2600);
    EXPECT_EQ(onDrive(), QStringList({"2/1/GC12/Stage 1.jpg", "3/B/GC1A2B3/Spoilers/Hint.jpg",
                                      "C/G/OXZTXGC/Spoilers/Final.jpg", "C/G/OXZTXGC/The bridge.jpg"}));
    // The drive's copy must match its source byte for byte.
    EXPECT_EQ(bytesOf(photos("C/G/OXZTXGC/The bridge.jpg")), bytesOf(sent.at(0).file));
    EXPECT_EQ(bytesOf(photos("3/B/GC1A2B3/Spoilers/Hint.jpg")), bytesOf(sent.at(3).file));
    // `r.files` holds full paths on the drive, not paths relative to the photo folder.
    EXPECT_TRUE(r.files.contains(root + "/Garmin/GeocachePhotos/C/G/OXZTXGC/Spoilers/Final.jpg")) << r.files.join('\n').toStdString();
}

TEST_F(GarminPhotosTest, TheDrivesOwnLetterCaseOfItsFoldersIsKept)
{
    // A photo tree that already exists in lower case, down to its spoilers folder, must be found
    // and reused rather than duplicated.
    QDir().mkpath(root + "/Garmin/geocachephotos/c/g/OXZTXGC/spoilers");
    const GarminPhotos::Result r = GarminPhotos::send(device, "Weekend.gpx", {photo("OXZTXGC", "Final", 300, true)}, -1);
    EXPECT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_TRUE(QFileInfo(root + "/Garmin/geocachephotos/c/g/OXZTXGC/spoilers/Final.jpg").isFile());
    // No second tree in the usual letter case is made beside it.
    EXPECT_FALSE(QFileInfo::exists(root + "/Garmin/GeocachePhotos"));
}

TEST_F(GarminPhotosTest, TheBudgetIsKeptToTheByteSpoilersFirst)
{
    // 300 (spoiler) goes first; 400 would pass 550; 200 still fits.
    const QList<Photo> sent = {photo("GC1AB", "Big", 400), photo("GC1AB", "Spoiler", 300, true),
                               photo("GC2CD", "Small", 200)};
    const struct {
        qint64 budget;
        int written;
        qint64 bytes;
        int over;
        qint64 overBytes;
    } cases[] = {
        {550, 2, 500, 1, 400}, {900, 3, 900, 0, 0}, {899, 2, 700, 1, 200}, {0, 0, 0, 3, 900}, {299, 1, 200, 2, 700},
    };
    for (const auto &c : cases) {
        // Each case starts with no photo folder. Otherwise photos left by the previous case would
        // already be on the drive.
        QDir(root + "/Garmin/GeocachePhotos").removeRecursively();
        const GarminPhotos::Result r = GarminPhotos::send(device, "Budget.gpx", sent, c.budget);
        EXPECT_EQ(r.written, c.written) << c.budget;
        EXPECT_EQ(r.bytes, c.bytes) << c.budget;
        EXPECT_EQ(r.overBudget, c.over) << c.budget;
        EXPECT_EQ(r.overBudgetBytes, c.overBytes) << c.budget;
        // The bytes really on disk are summed, to check that the reported total matches them and
        // never passes the budget.
        qint64 onDisk = 0;
        for (const QString &file : onDrive())
            onDisk += QFileInfo(photos(file)).size();
        EXPECT_EQ(onDisk, c.bytes) << c.budget;
        EXPECT_LE(onDisk, c.budget);
    }
}

TEST_F(GarminPhotosTest, CaptionsAreMadeSafeAndUniqueInAnyLetterCase)
{
    const struct {
        const char *caption;
        const char *name;
    } names[] = {
        {"../../etc/passwd", "etcpasswd"}, {"a/b\\c", "abc"},       {"CON", "_CON"},        {"lpt1.txt", "_lpt1.txt"},
        {"  .hidden. ", "hidden"},         {"", "Photo"},           {"...", "Photo"},       {"Bild: Brücke?", "Bild Brücke"},
        {"line\nbreak\ttab", "line break tab"}, {"a\x01" "b", "ab"}, {"<>|*\"", "Photo"},
    };
    for (const auto &n : names)
        EXPECT_EQ(GarminPhotos::safeName(QString::fromUtf8(n.caption)), QString::fromUtf8(n.name)) << n.caption;
    // Long captions are cut to 64 characters.
    EXPECT_EQ(GarminPhotos::safeName(QString(300, 'a')).size(), 64);
    // Decomposed letters come composed, as the drive's names are compared.
    EXPECT_EQ(GarminPhotos::safeName(QString::fromUtf8("Bru\xCC\x88" "cke")), QString::fromUtf8("Brücke"));

    // A file someone else put there keeps its name and its bytes.
    QDir().mkpath(photos("C/B/GC1ABC/Spoilers"));
    // This empty file stands for one the program did not write, and it occupies the name the first
    // spoiler would take.
    ASSERT_TRUE(QFile(photos("C/B/GC1ABC/Spoilers/Spoiler.jpg")).open(QIODevice::WriteOnly));
    // Three captions that differ only in letter case each get a number, in order. "Spoiler" gets
    // (2) because the foreign file holds the plain name. The climbing caption ends up as plain "x"
    // in the cache's folder, and the 200-letter caption is cut to 64.
    const QList<Photo> sent = {photo("GC1ABC", "Spoiler", 100, true), photo("GC1ABC", "spoiler", 110, true),
                               photo("GC1ABC", "SPOILER", 120, true), photo("GC1ABC", "../../../../../x", 130),
                               photo("GC1ABC", QString(200, QChar(0x00E9)), 140)};
    const GarminPhotos::Result r = GarminPhotos::send(device, "Hostile.gpx", sent, -1);
    EXPECT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_EQ(r.written, 5);
    EXPECT_EQ(onDrive(), QStringList({"C/B/GC1ABC/Spoilers/SPOILER (4).jpg", "C/B/GC1ABC/Spoilers/Spoiler (2).jpg",
                                      "C/B/GC1ABC/Spoilers/Spoiler.jpg", "C/B/GC1ABC/Spoilers/spoiler (3).jpg",
                                      "C/B/GC1ABC/x.jpg", "C/B/GC1ABC/" + QString(64, QChar(0x00E9)) + ".jpg"}));
    // The foreign file keeps its size of zero, so it was never written over.
    EXPECT_EQ(QFileInfo(photos("C/B/GC1ABC/Spoilers/Spoiler.jpg")).size(), 0);
    // Nothing anywhere but in the cache's folder.
    QDirIterator all(home(), QDir::Files, QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QString f = all.next();
        EXPECT_TRUE(f.startsWith(home() + "/store/") || f.startsWith(root + "/Garmin/")) << f.toStdString();
    }
}

TEST_F(GarminPhotosTest, WhatTheDevicesCannotShowIsLeftOutAndCounted)
{
    // The PNG file and the text file are told apart from JPEGs here, and both are counted in
    // `notJpeg`.
    const QString png = writeFile("store/map.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'p'));
    // writeFile puts this text file in the home, outside the store.
    const QString secret = writeFile("secret.txt", "a password");
    const Photo twice = photo("GC1AB", "Twice", 100);
    // Of the eight entries, the repeated image becomes one file. The missing file and the folder
    // count as unreadable, and "../GC" and "X" count as bad codes.
    const QList<Photo> sent = {twice,
                               twice,   // the listing names one image twice
                               Photo{"GC1AB", png, "Map", false},
                               Photo{"GC1AB", secret, "Secret", false},
                               Photo{"GC1AB", home() + "/store/gone.jpg", "Gone", false},
                               Photo{"GC1AB", home() + "/store", "A folder", false},
                               photo("../GC", "Escape", 100),
                               photo("X", "Short", 100)};
    const GarminPhotos::Result r = GarminPhotos::send(device, "Odd.gpx", sent, -1);
    // Leaving photos out does not make the send fail.
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(r.notJpeg, 2);
    EXPECT_EQ(r.unreadable, 2);
    EXPECT_EQ(r.badCode, 2);
    EXPECT_EQ(onDrive(), QStringList({"B/A/GC1AB/Twice.jpg"}));
}

TEST_F(GarminPhotosTest, AFullDriveStopsWithTheReasonAndLeavesNoHalfFile)
{
    const QList<Photo> sent = {photo("GC1AB", "One", 200), photo("GC1AB", "Two", 300), photo("GC2CD", "Three", 100)};
    qint64 free = 250;
    // The callback reports a free space of 250 bytes for every folder it is asked about. One (200)
    // fits, Two (300) does not, and the send stops there. Three is not tried even though it would
    // fit, so two photos count as not written.
    const GarminPhotos::Result r = GarminPhotos::send(device, "Full.gpx", sent, -1, [&free](const QString &folder) {
        // The folder exists before its free space is asked for.
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
        return free;
    });
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.full);
    EXPECT_EQ(r.reason, "The drive is full.");
    EXPECT_EQ(r.failedFile, root + "/Garmin/GeocachePhotos/B/A/GC1AB/Two.jpg");
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(r.notWritten, 2);
    EXPECT_EQ(onDrive(), QStringList({"B/A/GC1AB/One.jpg"}));

    // A write the system refuses midway leaves neither the file nor its temporary file.
    QDir(root + "/Garmin/GeocachePhotos").removeRecursively();
    // Large is 300 KiB, above the 100 KiB passed to `limit`. The block around the send ends the
    // limit before the checks.
    const QList<Photo> large = {photo("GC1AB", "Large", 300 * 1024), photo("GC1AB", "After", 100)};
    GarminPhotos::Result failed;
    {
        const FileSizeLimit limit(100 * 1024);
        failed = GarminPhotos::send(device, "Full.gpx", large, -1);
    }
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.reason.isEmpty());
    EXPECT_EQ(failed.failedFile, root + "/Garmin/GeocachePhotos/B/A/GC1AB/Large.jpg");
    // The send stops at Large, so After counts as not written too. Hidden files are listed, so the
    // empty list also shows that no temporary file remains.
    EXPECT_EQ(failed.notWritten, 2);
    EXPECT_EQ(onDrive(), QStringList());
}

TEST_F(GarminPhotosTest, AFolderThatLeadsOutOfTheDriveIsRefused)
{
    const QString outside = home() + "/outside";
    QDir().mkpath(outside);
    QDir().mkpath(photos("B/A/GC1AB"));
    // The Spoilers folder is replaced by a link to a folder outside the drive, so writing the
    // spoiler through it would leave the drive.
    ASSERT_EQ(::symlink(outside.toUtf8().constData(), photos("B/A/GC1AB/Spoilers").toUtf8().constData()), 0);
    const GarminPhotos::Result r = GarminPhotos::send(device, "Out.gpx", {photo("GC1AB", "Final", 100, true)}, -1);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.reason.contains("leads out of the drive")) << r.reason.toStdString();
    // Nothing reaches the outside folder through the link.
    EXPECT_TRUE(QDir(outside).isEmpty());
}

TEST_F(GarminPhotosTest, ALaterSendOfTheSameNameTakesAwayItsPhotosOfCachesItNoLongerCarries)
{
    const Photo keep = photo("GC1AB", "Keep", 100);
    const Photo drop = photo("GC2CD", "Drop", 100, true);
    const Photo shared = photo("GC3EF", "Shared", 100);
    QDir().mkpath(photos("D/C/GC2CD"));
    ASSERT_TRUE(QFile(photos("D/C/GC2CD/Mine.jpg")).open(QIODevice::WriteOnly));   // the user's own
    // Weekend writes Keep, Drop and Shared. Other carries Shared again. With the user's Mine.jpg,
    // that makes four files.
    ASSERT_TRUE(GarminPhotos::send(device, "Weekend.gpx", {keep, drop, shared}, -1).ok);
    ASSERT_TRUE(GarminPhotos::send(device, "Other.gpx", {shared}, -1).ok);
    ASSERT_EQ(onDrive().size(), 4);

    // Sending Weekend again without Drop removes only Drop. Mine.jpg stays because the program did
    // not write it.
    const GarminPhotos::Result again = GarminPhotos::send(device, "Weekend.gpx", {keep}, -1);
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.written, 1);
    EXPECT_EQ(again.removed, 1);
    // The other send's photo and the user's stay; the spoiler's folder went with its photo.
    EXPECT_EQ(onDrive(), QStringList({"B/A/GC1AB/Keep.jpg", "D/C/GC2CD/Mine.jpg", "F/E/GC3EF/Shared.jpg"}));
    // The Spoilers folder that Drop left empty goes with it.
    EXPECT_FALSE(QFileInfo::exists(photos("D/C/GC2CD/Spoilers")));

    // A photo goes once no send carries it any more, with the folders it leaves empty.
    EXPECT_EQ(GarminPhotos::send(device, "Weekend.gpx", {}, -1).removed, 1);   // Keep; Shared is Other's too
    EXPECT_EQ(GarminPhotos::send(device, "Other.gpx", {}, -1).removed, 1);
    EXPECT_EQ(onDrive(), QStringList({"D/C/GC2CD/Mine.jpg"}));
    EXPECT_FALSE(QFileInfo::exists(photos("B")));
    EXPECT_FALSE(QFileInfo::exists(photos("F")));
    EXPECT_TRUE(QFileInfo(photos("D/C/GC2CD")).isDir());

    // A send that only gives up its share of a photo says so in the list too.
    ASSERT_TRUE(GarminPhotos::send(device, "Weekend.gpx", {shared}, -1).ok);
    ASSERT_TRUE(GarminPhotos::send(device, "Other.gpx", {shared}, -1).ok);
    // Weekend only gives up its share of Shared, so nothing is removed until Other gives up its
    // share as well.
    EXPECT_EQ(GarminPhotos::send(device, "Weekend.gpx", {}, -1).removed, 0);
    EXPECT_EQ(GarminPhotos::send(device, "Other.gpx", {}, -1).removed, 1);
    EXPECT_EQ(onDrive(), QStringList({"D/C/GC2CD/Mine.jpg"}));
}

TEST_F(GarminPhotosTest, AHostileListOnTheDriveRemovesNothingOutsideThePhotos)
{
    QDir().mkpath(root + "/Garmin/GPX");
    const QString victim = writeFile("media/GARMIN/Garmin/GPX/Current.gpx", "<gpx/>");
    const QString stranger = writeFile("important.jpg", jpeg(100));
    QDir().mkpath(photos(""));
    // The list gives a path and a send name, separated by a tab, on each line. These entries climb
    // out of the photo folder or name a path from the root, and none of them may lead to a
    // removal.
    QFile list(photos(GarminPhotos::ListName));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("../GPX/Current.gpx\tWeekend.gpx\n"
               "C/G/../../../GPX/Current.gpx\tWeekend.gpx\n"
               "/" + stranger.toUtf8() + "\tWeekend.gpx\n"
               "B/A/GC1AB/../../../../../../important.jpg\tWeekend.gpx\n");
    list.close();
    // The new send of Weekend drops every entry listed for Weekend, which is what would trigger
    // removals.
    EXPECT_TRUE(GarminPhotos::send(device, "Weekend.gpx", {photo("GC1AB", "New", 100)}, -1).ok);
    EXPECT_TRUE(QFileInfo::exists(victim));
    EXPECT_TRUE(QFileInfo::exists(stranger));
}

TEST_F(GarminPhotosTest, TheSameBytesAreNotWrittenAgain)
{
    const Photo p = photo("GC1AB", "Same", 100);
    ASSERT_TRUE(GarminPhotos::send(device, "Weekend.gpx", {p}, -1).ok);
    struct stat before {};
    ASSERT_EQ(::stat(photos("B/A/GC1AB/Same.jpg").toUtf8().constData(), &before), 0);
    // The free space is reported as zero, yet the send succeeds. A photo whose bytes are already
    // on the drive needs no room, and it still counts as written.
    const GarminPhotos::Result again = GarminPhotos::send(device, "Weekend.gpx", {p}, -1, [](const QString &) { return qint64(0); });
    EXPECT_TRUE(again.ok);   // no room needed for what is there already
    EXPECT_EQ(again.written, 1);
    struct stat after {};
    ASSERT_EQ(::stat(photos("B/A/GC1AB/Same.jpg").toUtf8().constData(), &after), 0);
    // The same inode shows that the file was left in place, not replaced by a new copy.
    EXPECT_EQ(after.st_ino, before.st_ino);
}

struct GarminDrivePhotosTest : CoreLibraryTest {
    GarminDrivePhotosTest()
    {
        root = home() + "/media/GARMIN";
        QDir().mkpath(root + "/Garmin");
        QFile::copy(testDataPath("export/garmin-drive/Garmin/GarminDevice.xml"), root + "/Garmin/GarminDevice.xml");
        device = *GarminDrive::read(root);
        QDir().mkpath(home() + "/store");
        // The library holds one cache, GC1AB, in the list "Walk". The commit makes it visible to
        // the sends.
        lib().connection().execute("insert into waypoints (waypointid,gcid,name,latitude,longitude,type) values "
                                   "(1,'GC1AB','One','1','2','Traditional Cache')");
        EXPECT_TRUE(LibraryManager::createPlaylist(lib(), "Walk"));
        LibraryManager::AddWaypointToPlaylist(lib(), "GC1AB", "Walk");
        lib().connection().commit();
    }
    QString root;
    GarminDrive::Device device;
};

TEST_F(GarminDrivePhotosTest, ThePhotosFollowTheCachesFileInTheSendsJob)
{
    const QString file = writeFile("store/a.jpg", jpeg(1000));
    // Both file kinds must hand the photo provider the codes of the caches sent and then write the
    // photos, within a budget of 5000 bytes.
    for (const auto kind : {GarminDriveSend::Kind::Gpx, GarminDriveSend::Kind::Ggz}) {
        GpxWriter::Options o;
        o.listName = "Walk";
        GarminDriveSend send(lib(), device, o, "Walk", kind, QDateTime::currentDateTime());
        QStringList asked;
        send.setPhotos([&](const QStringList &codes) {
            asked = codes;
            return QList<Photo>{Photo{"GC1AB", file, "Final", true}};
        }, 5000);
        QList<int> progress;
        QObject::connect(&send, &GarminDriveSend::progress, [&progress](int p) { progress << p; });
        bool finished = false;
        QObject::connect(&send, &GarminDriveSend::finished, [&finished] { finished = true; });
        send.run();
        // run() may return before `finished` fires, so events are processed for at most 1000
        // turns, which keeps a send that never finishes from hanging the test.
        for (int turn = 0; turn < 1000 && !finished; ++turn)
            QCoreApplication::processEvents();
        ASSERT_TRUE(finished);
        EXPECT_TRUE(send.result().ok) << send.result().reason.toStdString();
        ASSERT_TRUE(send.photos().has_value());
        EXPECT_EQ(send.photos()->written, 1);
        EXPECT_EQ(asked, QStringList({"GC1AB"}));
        EXPECT_TRUE(QFileInfo(root + "/Garmin/GeocachePhotos/B/A/GC1AB/Spoilers/Final.jpg").isFile());
        ASSERT_FALSE(progress.isEmpty());
        // Progress values must never go down.
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    }
}

TEST_F(GarminDrivePhotosTest, NoPhotosGoWhenTheCachesDidNot)
{
    QDir().mkpath(home() + "/elsewhere");
    QDir(root + "/Garmin").mkpath(".");
    // The GPX folder links outside the drive, so the caches' file cannot be written there.
    ASSERT_EQ(::symlink((home() + "/elsewhere").toUtf8().constData(), (root + "/Garmin/GPX").toUtf8().constData()), 0);
    GpxWriter::Options o;
    o.listName = "Walk";
    GarminDriveSend send(lib(), device, o, "Walk", GarminDriveSend::Kind::Gpx, QDateTime::currentDateTime());
    const QString file = writeFile("store/a.jpg", jpeg(100));
    send.setPhotos([&](const QStringList &) { return QList<Photo>{Photo{"GC1AB", file, "Final", false}}; }, -1);
    // When the caches' file fails, no photo send is made: `photos()` stays empty and no photo
    // folder appears.
    send.runToEnd();
    EXPECT_FALSE(send.result().ok);
    EXPECT_FALSE(send.photos().has_value());
    EXPECT_FALSE(QFileInfo::exists(root + "/Garmin/GeocachePhotos"));
}

} // namespace

// A Garmin that mounts as a drive: found among the volumes the user plugged
// in (and the desktop's MTP mounts, one storage down), its GPX folder read
// from GarminDevice.xml, and the caches written there whole or not at all.
// Nothing is read from or written to a place a link on the drive leads to
// outside it, and another user's folder is never taken for a drive.
#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreTest.h"
#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "core/export/GpxDocument.h"
#include "core/database/tvDatabase.h"
#include "core/export/GarminDrive.h"
#include "core/export/GarminDriveSend.h"
#include "core/library/GPXhelper.h"
#include "core/library/LibraryManager.h"
#include "core/platform/MountedVolumes.h"
#include "core/platform/SqlDatabase.h"

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using MountedVolumes::Volume;

Volume removable(const QString &root)
{
    Volume v;
    v.root = root;
    v.fileSystem = "vfat";
    v.device = "/dev/sdb1";
    v.options = QStringList{"rw", "nosuid", "nodev", "uid=" + QString::number(::geteuid()), "shortname=mixed", "utf8"};
    v.removable = true;
    return v;
}

Volume desktop(const QString &root)
{
    Volume v;
    v.root = root;
    v.fileSystem = "fuse.gvfsd-fuse";
    v.userMounted = true;
    v.desktop = true;
    return v;
}

Volume tmpfs(const QString &root)
{
    Volume v;
    v.root = root;
    v.fileSystem = "tmpfs";
    v.device = "tmpfs";
    v.options = QStringList{"rw", "nosuid", "nodev"};
    return v;
}

struct GarminDriveTest : CoreLibraryTest {
    ~GarminDriveTest() override { MountedVolumes::setRoots(std::nullopt); }

    // A folder of the home with the fixture drive's device file at `garmin`/`file` below it.
    QString drive(const QString &root, const QString &garmin = "Garmin", const QString &file = "GarminDevice.xml")
    {
        const QString folder = home() + "/" + root + "/" + garmin;
        QDir().mkpath(folder);
        QFile::copy(testDataPath("export/garmin-drive/Garmin/GarminDevice.xml"), folder + "/" + file);
        return home() + "/" + root;
    }
    static QStringList rootsOf(const QList<GarminDrive::Device> &devices)
    {
        QStringList out;
        for (const auto &d : devices)
            out << d.root;
        return out;
    }
    void addCaches()
    {
        lib().connection().execute("insert into waypoints (waypointid,gcid,name,latitude,longitude,type) values "
                                "(1,'GC1','One','1','2','Traditional Cache'),(2,'GC2','Two','3','4','Multi-cache'),"
                                "(3,'GC3','Three','5','6','Traditional Cache')");
        lib().connection().execute("insert into childwaypoints (code,parent,name,latitude,longitude) values "
                                "('PK2','GC2','Parking','3.1','4.1')");
        ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "Walk List"));
        LibraryManager::AddWaypointToPlaylist(lib(), "GC1", "Walk List");
        LibraryManager::AddWaypointToPlaylist(lib(), "GC2", "Walk List");
        lib().connection().commit();
    }
    static GpxWriter::Options list(const QString &name)
    {
        GpxWriter::Options o;
        o.listName = name;
        return o;
    }
};

TEST_F(GarminDriveTest, DrivesAreFoundByTheirDeviceFileInAnyCaseAndOneStorageDown)
{
    const QString plain = drive("media/GARMIN");
    const QString upper = drive("media/OTHER", "GARMIN", "garmindevice.xml");
    const QString storage = drive("gvfs/mtp:host=091e_4b54_0000c0ffee/Internal Storage");
    QDir().mkpath(home() + "/gvfs/mtp:host=091e_4b54_0000c0ffee/SD Card/DCIM");
    QDir().mkpath(home() + "/media/STICK/Garmin");   // a Garmin folder without the device file
    QDir().mkpath(home() + "/media/DATA/photos");
    MountedVolumes::setVolumes(QList<Volume>{removable(home() + "/media/STICK"), removable(plain),
                                             removable(home() + "/media/DATA"), removable(upper),
                                             desktop(home() + "/gvfs/mtp:host=091e_4b54_0000c0ffee"), removable(plain + "/")});
    const QList<GarminDrive::Device> found = GarminDrive::find();
    EXPECT_EQ(rootsOf(found), QStringList({plain, upper, storage}));
    for (const auto &d : found) {
        EXPECT_EQ(d.name, "Trail Test 10");
        EXPECT_EQ(d.gpxPath, "Garmin/GPX");
    }
    EXPECT_EQ(found[1].deviceFile, upper + "/GARMIN/garmindevice.xml");
    // Not below the system's root.
    EXPECT_TRUE(GarminDrive::find(QList<Volume>{removable("/")}).isEmpty());
}

TEST_F(GarminDriveTest, TheDesktopsMtpMountsAreAmongTheVolumes)
{
    const QByteArray old = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", (home() + "/run").toUtf8());
    const QString storage = drive("run/gvfs/mtp:host=Garmin_eTrex/Internal Storage");
    MountedVolumes::setRoots(std::nullopt);
    EXPECT_TRUE(MountedVolumes::roots().contains(home() + "/run/gvfs/mtp:host=Garmin_eTrex"));
    EXPECT_EQ(rootsOf(GarminDrive::find()), QStringList{storage});
    qputenv("XDG_RUNTIME_DIR", old);
}

TEST_F(GarminDriveTest, TheGpxFolderComesFromTheGpsDataEntry)
{
    const auto file = [](const QString &files) {
        return ("<?xml version=\"1.0\"?><Device xmlns=\"http://www.garmin.com/xmlschemas/GarminDevice/v2\">"
                "<Model><Description>Unit</Description></Model><MassStorageMode>"
                + files + "</MassStorageMode></Device>")
            .toUtf8();
    };
    const auto entry = [](const QString &type, const QString &path, const QString &direction) {
        return "<DataType><Name>" + type + "</Name><File><Location>" + (path.isNull() ? "" : "<Path>" + path + "</Path>")
               + "<FileExtension>GPX</FileExtension></Location>"
               + (direction.isEmpty() ? "" : "<TransferDirection>" + direction + "</TransferDirection>") + "</File></DataType>";
    };
    struct Case {
        const char *what;
        QByteArray xml;
        QString path;
    } cases[] = {
        {"to the unit before from it",
         file(entry("GPSData", "Garmin/GPX/Current", "OutputFromUnit") + entry("GPSData", "Garmin/GPX", "InputToUnit")),
         "Garmin/GPX"},
        {"both ways", file(entry("GPSData", "GPX", "InputOutput")), "GPX"},
        {"another data type only", file(entry("CustomPOI", "Garmin/POI", "InputToUnit")), "Garmin/GPX"},
        {"no path", file(entry("GPSData", QString(), "InputOutput")), "Garmin/GPX"},
        {"out of the drive", file(entry("GPSData", "../../home/user", "InputToUnit")), "Garmin/GPX"},
        {"absolute", file(entry("GPSData", "/etc", "InputToUnit")), "Garmin/GPX"},
        {"the drive's root", file(entry("GPSData", ".", "InputOutput")), "."},
        {"not XML at all", QByteArray("\x00\x01 garbage", 11), "Garmin/GPX"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString model;
        EXPECT_EQ(GarminDrive::gpxPathOf(c.xml, &model), c.path);
    }
    QString model;
    GarminDrive::gpxPathOf(file(QString()), &model);
    EXPECT_EQ(model, "Unit");
}

TEST_F(GarminDriveTest, SendWritesTheListIntoTheGpxFolderAndStampsItsCaches)
{
    addCaches();
    const QString root = drive("media/GARMIN");
    QDir().mkpath(root + "/Garmin/gpx");   // the drive's own letter case is kept
    const GarminDrive::Device device = *GarminDrive::read(root);
    const QDateTime now(QDate(2024, 6, 1), QTime(9, 30, 0));
    const GarminDrive::SendResult r = GarminDrive::send(lib(), device, list("Walk List"), "Walk List", now);
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_EQ(r.file, root + "/Garmin/gpx/Walk List.gpx");
    EXPECT_EQ(r.caches, 2);
    EXPECT_EQ(r.companions, 1);
    QBuffer expected;
    expected.open(QIODevice::WriteOnly);
    GPXhelper::WriteGPX(lib(), &expected, "Walk List", 0, false, false, true);
    EXPECT_EQ(bytesOf(r.file), expected.data());
    EXPECT_EQ(column("select gcid||'='||ifnull(exported,'') from waypoints order by gcid"),
              QStringList({"GC1=2024-06-01 09:30:00", "GC2=2024-06-01 09:30:00", "GC3="}));
    EXPECT_EQ(QDir(root + "/Garmin/gpx").entryList(QDir::Files | QDir::Hidden), QStringList{"Walk List.gpx"});

    // A drive that fills up: the earlier file stays whole, nothing is left beside it, nothing is stamped.
    const QByteArray before = bytesOf(r.file);
    GarminDrive::SendResult full;
    {
        const FileSizeLimit limit(200);
        full = GarminDrive::send(lib(), device, list("All"), "Walk List", now.addDays(1));
    }
    EXPECT_FALSE(full.ok);
    EXPECT_EQ(full.reason, QString::fromLocal8Bit(strerror(EFBIG)));
    EXPECT_EQ(bytesOf(r.file), before);
    EXPECT_EQ(QDir(root + "/Garmin/gpx").entryList(QDir::Files | QDir::Hidden), QStringList{"Walk List.gpx"});
    EXPECT_EQ(value("select ifnull(exported,'') from waypoints where gcid='GC3'"), "");

    // A unit without a GPX folder yet gets one; a name that would lead elsewhere stays in it.
    const QString bare = drive("media/NEW");
    const GarminDrive::SendResult made = GarminDrive::send(lib(), *GarminDrive::read(bare), list("All"), "../../up", now);
    ASSERT_TRUE(made.ok) << made.reason.toStdString();
    EXPECT_EQ(made.file, bare + "/Garmin/GPX/.up.gpx");
    EXPECT_TRUE(QFileInfo(made.file).isFile());
}

// A drive shows codes whole: "Strip GC", meant for serial units with short
// names, never reaches it, so the field notes the unit writes name the caches
// as the library does. The GGZ file goes into Garmin/GGZ by the same road.
TEST_F(GarminDriveTest, ASendKeepsGCAndAGgzGoesIntoTheGgzFolder)
{
    addCaches();
    const QString root = drive("media/GARMIN");
    const GarminDrive::Device device = *GarminDrive::read(root);
    const QDateTime now(QDate(2024, 6, 1), QTime(9, 30, 0));
    GpxWriter::Options options = list("Walk List");
    options.stripGC = true;
    const GarminDrive::SendResult gpx = GarminDrive::send(lib(), device, options, "Walk List", now);
    ASSERT_TRUE(gpx.ok) << gpx.reason.toStdString();
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    GPXhelper::WriteGPX(lib(), &whole, "Walk List", 0, false, false, true);
    EXPECT_EQ(bytesOf(gpx.file), whole.data());
    EXPECT_TRUE(whole.data().contains("<name>GC1</name>"));

    lib().connection().execute("update waypoints set exported=null");
    lib().connection().commit();
    const GarminDrive::SendResult ggz = GarminDrive::sendGgz(lib(), device, options, "Walk List", now);
    ASSERT_TRUE(ggz.ok) << ggz.reason.toStdString();
    EXPECT_EQ(ggz.file, root + "/Garmin/GGZ/Walk List.ggz");
    EXPECT_EQ(ggz.caches, 2);
    EXPECT_TRUE(bytesOf(ggz.file).startsWith("PK\x03\x04"));
    EXPECT_EQ(QDir(root + "/Garmin/GGZ").entryList(QDir::Files | QDir::Hidden), QStringList{"Walk List.ggz"});
    EXPECT_EQ(column("select gcid||'='||ifnull(exported,'') from waypoints order by gcid"),
              QStringList({"GC1=2024-06-01 09:30:00", "GC2=2024-06-01 09:30:00", "GC3="}));

    // Neither the folder nor the file is followed off the drive.
    const QString outside = home() + "/elsewhere";
    QDir().mkpath(outside);
    const QString linkedFolder = drive("media/FOLDER");
    ASSERT_TRUE(QFile::link(outside, linkedFolder + "/Garmin/GGZ"));
    const QString linkedFile = drive("media/FILE");
    QDir().mkpath(linkedFile + "/Garmin/GGZ");
    ASSERT_TRUE(QFile::link(outside + "/victim.ggz", linkedFile + "/Garmin/GGZ/Walk List.ggz"));
    for (const QString &r : {linkedFolder, linkedFile}) {
        const GarminDrive::SendResult refused = GarminDrive::sendGgz(lib(), *GarminDrive::read(r), options, "Walk List", now);
        EXPECT_FALSE(refused.ok);
        EXPECT_TRUE(refused.reason.contains("leads out of the drive")) << refused.reason.toStdString();
    }
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// A GGZ file holds caches only: the companion and own waypoints of the
// caches sent go beside it as a GPX file of waypoints in the drive's GPX
// folder, where the unit reads them; a list without any writes no such file.
TEST_F(GarminDriveTest, AGgzSendWritesTheWaypointsOfItsCachesAsAGpxFileBesideIt)
{
    addCaches();
    lib().connection().execute(
        "insert into childwaypoints (code,parent,name,type,symbol,latitude,longitude,comment,usermade) values "
        "('S1','GC1','My final','Waypoint|Final Location','Final Location','1.391660','2.5','Solved',1),"
        "('X3','GC3','Not sent','Waypoint|Parking Area','Parking Area','5.1','6.1','',0)");
    ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "Lonely"));
    lib().connection().execute("insert into waypoints (waypointid,gcid,name,latitude,longitude) values (4,'GC4','Four','7','8')");
    LibraryManager::AddWaypointToPlaylist(lib(), "GC4", "Lonely");
    lib().connection().commit();
    const QString root = drive("media/GARMIN");
    const GarminDrive::Device device = *GarminDrive::read(root);
    const QDateTime now(QDate(2024, 6, 1), QTime(9, 30, 0));

    const GarminDrive::SendResult sent = GarminDrive::sendGgz(lib(), device, list("Walk List"), "Walk List", now);
    ASSERT_TRUE(sent.ok) << sent.reason.toStdString();
    EXPECT_EQ(sent.caches, 2);
    EXPECT_EQ(sent.companions, 2);
    EXPECT_TRUE(sent.waypointsReason.isEmpty()) << sent.waypointsReason.toStdString();
    EXPECT_EQ(sent.waypointsFile, root + "/Garmin/GPX/Walk List waypoints.gpx");
    EXPECT_EQ(QDir(root + "/Garmin/GPX").entryList(QDir::Files | QDir::Hidden), QStringList{"Walk List waypoints.gpx"});

    // Read back: a GPX document of the two waypoints, where the caches' file put them.
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(bytesOf(sent.waypointsFile), true));
    EXPECT_EQ(doc.documentElement().localName(), "gpx");
    const QDomNodeList points = doc.elementsByTagNameNS(GPXhelper::Gpx10Namespace, "wpt");
    ASSERT_EQ(points.size(), 2);
    QStringList read;
    for (int i = 0; i < points.size(); ++i) {
        const QDomElement p = points.at(i).toElement();
        read << p.firstChildElement("name").text() + "@" + QString::number(p.attribute("lat").toDouble(), 'f', 6) + ","
                    + QString::number(p.attribute("lon").toDouble(), 'f', 6);
    }
    EXPECT_EQ(read, QStringList({"S1@1.391660,2.500000", "PK2@3.100000,4.100000"}));

    // A list whose caches have no waypoints sends its GGZ file alone.
    const GarminDrive::SendResult lonely = GarminDrive::sendGgz(lib(), device, list("Lonely"), "Lonely", now);
    ASSERT_TRUE(lonely.ok) << lonely.reason.toStdString();
    EXPECT_EQ(lonely.companions, 0);
    EXPECT_TRUE(lonely.waypointsFile.isEmpty());
    EXPECT_EQ(QDir(root + "/Garmin/GPX").entryList(QDir::Files | QDir::Hidden), QStringList{"Walk List waypoints.gpx"});
}

// The GGZ send as the windows run it: a job of the event loop that says how
// far it is. Cancelled midway, it leaves the earlier file of that name as
// it was, nothing beside it, and no cache stamped; run to its end, it writes
// the whole file and stamps every cache.
TEST_F(GarminDriveTest, AGgzSendRunsAsAJobAndACancelLeavesTheEarlierFile)
{
    lib().connection().execute("with recursive n(i) as (select 1 union all select i+1 from n where i < 3000) "
                            "insert into waypoints (waypointid,gcid,name,latitude,longitude,type) "
                            "select i, 'GCJ'||i, 'Cache '||i, '45.0', '9.0', 'Traditional Cache' from n");
    lib().connection().commit();
    const QString root = drive("media/GARMIN");
    const QString folder = root + "/Garmin/GGZ";
    QDir().mkpath(folder);
    const QString file = folder + "/All.ggz";
    QFile earlier(file);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("the earlier file");
    earlier.close();
    const GarminDrive::Device device = *GarminDrive::read(root);
    const QDateTime now(QDate(2024, 6, 1), QTime(9, 30, 0));
    const auto entries = [&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden); };

    QList<int> seen;
    QStringList midway;
    {
        GarminDriveSend send(lib(), device, list("All"), "All", GarminDriveSend::Kind::Ggz, now);
        QObject::connect(&send, &GarminDriveSend::progress, [&](int percent) {
            seen << percent;
            if (percent >= 10 && midway.isEmpty()) {
                midway = entries();
                send.cancel();
            }
        });
        QEventLoop loop;
        QObject::connect(&send, &GarminDriveSend::finished, &loop, &QEventLoop::quit);
        send.run();
        EXPECT_TRUE(send.isRunning());
        loop.exec();
        EXPECT_FALSE(send.isRunning());
        EXPECT_TRUE(send.result().cancelled);
        EXPECT_FALSE(send.result().ok);
        EXPECT_EQ(send.result().file, file);
    }
    ASSERT_EQ(midway.size(), 2) << midway.join(", ").toStdString();   // the new file beside the earlier one
    EXPECT_EQ(seen.last(), 10);
    EXPECT_EQ(entries(), QStringList{"All.ggz"});
    EXPECT_EQ(bytesOf(file), "the earlier file");
    EXPECT_EQ(value("select count(*) from waypoints where ifnull(exported,'')<>''"), "0");

    GarminDriveSend again(lib(), device, list("All"), "All", GarminDriveSend::Kind::Ggz, now);
    QEventLoop loop;
    QObject::connect(&again, &GarminDriveSend::finished, &loop, &QEventLoop::quit);
    seen.clear();
    QObject::connect(&again, &GarminDriveSend::progress, [&](int percent) { seen << percent; });
    again.run();
    loop.exec();
    ASSERT_TRUE(again.result().ok) << again.result().reason.toStdString();
    EXPECT_EQ(again.result().caches, 3000);
    EXPECT_EQ(seen.last(), 100);
    EXPECT_TRUE(bytesOf(file).startsWith("PK\x03\x04"));
    EXPECT_EQ(entries(), QStringList{"All.ggz"});
    EXPECT_EQ(value("select count(*) from waypoints where exported='2024-06-01 09:30:00'"), "3000");
}

// A place the drive refuses is said through the job's end too, never by a half start.
TEST_F(GarminDriveTest, AGgzSendToAFolderThatLeadsOutEndsWithTheReason)
{
    addCaches();
    const QString outside = home() + "/elsewhere";
    QDir().mkpath(outside);
    const QString root = drive("media/FOLDER");
    ASSERT_TRUE(QFile::link(outside, root + "/Garmin/GGZ"));
    GarminDriveSend send(lib(), *GarminDrive::read(root), list("All"), "All", GarminDriveSend::Kind::Ggz, QDateTime::currentDateTime());
    QEventLoop loop;
    QObject::connect(&send, &GarminDriveSend::finished, &loop, &QEventLoop::quit);
    send.run();
    loop.exec();
    EXPECT_FALSE(send.result().ok);
    EXPECT_FALSE(send.result().cancelled);
    EXPECT_TRUE(send.result().reason.contains("leads out of the drive")) << send.result().reason.toStdString();
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(GarminDriveTest, FieldNotesAreFoundInAnyCase)
{
    const QString root = drive("media/GARMIN");
    EXPECT_TRUE(GarminDrive::fieldNotesFile(*GarminDrive::read(root)).isEmpty());
    QFile notes(root + "/Garmin/GEOCACHE_VISITS.TXT");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    EXPECT_EQ(GarminDrive::fieldNotesFile(*GarminDrive::read(root)), root + "/Garmin/GEOCACHE_VISITS.TXT");
}

// ---------------------------------------------------------------- which volumes are looked through

TEST_F(GarminDriveTest, OnlyTheVolumesTheUserPluggedInAreLookedThrough)
{
    using MountedVolumes::Reach;
    Volume fstabStick = removable("/media/me/GARMIN");
    fstabStick.removable = false;   // mounted by the system under /media, its disk not said to be removable
    Volume usb = removable("/mnt/usb");
    Volume runMedia = removable("/run/media/me/GARMIN");
    runMedia.removable = false;
    Volume sshfs;
    sshfs.root = "/home/me/remote";
    sshfs.fileSystem = "fuse.sshfs";
    sshfs.userMounted = true;
    Volume nfs;
    nfs.root = "/srv/share";
    nfs.fileSystem = "nfs4";
    Volume namedLikeMtp = tmpfs("/tmp/mtp:host=Garmin_eTrex");
    struct Case {
        const char *what;
        Volume volume;
        Reach reach;
    } cases[] = {
        {"a USB drive mounted by the desktop", removable("/media/me/GARMIN"), Reach::Root},
        {"a drive under /media", fstabStick, Reach::Root},
        {"a drive under /run/media", runMedia, Reach::Root},
        {"a removable drive elsewhere", usb, Reach::Root},
        {"the user's own FUSE mount", sshfs, Reach::Root},
        {"the desktop's MTP mount", desktop("/run/user/1000/gvfs/mtp:host=091e_4b54_0000c0ffee"), Reach::RootAndStorages},
        {"another of the desktop's mounts", desktop("/run/user/1000/gvfs/smb-share:server=nas,share=maps"), Reach::Root},
        {"the system's root, even removable", removable("/"), Reach::None},
        {"a tmpfs", tmpfs("/tmp"), Reach::None},
        {"a tmpfs named like an MTP mount", namedLikeMtp, Reach::None},
        {"a network share", nfs, Reach::None},
        {"a folder merely named like /media", tmpfs("/mediafiles/x"), Reach::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MountedVolumes::deviceReach(c.volume), c.reach);
    }
}

TEST_F(GarminDriveTest, APlantedDeviceFolderIsFoundOnlyWhereTheUserPluggedADeviceIn)
{
    // Another user's folders on a shared tmpfs, at its root and one level down.
    drive("shm/mallory");
    drive("shm");
    // One level down elsewhere: a folder of a stick, a storage-like folder of a non-MTP desktop mount and of the user's FUSE mount.
    drive("media/me/CARD/Backup");
    drive("run/gvfs/sftp:host=server/home");
    drive("remote/share");
    // What a Garmin looks like: a FAT drive at its root, an MTP storage.
    const QString stick = drive("media/me/GARMIN");
    const QString storage = drive("run/gvfs/mtp:host=Garmin_eTrex/Internal Storage");
    Volume fuse;
    fuse.root = home() + "/remote";
    fuse.fileSystem = "fuse.sshfs";
    fuse.userMounted = true;
    MountedVolumes::setVolumes(QList<Volume>{tmpfs(home() + "/shm"), removable(home() + "/media/me/CARD"),
                                             desktop(home() + "/run/gvfs/sftp:host=server"), fuse, removable(stick),
                                             desktop(home() + "/run/gvfs/mtp:host=Garmin_eTrex")});
    EXPECT_EQ(rootsOf(GarminDrive::find()), QStringList({stick, storage}));
}

TEST_F(GarminDriveTest, TheMountTableSaysWhichVolumesAreRemovableAndWhichAreTheUsers)
{
    // A sysfs of three disks: a USB stick (whose disk does not claim to be
    // removable), a memory card that does, and the system's disk.
    const QString sys = home() + "/sys";
    const auto disk = [&](const QString &device, const QString &majorMinor, const char *removableFlag) {
        QDir().mkpath(sys + "/devices/" + device);
        QDir().mkpath(sys + "/dev/block");
        writeFile("sys/devices/" + QFileInfo(device).path() + "/removable", removableFlag);
        writeFile("sys/devices/" + device + "/partition", "1\n");
        QFile::link(sys + "/devices/" + device, sys + "/dev/block/" + majorMinor);
    };
    disk("pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/host6/target6:0:0/6:0:0:0/block/sdb/sdb1", "8:17", "0\n");
    disk("platform/fe320000.mmc/mmc_host/mmc1/mmc1:aaaa/block/mmcblk1/mmcblk1p1", "179:1", "1\n");
    disk("pci0000:00/0000:00:02.0/virtio1/block/vda/vda1", "254:1", "0\n");
    const QByteArray us = QByteArray::number(::geteuid());
    const QByteArray other = QByteArray::number(::geteuid() + 1);
    const QByteArray table =
        "27 1 254:1 / / rw,relatime - ext4 /dev/vda1 rw,discard\n"
        "45 27 0:40 / /tmp rw,nosuid,nodev - tmpfs tmpfs rw,size=1048576k\n"
        "60 27 8:17 / /media/me/GARMIN\\040ETREX rw,nosuid,nodev,relatime shared:310 - vfat /dev/sdb1 "
        "rw,uid=" + us + ",gid=" + us + ",fmask=0022,dmask=0022,codepage=437,iocharset=utf8,shortname=mixed,utf8,errors=remount-ro\n"
        "61 27 179:1 / /mnt/card rw,relatime - exfat /dev/mmcblk1p1 rw\n"
        "62 27 0:51 / /run/user/" + us + "/gvfs rw,nosuid,nodev,relatime shared:2 - fuse.gvfsd-fuse gvfsd-fuse rw,user_id=" + us + ",group_id=" + us + "\n"
        "63 27 0:52 / /home/other/remote rw,nosuid,nodev - fuse.sshfs other@host: rw,user_id=" + other + ",group_id=" + other + "\n"
        "64 45 0:53 / /tmp rw - tmpfs tmpfs rw,size=4k\n"
        "a line that is no mount\n";
    const QList<Volume> volumes = MountedVolumes::volumesOf(table, sys);
    QStringList seen;
    for (const Volume &v : volumes)
        seen << v.root + " " + v.fileSystem + " " + v.device + (v.removable ? " removable" : "") + (v.userMounted ? " user's" : "");
    EXPECT_EQ(seen, QStringList({"/ ext4 /dev/vda1", "/tmp tmpfs tmpfs", "/media/me/GARMIN ETREX vfat /dev/sdb1 removable",
                                 "/mnt/card exfat /dev/mmcblk1p1 removable", "/run/user/" + us + "/gvfs fuse.gvfsd-fuse gvfsd-fuse user's",
                                 "/home/other/remote fuse.sshfs other@host:"}));
    ASSERT_EQ(volumes.size(), 6);
    EXPECT_TRUE(volumes[2].options.contains("uid=" + us));
    EXPECT_TRUE(volumes[2].options.contains("nosuid"));
    EXPECT_TRUE(volumes[1].options.contains("size=4k"));   // mounted over: the later one shows
}

TEST_F(GarminDriveTest, ATmpfsMountedOutsideTheMediaFoldersIsNotLookedThrough)
{
    // A real mount, where the tests may mount (as root, or in a namespace of their own).
    const QString shared = home() + "/shared";
    QDir().mkpath(shared);
    if (::mount("tmpfs", QFile::encodeName(shared).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0)
        GTEST_SKIP() << "mounting is not permitted here";
    struct Unmount {
        QString path;
        ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount{shared};
    drive("shared/mallory");
    drive("shared");
    const QString storage = drive("run/gvfs/mtp:host=Garmin_eTrex/Internal Storage");
    const QByteArray old = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", (home() + "/run").toUtf8());
    MountedVolumes::setRoots(std::nullopt);
    bool listed = false;
    for (const Volume &v : MountedVolumes::volumes()) {
        if (v.root == shared) {
            listed = true;
            EXPECT_EQ(v.fileSystem, "tmpfs");
            EXPECT_FALSE(v.removable || v.userMounted || v.desktop);
        }
    }
    EXPECT_TRUE(listed);
    EXPECT_EQ(rootsOf(GarminDrive::find()), QStringList{storage});
    qputenv("XDG_RUNTIME_DIR", old);
}

TEST_F(GarminDriveTest, AFolderOfAnotherUserIsNoDrive)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    const uid_t mallory = 4242;
    const QString stick = drive("media/me/GARMIN");
    const QString storage = drive("run/gvfs/mtp:host=Garmin_eTrex/Internal Storage");
    MountedVolumes::setVolumes(QList<Volume>{removable(stick), desktop(home() + "/run/gvfs/mtp:host=Garmin_eTrex")});
    ASSERT_EQ(rootsOf(GarminDrive::find()), QStringList({stick, storage}));
    for (const QString &path : {stick, stick + "/Garmin", stick + "/Garmin/GarminDevice.xml", storage}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), mallory, mallory), 0);
        EXPECT_EQ(rootsOf(GarminDrive::find()).size(), 1);
        EXPECT_FALSE(GarminDrive::read(path.startsWith(stick) ? stick : storage));
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 0, 0), 0);
    }
    EXPECT_EQ(rootsOf(GarminDrive::find()), QStringList({stick, storage}));
}

// ---------------------------------------------------------------- nothing leaves the drive

TEST_F(GarminDriveTest, ASendThatWouldLeaveTheDriveIsRefused)
{
    addCaches();
    const QString outside = home() + "/elsewhere";
    const auto link = [](const QString &to, const QString &at) { ASSERT_TRUE(QFile::link(to, at)); };
    const auto tree = [&] {
        QStringList out;
        for (QDirIterator it(outside, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); it.hasNext();)
            out << it.next().mid(outside.size());
        out.sort();
        return out;
    };
    struct Case {
        const char *what;
        QString gpxPath;
        std::function<void(const QString &root)> plant;
        QString refused;   // what the reason names, and where it leads below `outside`
        QString leadsTo;
    } cases[] = {
        {"the GPX folder", "Garmin/GPX", [&](const QString &root) { link(outside + "/gpx", root + "/Garmin/GPX"); },
         "Garmin/GPX", "/gpx"},
        {"a folder to be made below it", "Garmin/GPX/Current",
         [&](const QString &root) { link(outside + "/gpx", root + "/Garmin/GPX"); }, "Garmin/GPX", "/gpx"},
        {"the Garmin folder", "Garmin/GPX",
         [&](const QString &root) {
             QDir(root + "/Garmin").removeRecursively();
             link(outside + "/gpx", root + "/Garmin");
         },
         "Garmin", "/gpx"},
        {"a relative link", "Garmin/GPX", [&](const QString &root) { link("../../../../elsewhere/gpx", root + "/Garmin/GPX"); },
         "Garmin/GPX", "/gpx"},
        {"the file", "Garmin/GPX",
         [&](const QString &root) {
             QDir().mkpath(root + "/Garmin/GPX");
             link(outside + "/gpx/victim.txt", root + "/Garmin/GPX/Walk List.gpx");
         },
         "Garmin/GPX/Walk List.gpx", "/gpx/victim.txt"},
        {"a link to nowhere yet", "Garmin/GPX", [&](const QString &root) { link(outside + "/missing", root + "/Garmin/GPX"); },
         "Garmin/GPX", "/missing"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(outside).removeRecursively();
        QDir().mkpath(outside + "/gpx");
        writeFile("elsewhere/gpx/victim.txt", "precious");
        const QStringList before = tree();
        const QString root = drive("media/me/GARMIN" + QString::number(++n));
        GarminDrive::Device device = *GarminDrive::read(root);
        device.gpxPath = c.gpxPath;
        c.plant(root);
        const GarminDrive::SendResult r = GarminDrive::send(lib(), device, list("Walk List"), "Walk List", QDateTime::currentDateTime());
        EXPECT_FALSE(r.ok);
        const QString where = c.leadsTo == "/missing" ? outside + "/missing" : QFileInfo(outside + c.leadsTo).canonicalFilePath();
        EXPECT_EQ(r.reason, c.refused + " leads out of the drive (to " + where + ").");
        EXPECT_TRUE(r.file.startsWith(root + "/Garmin")) << r.file.toStdString();
        EXPECT_EQ(tree(), before);
        EXPECT_EQ(bytesOf(outside + "/gpx/victim.txt"), "precious");
        EXPECT_EQ(value("select count(*) from waypoints where ifnull(exported,'')<>''"), "0");
    }

    // A link that stays on the drive is followed.
    const QString root = drive("media/me/LINKED");
    QDir().mkpath(root + "/Transfers");
    link("../Transfers", root + "/Garmin/GPX");
    const GarminDrive::SendResult r = GarminDrive::send(lib(), *GarminDrive::read(root), list("Walk List"), "Walk List", QDateTime::currentDateTime());
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_EQ(r.file, root + "/Garmin/GPX/Walk List.gpx");
    EXPECT_EQ(QDir(root + "/Transfers").entryList(QDir::Files | QDir::Hidden), QStringList{"Walk List.gpx"});
}

TEST_F(GarminDriveTest, TheDeviceFileAndTheFieldNotesAreReadOnlyFromTheDrive)
{
    const QString outside = home() + "/elsewhere";
    drive("elsewhere");
    QFile::copy(testDataPath("export/garmin-drive/Garmin/geocache_visits.txt"), outside + "/Garmin/geocache_visits.txt");

    // The device file, or the Garmin folder, leading out of the drive; a pipe in the device file's place.
    const QString fileOut = home() + "/media/FILEOUT";
    QDir().mkpath(fileOut + "/Garmin");
    QFile::link(outside + "/Garmin/GarminDevice.xml", fileOut + "/Garmin/GarminDevice.xml");
    const QString folderOut = home() + "/media/FOLDEROUT";
    QDir().mkpath(folderOut);
    QFile::link(outside + "/Garmin", folderOut + "/Garmin");
    const QString pipe = home() + "/media/PIPE";
    QDir().mkpath(pipe + "/Garmin");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe + "/Garmin/GarminDevice.xml").constData(), 0600), 0);
    // A device file linked within the drive is the drive's.
    const QString within = drive("media/WITHIN", "Garmin", "Backup.xml");
    QFile::link("Backup.xml", within + "/Garmin/GarminDevice.xml");
    MountedVolumes::setRoots(QStringList{fileOut, folderOut, pipe, within});
    for (const QString &root : {fileOut, folderOut, pipe})
        EXPECT_FALSE(GarminDrive::read(root)) << root.toStdString();
    EXPECT_EQ(rootsOf(GarminDrive::find()), QStringList{within});

    // Field notes that lead out of the drive are not read, and change nothing.
    const GarminDrive::Device device = *GarminDrive::read(within);
    QFile::link(outside + "/Garmin/geocache_visits.txt", within + "/Garmin/geocache_visits.txt");
    const QString notes = GarminDrive::fieldNotesFile(device);
    ASSERT_EQ(notes, within + "/Garmin/geocache_visits.txt");
    const QString before = snapshot();
    const QStringList listsBefore = lists();
    QString error;
    EXPECT_FALSE(GarminDrive::readFieldNotes(lib(), device, notes, QDateTime::currentDateTime(), &error));
    EXPECT_EQ(error, "Garmin/geocache_visits.txt leads out of the drive (to "
                         + QFileInfo(outside + "/Garmin/geocache_visits.txt").canonicalFilePath() + ").");
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(lists(), listsBefore);

    // The drive's own are.
    QFile::remove(notes);
    QFile::copy(outside + "/Garmin/geocache_visits.txt", notes);
    const std::optional<FieldNotes::Summary> s = GarminDrive::readFieldNotes(lib(), device, notes, QDateTime::currentDateTime(), &error);
    ASSERT_TRUE(s) << error.toStdString();
    EXPECT_EQ(s->read, 5);
    EXPECT_EQ(s->file, notes);
}

} // namespace

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The root folders of the mounted volumes, in the system's order (the
// start-up volume first), then the desktop's own mounts (MTP devices and the
// like, each a folder in the user's GVFS folder, $XDG_RUNTIME_DIR/gvfs). The
// iPod and eXplorist searches go through them; the Garmin search goes through
// the volumes described, where deviceReach() says.
namespace MountedVolumes {

// A mounted volume as the system describes it.
struct Volume {
    QString root;            // where it is mounted
    QString fileSystem;      // "vfat", "exfat", "tmpfs", "fuse.gvfsd-fuse"
    QString device;          // what is mounted: "/dev/sdb1", "tmpfs"
    QStringList options;     // the mount's options, then the file system's ("rw", "uid=1000", "user_id=1000")
    bool removable = false;  // on a disk that can be unplugged (a USB disk, a memory card)
    bool userMounted = false;   // mounted by the user: a FUSE mount of the user's, or one of the desktop's mounts
    bool desktop = false;    // one of the desktop's own mounts, a folder of the user's GVFS folder
};

QStringList roots();
// The desktop's mounts alone: the folders of the user's GVFS folder.
QStringList desktopMounts();

// Every mounted volume (/proc/self/mountinfo), then the desktop's mounts.
QList<Volume> volumes();
// The volumes a /proc/self/mountinfo text describes, a later mount on the
// same folder in the place of the earlier; `sys` is the sysfs folder that
// tells which disks can be removed.
QList<Volume> volumesOf(const QByteArray &mountInfo, const QString &sys = QStringLiteral("/sys"));

// Where a search for a device the user plugged in looks on a volume: the
// desktop's MTP mounts ($XDG_RUNTIME_DIR/gvfs/mtp:*) at their root and one
// level down (a storage each); removable volumes, volumes under /media and
// /run/media and the user's own mounts at their root; nothing else (the
// system's root, a tmpfs, a shared folder mounted by someone else).
enum class Reach { None, Root, RootAndStorages };
Reach deviceReach(const Volume &volume);

// Replaces every volume by these (tests); nothing restores the system's.
void setVolumes(const std::optional<QList<Volume>> &volumes);
// Replaces every volume by these folders, each taken as a removable drive (tests).
void setRoots(const std::optional<QStringList> &roots);

} // namespace MountedVolumes

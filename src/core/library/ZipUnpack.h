#pragma once

#include <QString>
#include <QStringList>

// Unpacks a zip archive into a folder, keeping the members' folders: a
// member's path is made of its names with ".", ".." and empty ones left out
// ("\" counts as "/"), so nothing is written outside the folder and two
// members of one name in different folders (week1/pq.gpx, week2/pq.gpx) stay
// two files. Folders, links and names that cannot be files are left out. A
// later member of a path already written is kept too, in a folder of its own
// beside the first ("pq.gpx 2/pq.gpx"): every member is unpacked, each member
// is read from its own place in the archive, and the file keeps its name.
//
// A member that would expand out of all proportion (a zip bomb), or that does
// not fit in the folder's free space, is not unpacked: the sizes the archive
// states are checked before a member is expanded, and the bytes actually
// expanded while it is written, so a bomb never fills memory or disk. The
// archive as a whole is held to the same limits, so many members that are
// each small enough cannot add up to a bomb. A member whose data does not
// match its checksum is damaged and not unpacked. The other members are
// unpacked as usual.
namespace ZipUnpack {

struct Limits {
    qint64 maxExpanded = qint64(2) << 30;   // no geocache file comes near 2 GB
    qint64 ratioFloor = qint64(16) << 20;   // smaller members may compress as well as they like
    qint64 maxRatio = 100;                  // GPX text compresses about tenfold
    qint64 reserve = qint64(8) << 20;       // left free for the library's own writes
    qint64 freeSpace = -1;                  // the folder's free bytes; -1: ask the file system
};

struct Result {
    bool opened = false;       // the archive could be read
    QStringList written;       // the members written, as paths inside the folder ("week1/pq.gpx", "pq.gpx 2/pq.gpx")
    QStringList refused;       // one sentence per member (or run of members) not unpacked, naming it and why
    QString error;             // what went wrong, for the user: the refusals, or the archive's fault
};

Result unpack(const QString &archive, const QString &folder, const Limits &limits = Limits());

} // namespace ZipUnpack

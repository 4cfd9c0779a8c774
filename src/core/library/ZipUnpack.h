#pragma once

#include <QString>
#include <QStringList>

// Unpacks a zip archive flat into a folder: every member that is a file is
// written under its own name without its folder path; folders, links and
// names that cannot be files are left out, so nothing is written outside the
// folder. Two members of one name: the later one wins.
//
// A member that would expand out of all proportion (a zip bomb), or that does
// not fit in the folder's free space, is not unpacked: the sizes the archive
// states are checked before a member is expanded, and the bytes actually
// expanded while it is written, so a bomb never fills memory or disk. The
// other members are unpacked as usual.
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
    QStringList written;       // the file names written into the folder
    QStringList refused;       // one sentence per member not unpacked, naming it and why
    QString error;             // what went wrong, for the user: the refusals, or the archive's fault
};

Result unpack(const QString &archive, const QString &folder, const Limits &limits = Limits());

} // namespace ZipUnpack

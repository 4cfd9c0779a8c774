#pragma once

#include <QString>
#include <QStringList>

// Unpacks a zip archive flat into a folder: every member that is a file is
// written under its own name without its folder path; folders, links and
// names that cannot be files are left out, so nothing is written outside the
// folder. Two members of one name: the later one wins.
namespace ZipUnpack {

struct Result {
    bool opened = false;       // the archive could be read
    QStringList written;       // the file names written into the folder
    QString error;
};

Result unpack(const QString &archive, const QString &folder);

} // namespace ZipUnpack

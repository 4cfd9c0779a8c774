#pragma once

#include <QString>
#include <vector>

#include "core/stats/GroupFinds.h"

// A My Finds file read for the finds of one person: a GPX file (or a zip
// archive of one) whose caches carry the finder's logs. Nothing of it goes
// into the caches of the library.
namespace MyFindsFile {

struct Read {
    std::vector<GroupFinds::Find> finds;   // the person's find logs, each with its cache
    QString finder;     // the finder whose logs they are, as the file names them
    int caches = 0;     // caches in the file
    QString problem;    // why the file gave nothing (it cannot be read, it holds no find)
};

// The find logs (Found it, Attended, Webcam Photo Taken) of the file that
// are the person's: those logged under the person's name when the file has
// any (letter case aside), else those of the finder with the most finds in
// the file, who is the file's owner.
Read read(const QString &path, const QString &person);

} // namespace MyFindsFile

/*
 * Reads find logs from a GPX file, or from every GPX file in a zip archive unpacked into a
 * temporary folder, and keeps one finder's logs as the given person's finds. readGpx collects each
 * find log of each cache waypoint, gpxOfZip lists the unpacked GPX members, and finderOf decides
 * whose logs belong to the person. read ties them together and stops at the first file that fails
 * to read, returning what it counted so far with the problem.
 */
#include "core/library/MyFindsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QTemporaryDir>

#include "core/library/FileKind.h"
#include "core/library/GPXReader.h"
#include "core/library/LibraryManager.h"
#include "core/library/ZipUnpack.h"
#include "core/platform/SpecialFolders.h"
#include "core/stats/OwnLogs.h"

namespace MyFindsFile {

namespace {

// Every find log of the GPX file, its finder in person.
bool readGpx(const QString &path, std::vector<GroupFinds::Find> &all, int &caches, QString &problem)
{
    GPXReader reader;
    if (!reader.open(path)) {
        problem = reader.errorString();
        return false;
    }
    GPXWaypoint w;
    while (reader.next(w)) {
        if (!w.hasCache)
            continue;
        ++caches;
        const QString code = LibraryManager::storedCode(w.name.trimmed());
        for (const GPXLog &l : w.logs.logs)
            if (OwnLogs::isFind(l.type.trimmed()))
                all.push_back({l.finder.trimmed(), code, l.date.trimmed(), l.type.trimmed(), w.cache[3].trimmed(),
                               w.cache[5].trimmed(), w.cache[6].trimmed(), w.cache[0].trimmed()});
    }
    if (reader.hasError()) {
        problem = reader.errorString();
        return false;
    }
    return true;
}

// The GPX files of a zip archive, unpacked into `into`.
QStringList gpxOfZip(const QString &archive, const QString &into, QString &problem)
{
    const ZipUnpack::Result r = ZipUnpack::unpack(archive, into);
    if (!r.opened) {
        problem = r.error;
        return {};
    }
    QStringList out;
    for (const QString &member : r.written)
        if (member.endsWith(QLatin1String(".gpx"), Qt::CaseInsensitive))
            out << into + QLatin1Char('/') + member;
    return out;
}

// A finder equal to the person, ignoring case, wins at once with the file's spelling. Otherwise
// the finder with the most find logs wins, and ties go to the smaller name: A and B with three
// each give A. With no logs the result is a null string.
QString finderOf(const std::vector<GroupFinds::Find> &all, const QString &person)
{
    QHash<QString, int> counted;
    for (const GroupFinds::Find &f : all) {
        if (f.person.compare(person, Qt::CaseInsensitive) == 0)
            return f.person;
        ++counted[f.person];
    }
    QString most;
    for (auto it = counted.cbegin(); it != counted.cend(); ++it)
        if (most.isNull() || it.value() > counted.value(most) || (it.value() == counted.value(most) && it.key() < most))
            most = it.key();
    return most;
}

} // namespace

Read read(const QString &path, const QString &person)
{
    Read r;
    std::vector<GroupFinds::Find> all;
    // The folder and its unpacked files are removed when read returns.
    QTemporaryDir unpacked(SpecialFolders::temporary() + QStringLiteral("/myfinds-XXXXXX"));
    QStringList files{path};
    if (FileKind::isZipKind(FileKind::kind(FileKind::typeText(path))))
        files = gpxOfZip(path, unpacked.path(), r.problem);
    for (const QString &file : files)
        if (!readGpx(file, all, r.caches, r.problem))
            return r;
    r.finder = finderOf(all, person);
    for (GroupFinds::Find &f : all) {
        if (f.person != r.finder)
            continue;
        // The kept finds carry the caller's name, not the file's.
        f.person = person;
        r.finds.push_back(std::move(f));
    }
    // The note is set only when no earlier problem explains the empty result.
    if (r.finds.empty() && r.problem.isEmpty())
        r.problem = QCoreApplication::translate("MyFindsFile", "%1 holds no find log.").arg(QDir::toNativeSeparators(path));
    return r;
}

} // namespace MyFindsFile

#include "core/export/GarminDrive.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <cerrno>
#include <climits>
#include <functional>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Library.h"
#include "core/export/ExportQueries.h"
#include "core/export/ExportText.h"
#include "core/export/GarminDriveSend.h"
#include "core/platform/CheckedFile.h"
#include "core/platform/SqlDatabase.h"

#include <QXmlStreamWriter>

namespace GarminDrive {

namespace {

const QString kDefaultGpxPath = QStringLiteral("Garmin/GPX");
constexpr qint64 kMaxDeviceFileBytes = 4 << 20;

// A relative path inside the drive: no root, no "..", no drive letter.
bool staysInside(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')) || path.contains(QLatin1Char(':')))
        return false;
    for (const QString &part : QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

QString systemWords(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString canonical(const QString &path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}

// Whether a path with its links resolved lies in the drive (its root resolved too).
bool inside(const QString &realRoot, const QString &realPath)
{
    if (realRoot.isEmpty() || realPath.isEmpty())
        return false;
    if (realRoot == QLatin1String("/"))
        return realPath.startsWith(QLatin1Char('/'));
    return realPath == realRoot || realPath.startsWith(realRoot + QLatin1Char('/'));
}

// The folder or file the system says an open descriptor is (its links
// resolved); empty where /proc cannot tell.
QString openedPath(int fd)
{
    char target[PATH_MAX];
    const ssize_t n = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), target, sizeof target);
    if (n <= 0 || n >= ssize_t(sizeof target) || target[0] != '/')
        return QString();
    return QFile::decodeName(QByteArray(target, int(n)));
}

// Another user's folders and files are never taken for a drive of ours; the
// system's own (root's) are, as a drive mounted for us shows them.
bool ours(uid_t owner)
{
    return owner == ::geteuid() || owner == 0;
}

bool ownedByUs(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && ours(st.st_uid);
}

QString leadsOut(const QString &relative, const QString &where)
{
    return relative + QStringLiteral(" leads out of the drive") + (where.isEmpty() ? QString() : QStringLiteral(" (to ") + where + QLatin1Char(')'))
           + QLatin1Char('.');
}

QString relativeTo(const QString &root, const QString &path)
{
    return QDir(root).relativeFilePath(path);
}

// Where a link that cannot be resolved points, as written.
QString linkTarget(const QString &path)
{
    const QFileInfo fi(path);
    return fi.isSymLink() ? fi.symLinkTarget() : QString();
}

} // namespace

QString childIgnoringCase(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    for (const QString &entry : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

QString gpxPathOf(const QByteArray &deviceXml, QString *model)
{
    QXmlStreamReader xml(deviceXml);
    QStringList path;   // local names of the open elements
    QString description, displayName;
    QString dataTypeName, filePath, direction;
    QString toUnit, both, any;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            path << xml.name().toString();
            const QString &local = path.last();
            if (local == QLatin1String("DataType")) {
                dataTypeName.clear();
            } else if (local == QLatin1String("File")) {
                filePath.clear();
                direction.clear();
            }
        } else if (token == QXmlStreamReader::Characters && !path.isEmpty()) {
            const QString text = xml.text().toString().trimmed();
            const QString &local = path.last();
            const QString parent = path.size() > 1 ? path.at(path.size() - 2) : QString();
            if (local == QLatin1String("Description") && parent == QLatin1String("Model"))
                description += text;
            else if (local == QLatin1String("DisplayName") && path.size() == 2)
                displayName += text;
            else if (local == QLatin1String("Name") && parent == QLatin1String("DataType"))
                dataTypeName += text;
            else if (local == QLatin1String("Path") && parent == QLatin1String("Location"))
                filePath += text;
            else if (local == QLatin1String("TransferDirection"))
                direction += text;
        } else if (token == QXmlStreamReader::EndElement && !path.isEmpty()) {
            if (path.last() == QLatin1String("File") && dataTypeName == QLatin1String("GPSData") && !filePath.isEmpty()) {
                if (direction == QLatin1String("InputToUnit") && toUnit.isEmpty())
                    toUnit = filePath;
                else if (direction == QLatin1String("InputOutput") && both.isEmpty())
                    both = filePath;
                else if (direction.isEmpty() && any.isEmpty())
                    any = filePath;
            }
            path.removeLast();
        }
    }
    if (model)
        *model = !description.isEmpty() ? description : displayName;
    for (const QString &candidate : {toUnit, both, any})
        if (!candidate.isEmpty())
            return staysInside(candidate) ? candidate : kDefaultGpxPath;
    return kDefaultGpxPath;
}

bool openInside(const QString &root, const QString &path, QFile &file, QString *reason)
{
    const QString realRoot = canonical(root);
    const QString relative = relativeTo(root, path);
    const auto refuse = [&](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    // Looked at before it is opened, so nothing outside is even opened...
    const QString before = canonical(path);
    if (!before.isEmpty() && !inside(realRoot, before))
        return refuse(leadsOut(relative, before));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return refuse(systemWords(errno));
    // ...and what was opened is where it must be, whatever changed meanwhile.
    struct stat st {};
    QString where = openedPath(fd);
    if (where.isEmpty())
        where = canonical(path);
    QString why;
    if (::fstat(fd, &st) != 0)
        why = systemWords(errno);
    else if (!inside(realRoot, where))
        why = leadsOut(relative, where);
    else if (!S_ISREG(st.st_mode))
        why = relative + QStringLiteral(" is not a file.");
    if (!why.isEmpty()) {
        ::close(fd);
        return refuse(why);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(file.errorString());
    }
    return true;
}

std::optional<Device> read(const QString &root)
{
    const QString clean = QDir::cleanPath(root);
    const QString realRoot = canonical(clean);
    if (realRoot.isEmpty() || !ownedByUs(realRoot))
        return std::nullopt;
    const QString garmin = childIgnoringCase(clean, QStringLiteral("Garmin"));
    const QString realGarmin = canonical(garmin);
    if (!inside(realRoot, realGarmin) || !QFileInfo(realGarmin).isDir() || !ownedByUs(realGarmin))
        return std::nullopt;
    const QString deviceFile = childIgnoringCase(garmin, QStringLiteral("GarminDevice.xml"));
    QFile file;
    struct stat st {};
    if (deviceFile.isEmpty() || !openInside(clean, deviceFile, file) || ::fstat(file.handle(), &st) != 0 || !ours(st.st_uid))
        return std::nullopt;
    const QByteArray xml = file.read(kMaxDeviceFileBytes);
    Device d;
    d.root = clean;
    d.deviceFile = deviceFile;
    d.gpxPath = gpxPathOf(xml, &d.name);
    if (d.name.isEmpty())
        d.name = QFileInfo(d.root).fileName().isEmpty() ? d.root : QFileInfo(d.root).fileName();
    return d;
}

QList<Device> find(const QList<MountedVolumes::Volume> &volumes)
{
    QList<Device> out;
    QStringList seen;
    const auto take = [&](const QString &root) {
        const QString clean = QDir::cleanPath(root);
        if (seen.contains(clean))
            return false;
        if (const std::optional<Device> d = read(clean)) {
            seen << clean;
            out << *d;
            return true;
        }
        return false;
    };
    for (const MountedVolumes::Volume &volume : volumes) {
        const MountedVolumes::Reach reach = MountedVolumes::deviceReach(volume);
        if (reach == MountedVolumes::Reach::None || take(volume.root) || reach != MountedVolumes::Reach::RootAndStorages)
            continue;
        // An MTP device shows its storages ("Internal Storage", "SD Card") as folders of its mount.
        const QDir dir(volume.root);
        for (const QString &storage : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            take(dir.filePath(storage));
    }
    return out;
}

QList<Device> find()
{
    return find(MountedVolumes::volumes());
}

QString fieldNotesFile(const Device &device)
{
    const QString garmin = childIgnoringCase(device.root, QStringLiteral("Garmin"));
    const QString notes = garmin.isEmpty() ? QString() : childIgnoringCase(garmin, QStringLiteral("geocache_visits.txt"));
    return !notes.isEmpty() && QFileInfo(notes).isFile() ? notes : QString();
}

std::optional<FieldNotes::Summary> readFieldNotes(Library &library, const Device &device, const QString &file,
                                                  const QDateTime &now, QString *error)
{
    QFile notes;
    if (!openInside(device.root, file, notes, error))
        return std::nullopt;
    return FieldNotes::read(library, notes, file, now, error);
}

Target::Target(const Device &device, const QString &folderPath, const QString &fileName)
{
    reach(device, folderPath, fileName);
}

void Target::reach(const Device &device, const QString &folderPath, const QString &fileName)
{
    const QString realRoot = canonical(device.root);
    QString shown = QDir::cleanPath(device.root);   // the open folder as the drive names it
    QString relative;                                // the same below the root
    const auto refuse = [&](const QString &why) {
        m_file = QDir(shown).filePath(fileName);
        m_reason = why;
        m_folder.reset(-1);
    };
    const auto notMade = [&] { refuse(QStringLiteral("The folder ") + shown + QStringLiteral(" could not be made on the drive.")); };

    // Down the folder one name at a time from the opened root, each name in
    // the letter case the drive has: a missing one is made, a link followed
    // only while it stays on the drive, and each folder opened is checked
    // where it really is.
    QString real;      // the open folder, its links resolved
    QString through;   // a path that reaches the open folder itself, whatever is renamed meanwhile
    const auto enter = [&](int fd, const QString &path) {
        m_folder.reset(fd);
        const QString opened = openedPath(fd);
        real = opened.isEmpty() ? canonical(path) : opened;
        through = opened.isEmpty() ? real : QStringLiteral("/proc/self/fd/") + QString::number(fd);
        return inside(realRoot, real);
    };
    if (realRoot.isEmpty())
        return refuse(systemWords(ENOENT));
    const int rootFd = ::open(QFile::encodeName(realRoot).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        return refuse(systemWords(errno));
    if (!enter(rootFd, realRoot))
        return refuse(leadsOut(shown, real));
    for (const QString &part : QString(folderPath).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        const QString existing = childIgnoringCase(through, part);
        const QString entry = existing.isEmpty() ? part : QFileInfo(existing).fileName();
        const QByteArray native = QFile::encodeName(entry);
        shown = QDir(shown).filePath(entry);
        relative = relative.isEmpty() ? entry : relative + QLatin1Char('/') + entry;
        struct stat st {};
        int next = -1;
        QString path = QDir(real).filePath(entry);
        if (existing.isEmpty()) {
            if (::mkdirat(m_folder.fd, native.constData(), 0777) != 0 && errno != EEXIST)
                return notMade();
            next = ::openat(m_folder.fd, native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        } else if (::fstatat(m_folder.fd, native.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
            path = canonical(QDir(through).filePath(entry));
            if (!inside(realRoot, path))
                return refuse(leadsOut(relative, path.isEmpty() ? linkTarget(QDir(through).filePath(entry)) : path));
            next = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        } else {
            next = ::openat(m_folder.fd, native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0)
            return notMade();
        if (!enter(next, path))
            return refuse(leadsOut(relative, real));
    }
    m_file = QDir(shown).filePath(fileName);

    // The file itself: a link that leads out of the drive is refused; the file
    // and its temporary file are written through the open folder, and whatever
    // else is in the file's place is replaced, never written through.
    const QString fileRelative = relative.isEmpty() ? fileName : relative + QLatin1Char('/') + fileName;
    struct stat st {};
    if (::fstatat(m_folder.fd, QFile::encodeName(fileName).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        const QString link = QDir(through).filePath(fileName);
        const QString target = canonical(link);
        if (!inside(realRoot, target))
            return refuse(leadsOut(fileRelative, target.isEmpty() ? linkTarget(link) : target));
    }
    m_path = QDir(through).filePath(fileName);
}

Target::~Target() = default;

void Target::Folder::reset(int other)
{
    if (fd >= 0)
        ::close(fd);
    fd = other;
}

SendResult send(Library &library, const Device &device, const GpxWriter::Options &gpx, const QString &name,
                const QDateTime &now)
{
    GarminDriveSend job(library, device, gpx, name, GarminDriveSend::Kind::Gpx, now);
    job.runToEnd();
    return job.result();
}

SendResult sendGgz(Library &library, const Device &device, const GpxWriter::Options &gpx, const QString &name,
                   const QDateTime &now)
{
    GarminDriveSend job(library, device, gpx, name, GarminDriveSend::Kind::Ggz, now);
    job.runToEnd();
    return job.result();
}

namespace {

// The GPX file of waypoints of the options' caches, at the path `place` gives
// once a file is needed (it sets the file's name and, when it gives none, the
// reason); `followLinks` as CheckedFile.
WaypointsResult writeWaypointsAt(Library &library, const GpxWriter::Options &gpx,
                                 const std::function<QString(WaypointsResult &)> &place, bool followLinks)
{
    WaypointsResult result;
    QString selection;
    int count = 0;
    std::unique_ptr<RecordSet> caches;
    if (!GpxWriter::selectCaches(library, gpx, selection, count, caches)) {
        result.reason = QCoreApplication::translate("GarminDrive", "The caches could not be read.");
        return result;
    }
    caches.reset();
    result.ok = true;
    if (selection.trimmed().isEmpty())
        return result;
    std::unique_ptr<RecordSet> rows = ExportQueries::companionWaypoints(library.connection(), selection);
    if (!rows) {
        result.ok = false;
        result.reason = QCoreApplication::translate("GarminDrive", "The waypoints could not be read.");
        return result;
    }
    if (rows->eof())
        return result;

    const QString path = place(result);
    if (path.isEmpty()) {
        result.ok = false;
        return result;
    }
    CheckedFile out(path);
    out.setFollowLinks(followLinks);
    if (!out.open()) {
        result.ok = false;
        result.reason = out.reason();
        return result;
    }
    QXmlStreamWriter xml(&out);
    GpxWriter::startDocument(xml);
    for (; !rows->eof(); rows->moveNext()) {
        GPXhelper::MakeChildWPT(xml, *rows);
        ++result.waypoints;
    }
    xml.writeEndDocument();
    if (xml.hasError() || !out.commit()) {
        result.ok = false;
        result.waypoints = 0;
        result.reason = out.reason().isEmpty() ? QCoreApplication::translate("GarminDrive", "The file could not be written.") : out.reason();
    }
    return result;
}

QString waypointsFileName(const QString &name)
{
    return ExportText::fileNameWithExtension(name + QStringLiteral(" waypoints"), QStringLiteral(".gpx"),
                                             QStringLiteral("Waypoints"));
}

} // namespace

WaypointsResult sendWaypoints(Library &library, const Device &device, const GpxWriter::Options &gpx, const QString &name)
{
    std::unique_ptr<Target> target;   // open while the file is written
    const auto place = [&](WaypointsResult &result) {
        target = std::make_unique<Target>(device, device.gpxPath, waypointsFileName(name));
        result.file = target->file();
        if (!target->ok())
            result.reason = target->reason();
        return target->ok() ? target->path() : QString();
    };
    return writeWaypointsAt(library, gpx, place, false);
}

WaypointsResult writeWaypointsBeside(Library &library, const GpxWriter::Options &gpx, const QString &file)
{
    const QFileInfo info(file);
    const QString path = info.dir().filePath(waypointsFileName(info.completeBaseName()));
    const auto place = [&path](WaypointsResult &result) {
        result.file = path;
        return path;
    };
    return writeWaypointsAt(library, gpx, place, true);
}
} // namespace GarminDrive

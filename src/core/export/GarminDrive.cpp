#include "core/export/GarminDrive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include "core/export/ExportQueries.h"
#include "core/export/ExportText.h"
#include "core/export/GpxExportJob.h"
#include "core/platform/MountedVolumes.h"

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

// The folder a relative path names below root, each part in the letter case
// the drive has (or as written when it does not exist yet).
QString resolve(const QString &root, const QString &relative)
{
    QString folder = root;
    for (const QString &part : QString(relative).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        const QString existing = childIgnoringCase(folder, part);
        folder = existing.isEmpty() ? QDir(folder).filePath(part) : existing;
    }
    return folder;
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

std::optional<Device> read(const QString &root)
{
    const QString garmin = childIgnoringCase(root, QStringLiteral("Garmin"));
    if (garmin.isEmpty() || !QFileInfo(garmin).isDir())
        return std::nullopt;
    const QString deviceFile = childIgnoringCase(garmin, QStringLiteral("GarminDevice.xml"));
    if (deviceFile.isEmpty() || !QFileInfo(deviceFile).isFile())
        return std::nullopt;
    QFile file(deviceFile);
    const QByteArray xml = file.open(QIODevice::ReadOnly) ? file.read(kMaxDeviceFileBytes) : QByteArray();
    Device d;
    d.root = QDir::cleanPath(root);
    d.deviceFile = deviceFile;
    d.gpxPath = gpxPathOf(xml, &d.name);
    if (d.name.isEmpty())
        d.name = QFileInfo(d.root).fileName().isEmpty() ? d.root : QFileInfo(d.root).fileName();
    return d;
}

QList<Device> find(const QStringList &roots)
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
    for (const QString &root : roots) {
        if (take(root) || QDir::cleanPath(root) == QLatin1String("/"))
            continue;
        // An MTP device shows its storages ("Internal Storage", "SD Card") as folders of its mount.
        const QDir dir(root);
        for (const QString &storage : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            take(dir.filePath(storage));
    }
    return out;
}

QList<Device> find()
{
    return find(MountedVolumes::roots());
}

QString fieldNotesFile(const Device &device)
{
    const QString garmin = childIgnoringCase(device.root, QStringLiteral("Garmin"));
    const QString notes = garmin.isEmpty() ? QString() : childIgnoringCase(garmin, QStringLiteral("geocache_visits.txt"));
    return !notes.isEmpty() && QFileInfo(notes).isFile() ? notes : QString();
}

SendResult send(const Device &device, const GpxWriter::Options &gpx, const QString &name, const QDateTime &now)
{
    SendResult out;
    const QString folder = resolve(device.root, device.gpxPath);
    out.file = QDir(folder).filePath(ExportText::safeFileName(name, QStringLiteral("Caches")) + QStringLiteral(".gpx"));
    if (!QDir().mkpath(folder)) {
        out.reason = QStringLiteral("The folder ") + folder + QStringLiteral(" could not be made on the drive.");
        return out;
    }
    GpxWriter::Options options = gpx;
    const GpxExportJob::Result r = GpxExportJob::writeNow(options, out.file);
    out.ok = r.ok;
    out.reason = r.reason;
    out.caches = r.caches;
    out.companions = r.companions;
    if (r.ok)
        ExportQueries::markExported(r.ids, now);
    return out;
}

} // namespace GarminDrive

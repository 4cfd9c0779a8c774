#include "core/platform/MountedVolumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <unistd.h>

namespace MountedVolumes {
namespace {

std::optional<QList<Volume>> replaced;

// A field of /proc/self/mountinfo, its octal escapes ("\040" for a space) undone.
QString unescaped(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && code > 0 && code < 256) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        out += field.at(i);
    }
    return QFile::decodeName(out);
}

// True when the block device `majorMinor` is a disk that can be unplugged:
// it hangs off a USB bus, or its disk says it is removable.
// `sys` is the sysfs folder with its links resolved.
bool removableDisk(const QString &sys, const QByteArray &majorMinor)
{
    if (sys.isEmpty() || majorMinor.startsWith("0:"))   // no block device: tmpfs, proc, FUSE
        return false;
    const QString device = QFileInfo(sys + QStringLiteral("/dev/block/") + QString::fromLatin1(majorMinor)).canonicalFilePath();
    if (device.isEmpty())
        return false;
    if (device.mid(sys.size()).contains(QLatin1String("/usb")))
        return true;
    // A partition's disk is the folder above it.
    const QString disk = QFileInfo::exists(device + QStringLiteral("/partition")) ? QFileInfo(device).path() : device;
    QFile removable(disk + QStringLiteral("/removable"));
    return removable.open(QIODevice::ReadOnly) && removable.read(16).trimmed() == "1";
}

bool isFuse(const QString &fileSystem)
{
    return fileSystem == QLatin1String("fuse") || fileSystem == QLatin1String("fuseblk")
           || fileSystem.startsWith(QLatin1String("fuse."));
}

bool under(const QString &path, const QString &folder)
{
    return path.startsWith(folder + QLatin1Char('/')) && path.size() > folder.size() + 1;
}

} // namespace

QStringList desktopMounts()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStringLiteral("/run/user/") + QString::number(::getuid());
    QStringList out;
    for (const QString &gvfs : {runtime + QStringLiteral("/gvfs"), QDir::homePath() + QStringLiteral("/.gvfs")}) {
        const QDir folder(gvfs);
        if (!folder.exists())
            continue;
        for (const QString &mount : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            out << folder.filePath(mount);
    }
    return out;
}

QStringList roots()
{
    if (replaced) {
        QStringList out;
        for (const Volume &volume : *replaced)
            out << volume.root;
        return out;
    }
    QStringList out;
    QString systemRoot;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        if (volume.isRoot())
            systemRoot = volume.rootPath();
        else
            out << volume.rootPath();
    }
    if (!systemRoot.isEmpty())
        out.prepend(systemRoot);
    for (const QString &mount : desktopMounts())
        if (!out.contains(mount))
            out << mount;
    return out;
}

QList<Volume> volumesOf(const QByteArray &mountInfo, const QString &sys)
{
    const QString ours = QString::number(::geteuid());
    const QString sysRoot = QFileInfo(sys).canonicalFilePath();
    QList<Volume> out;
    for (const QByteArray &line : mountInfo.split('\n')) {
        // id parent major:minor root mount-point options [optional fields] - type source super-options
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-", 6);
        if (fields.size() < 6 || dash < 0 || dash + 2 >= fields.size())
            continue;
        Volume v;
        v.root = unescaped(fields.at(4));
        v.fileSystem = unescaped(fields.at(dash + 1));
        v.device = unescaped(fields.at(dash + 2));
        for (const QByteArray &option : fields.at(5).split(','))
            v.options << unescaped(option);
        if (dash + 3 < fields.size())
            for (const QByteArray &option : fields.at(dash + 3).split(','))
                v.options << unescaped(option);
        v.removable = removableDisk(sysRoot, fields.at(2));
        v.userMounted = isFuse(v.fileSystem) && v.options.contains(QStringLiteral("user_id=") + ours);
        bool earlier = false;
        for (Volume &seen : out) {
            if (seen.root == v.root) {
                seen = v;   // mounted over: only the later one shows
                earlier = true;
            }
        }
        if (!earlier)
            out << v;
    }
    return out;
}

QList<Volume> volumes()
{
    if (replaced)
        return *replaced;
    QFile mountInfo(QStringLiteral("/proc/self/mountinfo"));
    QList<Volume> out = volumesOf(mountInfo.open(QIODevice::ReadOnly) ? mountInfo.readAll() : QByteArray());
    for (const QString &mount : desktopMounts()) {
        Volume v;
        v.root = mount;
        v.fileSystem = QStringLiteral("fuse.gvfsd-fuse");
        v.userMounted = true;
        v.desktop = true;
        out << v;
    }
    return out;
}

Reach deviceReach(const Volume &volume)
{
    const QString root = QDir::cleanPath(volume.root);
    if (root.isEmpty() || root == QLatin1String("/"))
        return Reach::None;
    if (volume.desktop)
        return QFileInfo(root).fileName().startsWith(QLatin1String("mtp:"), Qt::CaseInsensitive) ? Reach::RootAndStorages
                                                                                                   : Reach::Root;
    if (volume.removable || volume.userMounted || under(root, QStringLiteral("/media"))
        || under(root, QStringLiteral("/run/media")))
        return Reach::Root;
    return Reach::None;
}

void setVolumes(const std::optional<QList<Volume>> &volumes) { replaced = volumes; }

void setRoots(const std::optional<QStringList> &roots)
{
    if (!roots) {
        replaced.reset();
        return;
    }
    QList<Volume> out;
    for (const QString &root : *roots) {
        Volume v;
        v.root = root;
        v.removable = true;
        out << v;
    }
    replaced = out;
}

} // namespace MountedVolumes

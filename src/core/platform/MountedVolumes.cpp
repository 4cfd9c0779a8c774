#include "core/platform/MountedVolumes.h"

#include <QDir>
#include <QStorageInfo>

#include <unistd.h>

namespace MountedVolumes {
namespace {
std::optional<QStringList> replaced;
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
    if (replaced)
        return *replaced;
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

void setRoots(const std::optional<QStringList> &roots) { replaced = roots; }

} // namespace MountedVolumes

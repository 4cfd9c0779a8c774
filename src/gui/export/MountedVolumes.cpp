/*
 * Gives the root paths of the valid, ready mounted volumes, with the system root first. When a
 * list has been set through setRoots, that list is returned unchanged instead.
 */
#include "gui/export/MountedVolumes.h"

#include <QStorageInfo>

namespace MountedVolumes {
namespace {
std::optional<QStringList> replaced;
} // namespace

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
    return out;
}

// Passing std::nullopt makes roots() read the system's volumes again.
void setRoots(const std::optional<QStringList> &roots) { replaced = roots; }

} // namespace MountedVolumes

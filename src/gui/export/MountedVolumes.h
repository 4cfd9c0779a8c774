#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The root folders of the mounted volumes, in the system's order (the
// start-up volume first). The iPod and eXplorist searches go through them.
namespace MountedVolumes {

QStringList roots();
// Replaces the system's volumes by these folders (tests); nothing restores the system's.
void setRoots(const std::optional<QStringList> &roots);

} // namespace MountedVolumes

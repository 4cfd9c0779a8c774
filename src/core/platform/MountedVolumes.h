#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The root folders of the mounted volumes, in the system's order (the
// start-up volume first), then the desktop's own mounts (MTP devices and the
// like, each a folder in the user's GVFS folder, $XDG_RUNTIME_DIR/gvfs). The
// iPod, eXplorist and Garmin searches go through them.
namespace MountedVolumes {

QStringList roots();
// The desktop's mounts alone: the folders of the user's GVFS folder.
QStringList desktopMounts();
// Replaces every volume by these folders (tests); nothing restores the system's.
void setRoots(const std::optional<QStringList> &roots);

} // namespace MountedVolumes

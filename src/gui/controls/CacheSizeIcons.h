#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The pictures of the container sizes the files name (Micro, Small, Regular,
// Large, Virtual, Other, Not chosen, Unknown): a box that grows with the
// size, drawn at each size asked for (so it stays crisp) and kept.
namespace CacheSizeIcons {

enum Size { Unknown, Micro, Small, Regular, Large, Virtual, Other };

// The size a container's name stands for (any case; "Not chosen" and names
// not known are Unknown).
Size fromName(const QString &name);
// The icon of a container's name (at 16, 24 and 32 pixels).
QIcon icon(const QString &name);
// Its picture, `size` pixels square.
QPixmap pixmap(Size s, int size);

} // namespace CacheSizeIcons

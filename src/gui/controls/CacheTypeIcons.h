#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

#include "core/database/CacheKind.h"

// The icons of the cache kinds (resources/cachetypes/<kind>.svg), with the
// marks of a found cache and of one's own cache drawn over their corner.
// Each kind and mark is drawn from its picture once per size and kept; the
// list asks for icons while it paints and gets the kept ones.
namespace CacheTypeIcons {

enum Mark { NoMark = 0, Found = 1, Own = 2, Dnf = 3 };   // Dnf: searched for and not found

// The icon of a kind with its mark (at 16, 24 and 32 pixels).
QIcon icon(CacheKind kind, Mark mark = NoMark);
// The picture of a kind with its mark, `size` pixels square; a null
// picture when the kind's file cannot be read.
QPixmap pixmap(CacheKind kind, Mark mark, int size);

// The picture files, relative to the Resources folder.
QString fileOf(CacheKind kind);

// Tests only: forgets every drawn icon, so the next call draws them anew.
void forgetAll();

} // namespace CacheTypeIcons

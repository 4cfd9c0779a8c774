#pragma once

#include <QIcon>
#include <QPixmap>

// The icons of the cache attributes, by the site's numbers; an attribute the
// cache explicitly has not ("inc" 0) is drawn crossed out.
namespace AttributeIcons {

// The icon of attribute `id` (at 16, 24 and 32 pixels).
QIcon icon(int id, bool has);
// Its picture, `size` pixels square.
QPixmap pixmap(int id, bool has, int size);

} // namespace AttributeIcons

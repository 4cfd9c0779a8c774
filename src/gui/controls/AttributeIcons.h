#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The icons of the cache attributes, by the site's numbers: the pictures in
// resources/attributes/<id>.svg (drawn by resources/attributes-generator.py),
// "unknown.svg" for a number the catalogue does not know. An attribute the
// cache explicitly has not ("inc" 0) is drawn crossed out with a red
// diagonal. Each picture is drawn once per size and kept.
namespace AttributeIcons {

// The icon of attribute `id`, drawn from its picture at the size it is shown
// (16, 24, 32, 48 and 64 pixels offered).
QIcon icon(int id, bool has);
// Its picture, `size` pixels square; never null (a plain square when not
// even the unknown picture can be read).
QPixmap pixmap(int id, bool has, int size);

// The picture file of an attribute, relative to the Resources folder.
QString fileOf(int id);

// Tests only: forgets every drawn picture, so the next call draws them anew.
void forgetAll();

} // namespace AttributeIcons

#pragma once

#include <QString>
#include <vector>

// The site's cache attributes by their numbers, as pocket queries carry them
// (`<groundspeak:attribute id="1" inc="1">Dogs</groundspeak:attribute>`).
namespace Attributes {

// The attribute's name as the site writes it ("Dogs", "Recommended for kids");
// "Attribute <id>" for a number the catalogue does not know.
QString name(int id);
// Whether the catalogue knows the number.
bool known(int id);
// Every number the catalogue knows, in ascending order.
const std::vector<int> &ids();
// What a window says of an attribute a cache has ("Dogs") or explicitly has
// not ("Dogs: no").
QString label(int id, bool has);

} // namespace Attributes

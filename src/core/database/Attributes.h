#pragma once

#include <QString>

// The site's cache attributes by their numbers, as pocket queries carry them
// (`<groundspeak:attribute id="1" inc="1">Dogs</groundspeak:attribute>`).
namespace Attributes {

// The attribute's name as the site writes it ("Dogs", "Recommended for kids");
// "Attribute <id>" for a number the catalogue does not know.
QString name(int id);
// Whether the catalogue knows the number.
bool known(int id);

} // namespace Attributes

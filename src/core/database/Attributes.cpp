#include "Attributes.h"

namespace Attributes {

QString name(int id)
{
    return QStringLiteral("Attribute %1").arg(id);
}

bool known(int)
{
    return false;
}

} // namespace Attributes

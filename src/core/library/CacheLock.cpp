#include "core/library/CacheLock.h"

#include "core/Library.h"
#include "core/edits/EditHistory.h"

namespace CacheLock {

bool isLocked(const QString &value)
{
    const QString v = value.trimmed();
    return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

Edits::Result set(Library &library, const QStringList &codes, bool locked)
{
    Edits::Edit e;
    e.kind = Edits::Kind::Lock;
    e.codes = codes;
    e.text = locked ? QStringLiteral("1") : QStringLiteral("0");
    return EditHistory::of(&library)->apply(e);
}

} // namespace CacheLock

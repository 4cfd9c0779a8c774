#include "core/library/ImportSummary.h"

#include <QStringList>

namespace {

QString counted(int n, const char *one, const char *many)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

} // namespace

QString ImportSummary::text() const
{
    if (ending == Ending::Cancelled)
        return QStringLiteral("Import of ") + source + QStringLiteral(" cancelled");
    QStringList parts;
    if (caches() > 0) {
        QStringList kinds;
        const std::pair<int, const char *> byKind[] = {
            {added, "new"}, {refreshed, "refreshed"}, {skipped, "skipped"}, {failed, "not stored"}};
        for (const auto &[n, word] : byKind)
            if (n > 0)
                kinds << QString::number(n) + QLatin1Char(' ') + QLatin1String(word);
        parts << counted(caches(), "cache", "caches") + QStringLiteral(" (") + kinds.join(QStringLiteral(", "))
                     + QLatin1Char(')');
    }
    if (waypoints > 0)
        parts << counted(waypoints, "waypoint", "waypoints");
    const QString counts = parts.isEmpty() ? QStringLiteral("No caches") : parts.join(QStringLiteral(", "));
    if (ending == Ending::Stopped)
        return QStringLiteral("Import of ") + source + QStringLiteral(" stopped: ") + counts;
    return counts + QStringLiteral(" from ") + source;
}

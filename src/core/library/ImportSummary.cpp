#include "core/library/ImportSummary.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

QString said(const char *text) { return QCoreApplication::translate("ImportSummary", text); }

QString counted(int n, const char *one, const char *many) { return said(n == 1 ? one : many).arg(n); }

} // namespace

QString ImportSummary::text() const
{
    if (ending == Ending::Cancelled)
        return QCoreApplication::translate("ImportSummary", "Import of %1 cancelled").arg(source);
    QStringList parts;
    if (caches() > 0) {
        QStringList kinds;
        const std::pair<int, const char *> byKind[] = {{added, QT_TRANSLATE_NOOP("ImportSummary", "%1 new")},
                                                       {refreshed, QT_TRANSLATE_NOOP("ImportSummary", "%1 refreshed")},
                                                       {skipped, QT_TRANSLATE_NOOP("ImportSummary", "%1 skipped")},
                                                       {failed, QT_TRANSLATE_NOOP("ImportSummary", "%1 not stored")},
                                                       {locked, QT_TRANSLATE_NOOP("ImportSummary", "%1 locked, left as they were")},
                                                       {ignored, QT_TRANSLATE_NOOP("ImportSummary", "%1 ignored")}};
        for (const auto &[n, words] : byKind)
            if (n > 0)
                kinds << said(words).arg(n);
        parts << counted(caches(), QT_TRANSLATE_NOOP("ImportSummary", "%1 cache"),
                         QT_TRANSLATE_NOOP("ImportSummary", "%1 caches"))
                     + QStringLiteral(" (") + kinds.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (waypoints > 0)
        parts << counted(waypoints, QT_TRANSLATE_NOOP("ImportSummary", "%1 waypoint"),
                         QT_TRANSLATE_NOOP("ImportSummary", "%1 waypoints"));
    const QString counts = parts.isEmpty() ? QCoreApplication::translate("ImportSummary", "No caches")
                                           : parts.join(QStringLiteral(", "));
    QString lists;
    for (const auto &[reserved, list] : renamedLists)
        lists += QCoreApplication::translate("ImportSummary", ", into the list \"%1\" (\"%2\" is the whole library)")
                     .arg(list, reserved);
    if (!notRead.isEmpty())
        lists += QCoreApplication::translate("ImportSummary", "; not read: %1").arg(notRead.join(QStringLiteral(", ")));
    if (ending == Ending::Stopped)
        return QCoreApplication::translate("ImportSummary", "Import of %1 stopped: %2").arg(source, counts) + lists;
    return QCoreApplication::translate("ImportSummary", "%1 from %2").arg(counts, source) + lists;
}

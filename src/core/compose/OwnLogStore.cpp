#include "core/compose/OwnLogStore.h"

#include <QCoreApplication>

#include "core/Library.h"
#include "core/database/tvDatabase.h"
#include "core/edits/EditHistory.h"
#include "core/library/LibraryManager.h"

namespace OwnLogStore {

namespace {

bool failed(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool store(Library &library, const Log &log, const QTimeZone &zone, QString *error)
{
    if (library.isReadOnly())
        return failed(error, QCoreApplication::translate("OwnLogStore", "The library is open for reading only."));
    const LibrarySettings &s = library.settings();
    bool numbered = false;
    const qint64 finderId = s.finderId.trimmed().toLongLong(&numbered);
    const QString owner = s.owner.trimmed();
    const bool named = !owner.isEmpty() && owner.compare(QLatin1String("Not Set"), Qt::CaseInsensitive) != 0;
    if (!named && !numbered)
        return failed(error, QCoreApplication::translate("OwnLogStore",
                                                         "The log would be nobody's: set your name in the preferences first."));
    const std::optional<Cache> cache = LibraryManager::FindWayPoint(library, log.code);
    if (!cache)
        return failed(error, QCoreApplication::translate("OwnLogStore", "The cache %1 is not in the library.").arg(log.code));
    const QDateTime local = log.when.toTimeZone(zone);
    Edits::Edit e;
    e.kind = Edits::Kind::OwnLog;
    e.codes << cache->code;
    e.fields = {{QStringLiteral("foundType"), log.type},
                {QStringLiteral("FoundBy"), named ? QVariant(owner) : QVariant()},
                {QStringLiteral("FoundDate"), tvDatabase::dateTimeText(local.date())},
                {QStringLiteral("FoundDateTime"), local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))},
                {QStringLiteral("FoundNote"), log.text},
                {QStringLiteral("finderid"), numbered ? QVariant(finderId) : QVariant()}};
    const Edits::Result r = EditHistory::of(&library)->apply(e);
    if (!r.ok)
        return failed(error, QCoreApplication::translate("OwnLogStore", "The log could not be stored.\n") + r.reason);
    return true;
}

} // namespace OwnLogStore

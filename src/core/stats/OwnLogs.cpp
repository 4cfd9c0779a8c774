#include "core/stats/OwnLogs.h"

#include "core/database/LibrarySettings.h"
#include "core/platform/SqlDatabase.h"

namespace OwnLogs {

Kind kindOf(QStringView logType)
{
    const QStringView t = logType.trimmed();
    for (const char *find : {"Found it", "Attended", "Webcam Photo Taken"})
        if (t.compare(QLatin1String(find), Qt::CaseInsensitive) == 0)
            return Kind::Find;
    if (t.compare(QLatin1String("Didn't find it"), Qt::CaseInsensitive) == 0)
        return Kind::Dnf;
    return Kind::Other;
}

bool isOwn(const LibrarySettings &settings, QStringView finder, QStringView finderId)
{
    const QStringView id = finderId.trimmed();
    const QString myId = settings.finderId.trimmed();
    if (!id.isEmpty() && !myId.isEmpty() && id == myId)
        return true;
    const QString me = settings.owner.trimmed();
    if (me.isEmpty() || me.compare(QLatin1String("Not Set"), Qt::CaseInsensitive) == 0)
        return false;
    return finder.trimmed().compare(me, Qt::CaseInsensitive) == 0;
}

QString ownCondition(const QString &logs)
{
    // The name's side is written as the index logs_finder is made, so that it is used.
    return QStringLiteral("(%1.finderid=?1 or trim(%1.FoundBy)=?2 collate nocase)").arg(logs);
}

void bindOwn(SqlStatement &statement, const LibrarySettings &settings)
{
    bool numbered = false;
    const qint64 id = settings.finderId.trimmed().toLongLong(&numbered);
    statement.bind(1, numbered ? QVariant(id) : QVariant());
    statement.bindText(2, settings.owner.trimmed());
}

QString momentText(QStringView written)
{
    const QStringView w = written.trimmed();
    const auto isDigit = [&](int i) { return i < w.size() && w[i].isDigit(); };
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!isDigit(i))
            return QString();
    if (w[4] != QLatin1Char('-') || w[7] != QLatin1Char('-'))
        return QString();
    QString out = w.left(10).toString();
    if (w.size() >= 19 && (w[10] == QLatin1Char('T') || w[10] == QLatin1Char(' ')) && isDigit(11) && isDigit(12)
        && w[13] == QLatin1Char(':') && isDigit(14) && isDigit(15) && w[16] == QLatin1Char(':') && isDigit(17)
        && isDigit(18))
        return out + QLatin1Char(' ') + w.mid(11, 8).toString();
    return out + QStringLiteral(" 00:00:00");
}

} // namespace OwnLogs

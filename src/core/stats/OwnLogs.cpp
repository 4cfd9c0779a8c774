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

Kind kindOf(QByteArrayView logTypeUtf8)
{
    // Plain ASCII (every type the site writes) is judged where it is; any other text as a text.
    QByteArrayView t = logTypeUtf8;
    for (const char c : t)
        if (static_cast<unsigned char>(c) >= 0x80)
            return kindOf(QStringView(QString::fromUtf8(t)));
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!t.isEmpty() && space(t.front()))
        t = t.sliced(1);
    while (!t.isEmpty() && space(t.back()))
        t.chop(1);
    const auto is = [t](QByteArrayView name) { return t.compare(name, Qt::CaseInsensitive) == 0; };
    if (is("Found it") || is("Attended") || is("Webcam Photo Taken"))
        return Kind::Find;
    return is("Didn't find it") ? Kind::Dnf : Kind::Other;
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
    // Made in place (one text a find, thousands of them for the statistics).
    if (w.size() >= 19 && (w[10] == QLatin1Char('T') || w[10] == QLatin1Char(' ')) && isDigit(11) && isDigit(12)
        && w[13] == QLatin1Char(':') && isDigit(14) && isDigit(15) && w[16] == QLatin1Char(':') && isDigit(17)
        && isDigit(18)) {
        QString out = w.left(19).toString();
        out[10] = QLatin1Char(' ');
        return out;
    }
    QString out;
    out.reserve(19);
    out.append(w.left(10));
    out.append(QLatin1String(" 00:00:00"));
    return out;
}

} // namespace OwnLogs

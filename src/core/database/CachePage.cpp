/*
 * Builds the texts of a cache's details head. header() reads one waypoints row by column name into
 * a Header, and foundState() and factsText() turn its stored strings into display lines whose
 * parts are joined by a middle dot. Days go through ListColumns::dayText via day(), ratings take
 * the locale's decimal point, logWhen() shortens a log's stored time, and hintRot13() rotates the
 * letters outside brackets. The functions share no state, and only header() touches the library.
 */
#include "core/database/CachePage.h"

#include "core/database/CacheKind.h"
#include "core/database/LibraryHandle.h"
#include "core/database/ListColumns.h"
#include "core/database/tvDatabase.h"
#include "core/platform/Notice.h"
#include "core/platform/SqlDatabase.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

namespace CachePage {

namespace {

// The separator between the parts of foundState() and factsText(), with a space on each side.
const QString kDot = QStringLiteral(" \u00b7 ");

// Trims the stored text and hands it to ListColumns::dayText as UTF-8. The callers treat an empty
// result as "no day known".
QString day(const QString &stored)
{
    return ListColumns::dayText(stored.trimmed().toUtf8());
}

} // namespace

std::optional<Header> header(LibraryHandle &library, const QString &code)
{
    SqlDatabase &db = library.connection();
    // Every column by name: a library opened read-only may lack those added since it was made.
    const QString sql = QStringLiteral("select * from waypoints where gcid='") + tvDatabase::escapeSQL(code)
                        + QStringLiteral("' limit 1");
    // Uses select * rather than named columns, so a column this library lacks is missing from the
    // row instead of making the statement fail.
    std::unique_ptr<RecordSet> rs = db.select(sql);
    if (db.error() || !rs) {
        Notice::tell(QCoreApplication::translate("CachePage", "error getting description details\n") + sql + QLatin1Char('\n') + db.errorMessage());
        return std::nullopt;
    }
    // No row with this code gives nothing, without a notice, so callers cannot tell it apart from
    // a failure here.
    if (rs->eof())
        return std::nullopt;
    // A column the row lacks reads as an empty QString instead of being asked of the record set.
    const auto field = [&rs](const char *name) {
        const QString column = QString::fromLatin1(name);
        return rs->columnIndex(column) < 0 ? QString() : rs->field(column);
    };
    Header h;
    h.code = code;
    h.name = field("name");
    h.type = field("type");
    h.difficulty = field("difficulty");
    h.terrain = field("terrain");
    h.size = field("size");
    // The placer stands in when owner is empty or only whitespace.
    h.owner = field("owner").trimmed().isEmpty() ? field("placer") : field("owner");
    h.placed = field("date");
    h.status = field("foundstatus");
    h.lastFound = field("lastfound");
    h.lastDnf = field("lastdnf");
    h.hint = field("hint");
    h.favorites = field("favpoints");
    h.available = field("available");
    h.archived = field("archived");
    // hasPosition needs both texts to parse as numbers. An empty latitude reads as 0 but leaves
    // hasPosition false.
    bool latOk = false, lonOk = false;
    h.latitude = field("latitude").toDouble(&latOk);
    h.longitude = field("longitude").toDouble(&lonOk);
    h.hasPosition = latOk && lonOk;
    return h;
}

QString foundState(const Header &h)
{
    QStringList parts;
    const QString found = day(h.lastFound);
    // A last-found day on its own is enough to count as found, even when the status does not say
    // so.
    if (CacheKinds::isFound(h.status.toUtf8()) || !found.isEmpty())
        parts << (found.isEmpty() ? QCoreApplication::translate("CachePage", "Found by me") : QCoreApplication::translate("CachePage", "Found by me on %1").arg(found));
    const QString dnf = day(h.lastDnf);
    if (!dnf.isEmpty())
        parts << QCoreApplication::translate("CachePage", "DNF on %1").arg(dnf);
    if (CacheKinds::isOwn(h.status.toUtf8()))
        parts << QCoreApplication::translate("CachePage", "My own cache");
    return parts.isEmpty() ? QCoreApplication::translate("CachePage", "Not found by me") : parts.join(kDot);
}

QString typeText(const QString &type)
{
    // Section -1 takes the text after the last '|'. A type without '|' comes back whole, trimmed.
    return type.section(QLatin1Char('|'), -1).trimmed();
}

// A rating as stored ("1.5"), shown with the language's decimal point.
static QString shownRating(const QString &stored)
{
    bool ok = false;
    // The '.' is replaced only when the trimmed text parses as a number. Untrimmed stored text is
    // returned, so "1.5 " becomes "1,5 " under a comma locale, while "n/a" stays as it is.
    stored.trimmed().toDouble(&ok);
    QString out = stored;
    if (ok)
        out.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return out;
}

QString factsText(const Header &h)
{
    QStringList parts;
    // An empty or whitespace value is skipped together with its label, so "D " never appears
    // without a rating.
    const auto add = [&parts](const QString &label, const QString &value) {
        if (!value.trimmed().isEmpty())
            parts << label + value.trimmed();
    };
    add(QString(), typeText(h.type));
    add(QStringLiteral("D "), shownRating(h.difficulty));
    add(QStringLiteral("T "), shownRating(h.terrain));
    add(QString(), h.size);
    add(QCoreApplication::translate("CachePage", "by "), h.owner);
    add(QCoreApplication::translate("CachePage", "placed "), day(h.placed));
    return parts.join(kDot);
}

QString logWhen(const Log &log)
{
    const QString written = log.dateTime.trimmed();
    // No written time: only the stored day is shown.
    if (written.isEmpty())
        return day(log.date);
    const QString date = day(written);
    // A day that is not ten characters, or that is the whole text, leaves no time part to read.
    if (date.size() != 10 || date == written)
        return date;
    // What follows the day: "T09:42:00Z", " 09:42:17.5+02:00".
    QString rest = written.mid(10);
    // For example, "2026-12-10T09:42:00Z" leaves "09:42:00Z" here: the time is "09:42:00" and the
    // zone "Z", which is then cleared, giving "2026-12-10 09:42".
    if (rest.startsWith(QLatin1Char('T')) || rest.startsWith(QLatin1Char(' ')))
        rest.remove(0, 1);
    qsizetype end = 0;
    while (end < rest.size() && (rest.at(end).isDigit() || rest.at(end) == QLatin1Char(':')))
        ++end;
    QString time = rest.left(end);
    QString zone = rest.mid(end);
    if (zone.startsWith(QLatin1Char('.'))) {   // fractions of a second
        // Starts at 1 to pass the dot. For example, ".5+02:00" loses ".5" and keeps "+02:00".
        qsizetype digits = 1;
        while (digits < zone.size() && zone.at(digits).isDigit())
            ++digits;
        zone.remove(0, digits);
    }
    zone = zone.trimmed();
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0)
        zone.clear();
    const QStringList hms = time.split(QLatin1Char(':'));
    // Anything other than two-digit hours and minutes shows the day alone.
    if (hms.size() < 2 || hms.at(0).size() != 2 || hms.at(1).size() != 2)
        return date;
    const bool wholeMinute = hms.size() < 3 || hms.at(2).toInt() == 0;
    // Midnight with no seconds is how date-only logs are stored, so only the day is shown.
    if (wholeMinute && hms.at(0).toInt() == 0 && hms.at(1).toInt() == 0)
        return date;
    // With "09:42:17" the seconds stay: "2026-12-10 09:42:17 +02:00".
    time = hms.at(0) + QLatin1Char(':') + hms.at(1) + (wholeMinute ? QString() : QLatin1Char(':') + hms.at(2));
    return date + QLatin1Char(' ') + time + (zone.isEmpty() ? QString() : QLatin1Char(' ') + zone);
}

QString hintRot13(const QString &text)
{
    QString out = text;
    // Counts the bracket depth, so nested brackets stay plain until the last ']'. A ']' met at
    // depth 0 is left as it is and changes nothing.
    int bracketed = 0;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u == '[')
            ++bracketed;
        else if (u == ']' && bracketed > 0)
            --bracketed;
        else if (bracketed > 0)
            continue;
        else if (u >= 'A' && u <= 'Z')
            c = QChar(u + 13 > 'Z' ? u - 13 : u + 13);
        else if (u >= 'a' && u <= 'z')
            c = QChar(u + 13 > 'z' ? u - 13 : u + 13);
    }
    return out;
}

} // namespace CachePage

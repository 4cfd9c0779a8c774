#include "core/stats/FindStats.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <cmath>

#include "core/Library.h"
#include "core/database/Attributes.h"
#include "core/database/CacheQueries.h"
#include "core/platform/Notice.h"
#include "core/platform/SqlDatabase.h"
#include "core/stats/OwnLogs.h"
#include "core/tools/GPSConvert.h"

namespace FindStats {

namespace {

const double kKmPerMile = 1.609344;
const QDate kFirstPlaced(2000, 5, 1);

// A failed read, told with its statement.
void tellFailure(Library &library, const QString &sql)
{
    Notice::tell(QCoreApplication::translate("FindStats", "The statistics could not be read.\n") + sql + QLatin1Char('\n')
                 + library.connection().errorMessage());
}

std::unique_ptr<SqlStatement> prepared(Library &library, const QString &sql)
{
    std::unique_ptr<SqlStatement> q = library.connection().prepare(sql);
    if (!q || !q->isValid()) {
        tellFailure(library, sql);
        return nullptr;
    }
    return q;
}

// The day a moment begins with ("2024-05-01..."); invalid when it does not. Read
// by hand: QDate::fromString with a format costs more than the rest of the
// statistics together at twenty thousand finds.
QDate dayOf(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.size() < 10 || t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-'))
        return QDate();
    const auto number = [&](int at, int n) {
        int v = 0;
        for (int i = at; i < at + n; ++i) {
            if (!t[i].isDigit())
                return -1;
            v = v * 10 + t[i].digitValue();
        }
        return v;
    };
    const int y = number(0, 4), m = number(5, 2), d = number(8, 2);
    return y < 0 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
}

// What the statistics need of a cache found.
struct CacheFacts {
    QString name, type, size, country, state, owner;
    double difficulty = 0, terrain = 0, lat = 0, lon = 0;
    bool placed = false, positioned = false;
    QDate placedOn;
    bool read = false;   // the cache's row was read (the first of a code stored twice: the lowest rowid)
    qint64 rowid = 0;
};

// A find, ordered by the moment as the library keeps moments, then by its
// log's number; a find dated by hand comes after the logs of its moment.
struct OneFind {
    QString code;
    QDate date;
    QString moment;
    QString kept;      // OwnLogs::momentText of the moment
    qint64 logid = 0;
    bool byHand = false;
};

// The log's number as the order of finds reads it: twenty digits, zeros first.
QString logNumberText(qint64 logid) { return QStringLiteral("%1").arg(logid, 20, 10, QLatin1Char('0')); }

bool findBefore(const OneFind &a, const OneFind &b)
{
    if (const int c = QString::compare(a.kept, b.kept))
        return c < 0;
    if (a.byHand || b.byHand)
        return !a.byHand && b.byHand;
    if (a.logid >= 0 && b.logid >= 0)
        return a.logid < b.logid;
    return logNumberText(a.logid) < logNumberText(b.logid);   // a number below zero, as its text sorts
}

// The days of the user's logs of each cache (an undated log on the day of an
// invalid date), looked up by code and day once they are all read.
class LoggedDays {
public:
    void add(const QString &code, const QDate &day) { m_days.emplace_back(code, day.toJulianDay()); }
    // Whether the cache has a log at all, and one on `day`.
    bool hasCode(const QString &code) { return range(code).first != m_days.cend(); }
    bool has(const QString &code, const QDate &day)
    {
        const auto [from, to] = range(code);
        const qint64 julian = day.toJulianDay();
        return std::any_of(from, to, [julian](const Entry &e) { return e.second == julian; });
    }

private:
    using Entry = std::pair<QString, qint64>;
    using It = std::vector<Entry>::const_iterator;
    // The cache's logs (an empty range at the end for a cache without any).
    std::pair<It, It> range(const QString &code)
    {
        if (!m_sorted) {
            std::sort(m_days.begin(), m_days.end(), [](const Entry &a, const Entry &b) { return a.first < b.first; });
            m_sorted = true;
        }
        const auto less = [](const Entry &e, const QString &c) { return e.first < c; };
        const It from = std::lower_bound(m_days.cbegin(), m_days.cend(), code, less);
        It to = from;
        while (to != m_days.cend() && to->first == code)
            ++to;
        return {from == to ? m_days.cend() : from, from == to ? m_days.cend() : to};
    }
    std::vector<Entry> m_days;
    bool m_sorted = false;
};

// Each cache (of `among`, when given) with a day marked in `column`
// ("lastfound", "lastdnf"), and that day as written; false after a told failure.
bool forEachMark(Library &library, const QSet<QString> *among, const char *column,
                 const std::function<void(const QString &code, const QString &written)> &f)
{
    const QString sql =
        QStringLiteral("select gcid,%1 from waypoints where ifnull(%1,'')<>''").arg(QLatin1String(column));
    std::unique_ptr<SqlStatement> m = prepared(library, sql);
    if (!m)
        return false;
    while (m->next()) {
        const QString code = m->text(0);
        if (!among || among->contains(code))
            f(code, m->text(1).trimmed());
    }
    if (library.connection().error()) {
        tellFailure(library, sql);
        return false;
    }
    return true;
}

// The user's own finds and searches without a find, from the logs and the
// dated marks; the finds whose date cannot be read are only counted.
bool readFinds(Library &library, const QSet<QString> *among, std::vector<OneFind> &finds, int &dnfs, int &undated)
{
    const LibrarySettings &s = library.settings();
    const QString sql = QStringLiteral(
        "select gcid,ifnull(nullif(FoundDateTime,''),FoundDate),foundtype,FoundBy,finderid,logid from logs where ")
        + OwnLogs::ownCondition(QStringLiteral("logs"));
    std::unique_ptr<SqlStatement> q = prepared(library, sql);
    if (!q)
        return false;
    OwnLogs::bindOwn(*q, s);
    LoggedDays loggedDays, dnfDays;
    // A log of the user's finder number is the user's without more (OwnLogs::isOwn): read where SQLite keeps it.
    const QByteArray myId = s.finderId.trimmed().toUtf8();
    while (q->next()) {
        const OwnLogs::Kind kind = OwnLogs::kindOf(q->view(2));
        if (kind == OwnLogs::Kind::Other)
            continue;
        if ((myId.isEmpty() || q->view(4) != myId) && !OwnLogs::isOwn(s, q->text(3), q->text(4)))
            continue;
        const QString code = q->text(0);
        if (among && !among->contains(code))
            continue;
        const QString written = q->text(1).trimmed();
        const QDate day = dayOf(written);
        if (kind == OwnLogs::Kind::Dnf) {
            ++dnfs;
            dnfDays.add(code, day);
            continue;
        }
        loggedDays.add(code, day);
        if (!day.isValid()) {
            ++undated;
            continue;
        }
        finds.push_back({code, day, written, OwnLogs::momentText(written), q->integer(5), false});
    }
    if (library.connection().error()) {
        tellFailure(library, sql);
        return false;
    }
    // A find the user dated by hand on a day that has no find log of the user's.
    const bool marksRead = forEachMark(library, among, "lastfound", [&](const QString &code, const QString &written) {
        const QDate day = dayOf(written);
        if (!day.isValid()) {
            undated += loggedDays.hasCode(code) ? 0 : 1;   // a mark beside a find log is that find's
            return;
        }
        if (!loggedDays.has(code, day))
            finds.push_back({code, day, written, OwnLogs::momentText(written), 0, true});
    });
    if (!marksRead)
        return false;
    std::stable_sort(finds.begin(), finds.end(), findBefore);
    // A search without a find that the field notes dated (no log says it) on a
    // day with no such log of the user's counts as one more.
    return forEachMark(library, among, "lastdnf", [&](const QString &code, const QString &written) {
        if (!dnfDays.has(code, dayOf(written)))
            ++dnfs;
    });
}

// A column's text trimmed, each text made once: the types, sizes, countries
// and states that repeat from cache to cache share one.
class TrimmedTexts {
public:
    QString operator()(const SqlStatement &q, int column)
    {
        const QByteArrayView stored = q.view(column);
        if (!stored.data())
            return QString();   // NULL
        const auto it = m_made.constFind(QByteArray::fromRawData(stored.data(), stored.size()));
        if (it != m_made.cend())
            return *it;
        const QString text = q.text(column).trimmed();
        m_made.insert(stored.toByteArray(), text);
        return text;
    }

private:
    QHash<QByteArray, QString> m_made;
};

// The facts of the caches found and the attributes they have, each read in one
// pass over the codes handed in as one JSON array (not a lookup per cache).
bool readFacts(Library &library, const QSet<QString> &codes, QHash<QString, CacheFacts> &facts,
               std::map<int, int> &attributes, QHash<QString, std::vector<int>> *perCache = nullptr)
{
    // In the order of the indexes they are looked up in, which the lookups then walk once.
    QStringList sorted(codes.cbegin(), codes.cend());
    std::sort(sorted.begin(), sorted.end());
    const QByteArray codesJson = QJsonDocument(QJsonArray::fromStringList(sorted)).toJson(QJsonDocument::Compact);
    // Read from the index that holds these columns (waypoints_facts), never the
    // caches' rows with their descriptions; by the index of codes in a library
    // opened for reading only that lacks it.
    const auto factsSql = [](const char *indexed) {
        return QStringLiteral("select gcid,name,type,size,country,state,ifnull(nullif(trim(owner),''),placer),difficulty,"
                              "terrain,latitude,longitude,date,rowid from waypoints%1 where gcid in (select value from "
                              "json_each(?1))")
            .arg(QLatin1String(indexed));
    };
    QString sql = factsSql(" indexed by waypoints_facts");
    std::unique_ptr<SqlStatement> q = library.connection().prepare(sql);
    if (!q || !q->isValid())
        q = prepared(library, sql = factsSql(""));
    const QString attrSql = QStringLiteral("select distinct gcid,attrid from cacheattributes where gcid in "
                                           "(select value from json_each(?1)) and ifnull(inc,1)<>0");
    std::unique_ptr<SqlStatement> a = prepared(library, attrSql);
    if (!q || !a)
        return false;
    facts.reserve(codes.size());
    for (const QString &code : codes)
        facts.insert(code, CacheFacts());
    q->bindUtf8(1, codesJson);
    TrimmedTexts texts;
    while (q->next()) {
        const auto it = facts.find(q->text(0));
        const qint64 rowid = q->integer(12);
        if (it == facts.end() || (it->read && it->rowid <= rowid))
            continue;   // a code stored twice: its first row
        CacheFacts &f = *it;
        f = CacheFacts();
        f.read = true;
        f.rowid = rowid;
        f.name = q->text(1);
        if (f.name.isNull())
            f.name = QStringLiteral("");
        f.type = texts(*q, 2);
        f.size = texts(*q, 3);
        f.country = texts(*q, 4);
        f.state = texts(*q, 5);
        f.owner = q->text(6).trimmed();
        f.difficulty = q->real(7);
        f.terrain = q->real(8);
        f.positioned = !q->isNull(9) && !q->isNull(10);
        f.lat = q->real(9);
        f.lon = q->real(10);
        f.placedOn = dayOf(q->text(11));
        f.placed = f.placedOn.isValid();
    }
    if (library.connection().error()) {
        tellFailure(library, sql);
        return false;
    }
    a->bindUtf8(1, codesJson);
    while (a->next()) {
        ++attributes[int(a->integer(1))];
        if (perCache)
            (*perCache)[a->text(0)].push_back(int(a->integer(1)));
    }
    if (library.connection().error()) {
        tellFailure(library, attrSql);
        return false;
    }
    return true;
}

QString monthKey(const QDate &d)
{
    // As QDate::toString("yyyy-MM") writes a month of the game's years, made by hand (a find at a time).
    if (d.year() < 1000 || d.year() > 9999)
        return d.toString(QStringLiteral("yyyy-MM"));
    QString out(7, Qt::Uninitialized);
    const int y = d.year(), m = d.month();
    const char16_t digits[] = {char16_t('0' + y / 1000), char16_t('0' + y / 100 % 10), char16_t('0' + y / 10 % 10),
                               char16_t('0' + y % 10), u'-', char16_t('0' + m / 10), char16_t('0' + m % 10)};
    std::copy(std::begin(digits), std::end(digits), out.begin());
    return out;
}

} // namespace

int ratingIndex(double rating)
{
    const double twice = rating * 2;
    const long r = std::lround(twice);
    if (std::fabs(twice - double(r)) > 1e-6 || r < 2 || r > 10)
        return -1;
    return int(r - 2);
}

int calendarIndex(const QDate &date) { return QDate(2000, date.month(), date.day()).dayOfYear() - 1; }

namespace {

// The codes of the list's caches in `among` (left empty for all); false when
// the list is not there or could not be read.
bool listCodes(Library &library, const QString &list, std::optional<QSet<QString>> &among)
{
    if (list.isEmpty() || list.compare(QLatin1String("All"), Qt::CaseInsensitive) == 0)
        return true;
    std::unique_ptr<SqlStatement> named = prepared(library, QStringLiteral("select 1 from cachelistkeys where cachelistname=?1"));
    if (!named)
        return false;
    named->bindText(1, list);
    if (!named->next())
        return false;
    named.reset();
    const QString statement = CacheQueries::listStatement(library, list, QString());
    if (statement.isEmpty())
        return false;
    const QString sql = QStringLiteral("select gcid from (") + statement + QLatin1Char(')');
    std::unique_ptr<SqlStatement> q = prepared(library, sql);
    if (!q)
        return false;
    among.emplace();
    while (q->next())
        among->insert(q->text(0));
    return true;
}

} // namespace

std::optional<std::vector<FoundCache>> foundCaches(Library &library, const QString &list,
                                                   const std::optional<GeoShapes::Point> &home)
{
    std::optional<QSet<QString>> among;
    if (!listCodes(library, list, among))
        return std::nullopt;
    std::vector<OneFind> finds;
    int dnfs = 0, undated = 0;
    if (!readFinds(library, among ? &*among : nullptr, finds, dnfs, undated))
        return std::nullopt;
    QSet<QString> codes;
    for (const OneFind &f : finds)
        codes.insert(f.code);
    QHash<QString, CacheFacts> facts;
    std::map<int, int> attributes;
    QHash<QString, std::vector<int>> perCache;
    if (!readFacts(library, codes, facts, attributes, &perCache))
        return std::nullopt;
    for (auto it = perCache.begin(); it != perCache.end(); ++it)
        std::sort(it->begin(), it->end());
    std::vector<FoundCache> out;
    out.reserve(finds.size());
    for (std::size_t i = 0; i < finds.size(); ++i) {
        const OneFind &f = finds[i];
        const CacheFacts &c = facts[f.code];
        FoundCache fc;
        fc.find = Find{f.code, c.name, f.date, f.moment, int(i) + 1};
        fc.type = c.type;
        fc.size = c.size;
        fc.country = c.country;
        fc.state = c.state;
        fc.owner = c.owner;
        fc.difficulty = c.difficulty;
        fc.terrain = c.terrain;
        fc.placed = c.placedOn;
        if (home && c.positioned)
            fc.km = GPSConvert::DistanceBetween(home->lat, home->lon, c.lat, c.lon) * kKmPerMile;
        fc.attributes = perCache.value(f.code);
        out.push_back(std::move(fc));
    }
    return out;
}

namespace {

// The best day, the longest run of days with a find and the longest stretch without one.
void dayFigures(const std::map<QDate, int> &perDay, Stats &st)
{
    QDate previous, runStart;
    int run = 0;
    for (const auto &[day, count] : perDay) {
        if (count > st.bestDayFinds) {
            st.bestDay = day;
            st.bestDayFinds = count;
        }
        if (previous.isValid() && previous.daysTo(day) == 1) {
            ++run;
        } else {
            if (previous.isValid()) {
                const int gap = int(previous.daysTo(day)) - 1;
                if (gap > st.longestGap) {
                    st.longestGap = gap;
                    st.gapStart = previous.addDays(1);
                    st.gapEnd = day.addDays(-1);
                }
            }
            run = 1;
            runStart = day;
        }
        if (run > st.longestStreak) {
            st.longestStreak = run;
            st.streakStart = runStart;
            st.streakEnd = day;
        }
        previous = day;
    }
}

// The oldest caches found and those furthest from home.
void cacheFigures(const QHash<QString, CacheFacts> &facts, const std::optional<GeoShapes::Point> &home, Stats &st)
{
    std::vector<PlacedCache> found;
    found.reserve(std::size_t(facts.size()));
    for (auto it = facts.cbegin(); it != facts.cend(); ++it) {
        PlacedCache p{it.key(), it->name, it->placedOn, -1};
        if (home && it->positioned)
            p.km = GPSConvert::DistanceBetween(home->lat, home->lon, it->lat, it->lon) * kKmPerMile;
        found.push_back(p);
    }
    std::vector<PlacedCache> placed;
    std::copy_if(found.begin(), found.end(), std::back_inserter(placed), [](const PlacedCache &p) { return p.placed.isValid(); });
    std::sort(placed.begin(), placed.end(), [](const PlacedCache &a, const PlacedCache &b) {
        return a.placed != b.placed ? a.placed < b.placed : a.code < b.code;
    });
    st.oldest.assign(placed.begin(), placed.begin() + std::min<std::ptrdiff_t>(10, std::ptrdiff_t(placed.size())));
    if (home) {
        std::vector<PlacedCache> far;
        std::copy_if(found.begin(), found.end(), std::back_inserter(far), [](const PlacedCache &p) { return p.km >= 0; });
        std::sort(far.begin(), far.end(), [](const PlacedCache &a, const PlacedCache &b) {
            return a.km != b.km ? a.km > b.km : a.code < b.code;
        });
        st.furthest.assign(far.begin(), far.begin() + std::min<std::ptrdiff_t>(10, std::ptrdiff_t(far.size())));
    }
}

bool withinGame(const Stats &st, const QDate &day) { return day >= st.firstDay && day <= st.lastDay; }

} // namespace

std::optional<Stats> compute(Library &library, const Options &options)
{
    std::optional<QSet<QString>> among;
    if (!listCodes(library, options.list, among))
        return std::nullopt;
    Stats st;
    std::vector<OneFind> finds;
    if (!readFinds(library, among ? &*among : nullptr, finds, st.dnfs, st.undated))
        return std::nullopt;
    QSet<QString> codes;
    for (const OneFind &f : finds)
        codes.insert(f.code);
    QHash<QString, CacheFacts> facts;
    if (!readFacts(library, codes, facts, st.attributes))
        return std::nullopt;

    const QDate today = options.today.isValid() ? options.today : QDate::currentDate();
    st.firstDay = kFirstPlaced;
    st.lastDay = QDate(today.year() + 1, 12, 31);
    st.finds = int(finds.size());
    st.caches = int(codes.size());
    std::map<QDate, int> perDay;
    QSet<QString> owners;
    for (std::size_t i = 0; i < finds.size(); ++i) {
        const OneFind &f = finds[i];
        const CacheFacts &c = facts[f.code];
        const int number = int(i) + 1;
        const Find find{f.code, c.name, f.date, f.moment, number};
        if (i == 0)
            st.first = find;
        st.last = find;
        if (number == 1 || number % 100 == 0)
            st.milestones.push_back({number, f.code, c.name, f.date});
        if (withinGame(st, f.date)) {
            ++st.perYear[f.date.year()];
            ++st.perMonth[std::size_t(f.date.month() - 1)];
            ++st.perWeekday[std::size_t(f.date.dayOfWeek() - 1)];
            ++perDay[f.date];
            ++st.calendar[std::size_t(calendarIndex(f.date))];
        } else {
            ++st.findsOutOfRange;
        }
        const int d = ratingIndex(c.difficulty), t = ratingIndex(c.terrain);
        if (d >= 0 && t >= 0)
            ++st.dt[std::size_t(d)][std::size_t(t)];
        if (c.placed && withinGame(st, c.placedOn))
            ++st.placedMonths[monthKey(c.placedOn)];
        else if (c.placed)
            ++st.placedOutOfRange;
        const auto countIn = [](std::map<QString, int> &m, const QString &key) {
            if (!key.isEmpty())
                ++m[key];
        };
        countIn(st.types, c.type);
        countIn(st.sizes, c.size);
        countIn(st.countries, c.country);
        countIn(st.states, c.state);
        if (!c.owner.isEmpty())
            owners.insert(c.owner.toLower());
    }
    st.owners = int(owners.size());
    st.findDays = int(perDay.size());
    dayFigures(perDay, st);
    // Every month since caches were first placed, up to today's (or the last one found, within the game's days).
    QDate lastMonth = std::min(today, st.lastDay);
    if (!st.placedMonths.empty())
        lastMonth = std::max(lastMonth, QDate::fromString(st.placedMonths.rbegin()->first + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd")));
    for (QDate m = kFirstPlaced; m <= lastMonth; m = m.addMonths(1))
        st.placedMonthKeys << monthKey(m);
    cacheFigures(facts, options.home, st);
    return st;
}

// ---------------------------------------------------------------- JSON

namespace {

QString dayText(const QDate &d) { return d.isValid() ? d.toString(Qt::ISODate) : QString(); }

QJsonObject countsOf(const std::map<QString, int> &m)
{
    QJsonObject o;
    for (const auto &[k, v] : m)
        o.insert(k, v);
    return o;
}

QJsonValue findJson(const std::optional<Find> &f)
{
    if (!f)
        return QJsonValue();
    return QJsonObject{{"number", f->number}, {"code", f->code}, {"name", f->name}, {"date", dayText(f->date)},
                       {"written", f->moment}};
}

QJsonArray placedJson(const std::vector<PlacedCache> &caches)
{
    QJsonArray out;
    for (const PlacedCache &p : caches) {
        QJsonObject o{{"code", p.code}, {"name", p.name}, {"placed", dayText(p.placed)}};
        if (p.km >= 0)
            o.insert("km", std::round(p.km * 10) / 10);
        out.append(o);
    }
    return out;
}

const char *const kMonths[12] = {
    QT_TRANSLATE_NOOP("FindStats", "January"), QT_TRANSLATE_NOOP("FindStats", "February"),
    QT_TRANSLATE_NOOP("FindStats", "March"),   QT_TRANSLATE_NOOP("FindStats", "April"),
    QT_TRANSLATE_NOOP("FindStats", "May"),     QT_TRANSLATE_NOOP("FindStats", "June"),
    QT_TRANSLATE_NOOP("FindStats", "July"),    QT_TRANSLATE_NOOP("FindStats", "August"),
    QT_TRANSLATE_NOOP("FindStats", "September"), QT_TRANSLATE_NOOP("FindStats", "October"),
    QT_TRANSLATE_NOOP("FindStats", "November"), QT_TRANSLATE_NOOP("FindStats", "December")};
const char *const kMonthsShort[12] = {
    QT_TRANSLATE_NOOP("FindStats", "Jan"), QT_TRANSLATE_NOOP("FindStats", "Feb"), QT_TRANSLATE_NOOP("FindStats", "Mar"),
    QT_TRANSLATE_NOOP("FindStats", "Apr"), QT_TRANSLATE_NOOP("FindStats", "May"), QT_TRANSLATE_NOOP("FindStats", "Jun"),
    QT_TRANSLATE_NOOP("FindStats", "Jul"), QT_TRANSLATE_NOOP("FindStats", "Aug"), QT_TRANSLATE_NOOP("FindStats", "Sep"),
    QT_TRANSLATE_NOOP("FindStats", "Oct"), QT_TRANSLATE_NOOP("FindStats", "Nov"), QT_TRANSLATE_NOOP("FindStats", "Dec")};
const char *const kWeekdays[7] = {
    QT_TRANSLATE_NOOP("FindStats", "Monday"), QT_TRANSLATE_NOOP("FindStats", "Tuesday"),
    QT_TRANSLATE_NOOP("FindStats", "Wednesday"), QT_TRANSLATE_NOOP("FindStats", "Thursday"),
    QT_TRANSLATE_NOOP("FindStats", "Friday"), QT_TRANSLATE_NOOP("FindStats", "Saturday"),
    QT_TRANSLATE_NOOP("FindStats", "Sunday")};

QString ratingText(int index) { return QString::number(1 + index * 0.5); }

} // namespace

QByteArray json(const Stats &s)
{
    QJsonObject o;
    o.insert("finds", s.finds);
    o.insert("caches", s.caches);
    o.insert("dnfs", s.dnfs);
    o.insert("findsWithoutDate", s.undated);
    o.insert("findsOutsideGameDays", s.findsOutOfRange);
    o.insert("placedOutsideGameDays", s.placedOutOfRange);
    o.insert("gameDays", QJsonObject{{"from", dayText(s.firstDay)}, {"to", dayText(s.lastDay)}});
    o.insert("findDays", s.findDays);
    o.insert("first", findJson(s.first));
    o.insert("last", findJson(s.last));
    QJsonObject years;
    for (const auto &[y, n] : s.perYear)
        years.insert(QString::number(y), n);
    o.insert("perYear", years);
    QJsonObject months, weekdays;
    for (int i = 0; i < 12; ++i)
        months.insert(QLatin1String(kMonths[i]), s.perMonth[std::size_t(i)]);
    for (int i = 0; i < 7; ++i)
        weekdays.insert(QLatin1String(kWeekdays[i]), s.perWeekday[std::size_t(i)]);
    o.insert("perMonth", months);
    o.insert("perWeekday", weekdays);
    o.insert("bestDay", QJsonObject{{"date", dayText(s.bestDay)}, {"finds", s.bestDayFinds}});
    o.insert("longestStreak",
             QJsonObject{{"days", s.longestStreak}, {"from", dayText(s.streakStart)}, {"to", dayText(s.streakEnd)}});
    o.insert("longestGap", QJsonObject{{"days", s.longestGap}, {"from", dayText(s.gapStart)}, {"to", dayText(s.gapEnd)}});
    QJsonArray milestones;
    for (const Milestone &m : s.milestones)
        milestones.append(QJsonObject{{"number", m.number}, {"code", m.code}, {"name", m.name}, {"date", dayText(m.date)}});
    o.insert("milestones", milestones);
    QJsonObject dt;
    int dtFilled = 0;
    for (int d = 0; d < 9; ++d) {
        QJsonObject row;
        for (int t = 0; t < 9; ++t) {
            row.insert(ratingText(t), s.dt[std::size_t(d)][std::size_t(t)]);
            dtFilled += s.dt[std::size_t(d)][std::size_t(t)] > 0 ? 1 : 0;
        }
        dt.insert(ratingText(d), row);
    }
    o.insert("difficultyTerrain", dt);
    o.insert("difficultyTerrainFilled", dtFilled);
    QJsonObject calendar;
    int days = 0;
    for (int i = 0; i < 366; ++i) {
        const QDate d = QDate(2000, 1, 1).addDays(i);
        calendar.insert(d.toString(QStringLiteral("MM-dd")), s.calendar[std::size_t(i)]);
        days += s.calendar[std::size_t(i)] > 0 ? 1 : 0;
    }
    o.insert("calendar", calendar);
    o.insert("calendarFilled", days);
    QJsonObject placed;
    int months_ = 0;
    for (const QString &k : s.placedMonthKeys) {
        const auto it = s.placedMonths.find(k);
        const int n = it == s.placedMonths.end() ? 0 : it->second;
        placed.insert(k, n);
        months_ += n > 0 ? 1 : 0;
    }
    o.insert("placedMonths", placed);
    o.insert("placedMonthsFilled", months_);
    o.insert("types", countsOf(s.types));
    o.insert("sizes", countsOf(s.sizes));
    o.insert("countries", countsOf(s.countries));
    o.insert("states", countsOf(s.states));
    o.insert("owners", s.owners);
    o.insert("oldest", placedJson(s.oldest));
    o.insert("furthest", placedJson(s.furthest));
    QJsonObject attributes;
    for (const auto &[id, n] : s.attributes)
        attributes.insert(QString::number(id), n);
    o.insert("attributes", attributes);
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

// ---------------------------------------------------------------- HTML

namespace {

QString esc(const QString &s) { return s.toHtmlEscaped(); }

bool hasDirectionMarks(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c.unicode() >= 0x202A && c.unicode() <= 0x202E) || (c.unicode() >= 0x2066 && c.unicode() <= 0x2069);
    });
}

// A text of the user's (a name, a code, a list's name) that holds direction
// marks of its own, between an isolate of its own (U+2068 ... U+2069), any
// mark that would end that isolate early left out, so that no override
// reaches the text around it; a text without marks as it is.
QString isolated(const QString &text)
{
    if (!hasDirectionMarks(text))
        return text;
    QString inner;
    int open = 0;
    for (const QChar c : text) {
        if (c.unicode() >= 0x2066 && c.unicode() <= 0x2068) {
            ++open;
        } else if (c.unicode() == 0x2069) {
            if (open == 0)
                continue;   // it would end the isolate round the text
            --open;
        }
        inner += c;
    }
    inner += QString(open, QChar(0x2069));   // its own isolates ended before the one round it
    return QChar(0x2068) + inner + QChar(0x2069);
}

// Such a text in the page: one with marks isolated, in a <bdi> element; one without as it is.
QString user(const QString &text)
{
    return hasDirectionMarks(text) ? QStringLiteral("<bdi>") + esc(isolated(text)) + QStringLiteral("</bdi>") : esc(text);
}

// A cell that shows its count; an empty or thin one (fewer than two) links to its gap list when asked.
QString gridCell(int n, const QString &cell, bool links)
{
    const QString cls = n == 0 ? QStringLiteral("e") : n < 2 ? QStringLiteral("t") : QStringLiteral("f");
    QString inner = n == 0 ? QStringLiteral("&#183;") : QString::number(n);
    if (links && n < 2 && !cell.isEmpty())
        inner = QStringLiteral("<a href=\"trovella-gap:") + esc(QString::fromUtf8(QUrl::toPercentEncoding(cell, ":-")))
                + QStringLiteral("\">") + inner + QStringLiteral("</a>");
    return QStringLiteral("<td class=\"") + cls + QStringLiteral("\">") + inner + QStringLiteral("</td>");
}

QString barRows(const std::vector<std::pair<QString, int>> &rows, const QString &cellKind, bool links)
{
    int most = 1;
    for (const auto &r : rows)
        most = std::max(most, r.second);
    QString out = QStringLiteral("<table class=\"bars\">");
    for (const auto &[label, n] : rows) {
        QString name = user(label);
        if (links && !cellKind.isEmpty() && n < 2)
            name = QStringLiteral("<a href=\"trovella-gap:") + esc(QString::fromUtf8(QUrl::toPercentEncoding(cellKind + QLatin1Char(':') + label, ":-")))
                   + QStringLiteral("\">") + name + QStringLiteral("</a>");
        out += QStringLiteral("<tr><th>") + name + QStringLiteral("</th><td class=\"n\">") + QString::number(n)
               + QStringLiteral("</td><td class=\"bar\"><span style=\"width:") + QString::number(n * 100 / most)
               + QStringLiteral("%\"></span></td></tr>");
    }
    return out + QStringLiteral("</table>");
}

std::vector<std::pair<QString, int>> byCount(const std::map<QString, int> &m)
{
    std::vector<std::pair<QString, int>> rows(m.begin(), m.end());
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return rows;
}

// The page's words: English as the program writes files, or the program's
// language (its translation and its numbers) for a page shown in a window.
class Wording {
public:
    explicit Wording(Words words) : m_shown(words == Words::Shown) {}

    QString operator()(const char *text) const
    {
        return m_shown ? QCoreApplication::translate("FindStats", text) : QString::fromUtf8(text);
    }
    QString month(int m) const { return (*this)(kMonths[m - 1]); }
    QString monthShort(int m) const { return (*this)(kMonthsShort[m - 1]); }
    QString weekday(int i) const { return (*this)(kWeekdays[i]); }
    QString number(double v, int decimals) const
    {
        return m_shown ? QLocale().toString(v, 'f', decimals) : QString::number(v, 'f', decimals);
    }
    QString rating(int index) const { return m_shown ? QLocale().toString(1 + index * 0.5) : ratingText(index); }
    // "May 2000 to 2027": the game's days.
    QString gameDays(const Stats &s) const
    {
        return (*this)(QT_TRANSLATE_NOOP("FindStats", "%1 to %2"))
            .arg(month(s.firstDay.month()) + QLatin1Char(' ') + QString::number(s.firstDay.year()))
            .arg(s.lastDay.year());
    }

private:
    bool m_shown;
};

// The difficulty and terrain grid.
QString dtGridHtml(const Stats &s, bool links, const Wording &say)
{
    QString h = QStringLiteral("\n<h2>") + say(QT_TRANSLATE_NOOP("FindStats", "Difficulty and terrain"))
                + QStringLiteral("</h2>\n<table class=\"grid\"><tr><th>") + esc(say(QT_TRANSLATE_NOOP("FindStats", "D \\ T")))
                + QStringLiteral("</th>");
    for (int t = 0; t < 9; ++t)
        h += QStringLiteral("<th>") + say.rating(t) + QStringLiteral("</th>");
    h += QStringLiteral("</tr>\n");
    for (int d = 0; d < 9; ++d) {
        h += QStringLiteral("<tr><th>") + say.rating(d) + QStringLiteral("</th>");
        for (int t = 0; t < 9; ++t)
            h += gridCell(s.dt[std::size_t(d)][std::size_t(t)],
                          QStringLiteral("dt:") + ratingText(d) + QLatin1Char(':') + ratingText(t), links);
        h += QStringLiteral("</tr>\n");
    }
    return h + QStringLiteral("</table>\n");
}

// The grids: difficulty and terrain, the calendar and the months placed.
QString gridsHtml(const Stats &s, bool links, const Wording &say)
{
    QString h = dtGridHtml(s, links, say);
    h += QStringLiteral("<h2>") + say(QT_TRANSLATE_NOOP("FindStats", "Find calendar"))
         + QStringLiteral("</h2>\n<table class=\"grid\"><tr><th></th>");
    for (int day = 1; day <= 31; ++day)
        h += QStringLiteral("<th>") + QString::number(day) + QStringLiteral("</th>");
    h += QStringLiteral("</tr>\n");
    for (int m = 1; m <= 12; ++m) {
        h += QStringLiteral("<tr><th>") + say.monthShort(m) + QStringLiteral("</th>");
        const int daysIn = QDate(2000, m, 1).daysInMonth();
        for (int day = 1; day <= 31; ++day)
            h += day <= daysIn ? gridCell(s.calendar[std::size_t(calendarIndex(QDate(2000, m, day)))], QString(), false)
                               : QStringLiteral("<td></td>");
        h += QStringLiteral("</tr>\n");
    }
    h += QStringLiteral("</table>\n<h2>") + say(QT_TRANSLATE_NOOP("FindStats", "Months placed"))
         + QStringLiteral("</h2>\n<table class=\"grid\"><tr><th></th>");
    for (int m = 1; m <= 12; ++m)
        h += QStringLiteral("<th>") + say.monthShort(m) + QStringLiteral("</th>");
    h += QStringLiteral("</tr>\n");
    const int firstYear = 2000;
    const int lastYear = s.placedMonthKeys.isEmpty() ? firstYear : s.placedMonthKeys.last().left(4).toInt();
    for (int y = firstYear; y <= lastYear; ++y) {
        h += QStringLiteral("<tr><th>") + QString::number(y) + QStringLiteral("</th>");
        for (int m = 1; m <= 12; ++m) {
            const QString key = QStringLiteral("%1-%2").arg(y).arg(m, 2, 10, QLatin1Char('0'));
            if (!s.placedMonthKeys.contains(key)) {
                h += QStringLiteral("<td></td>");
                continue;
            }
            const auto it = s.placedMonths.find(key);
            h += gridCell(it == s.placedMonths.end() ? 0 : it->second, QStringLiteral("placed:") + key, links);
        }
        h += QStringLiteral("</tr>\n");
    }
    h += QStringLiteral("</table>\n");
    if (s.placedOutOfRange > 0)
        h += QStringLiteral("<p>")
             + esc(say(QT_TRANSLATE_NOOP("FindStats", "Caches found that were placed outside %1 (not in the grid): %2"))
                       .arg(say.gameDays(s))
                       .arg(s.placedOutOfRange))
             + QStringLiteral("</p>\n");
    return h;
}

const char *const kPageStyle = "body{font-family:sans-serif;margin:1em 2em;color:#222}h2{margin-top:1.5em}\n"
                               "table{border-collapse:collapse}td,th{padding:2px 5px;text-align:right;font-size:90%}\n"
                               ".grid td{border:1px solid #ccc;min-width:1.6em;text-align:center}\n"
                               "td.e{background:#f6e3e3}td.t{background:#fbf3d5}td.f{background:#d9efd9}\n"
                               ".bars th{text-align:left;font-weight:normal}.bar{width:20em;text-align:left}\n"
                               ".bar span{display:inline-block;height:.8em;background:#4a7fb5}\n";

// The totals at the top of the page.
QString totalsHtml(const Stats &s, const Wording &say)
{
    QString h = QStringLiteral("<table class=\"totals\">\n");
    const auto line = [&](const QString &label, const QString &value) {
        h += QStringLiteral("<tr><th>") + esc(label) + QStringLiteral("</th><td>") + value + QStringLiteral("</td></tr>\n");
    };
    const auto findText = [](const std::optional<Find> &f) {
        return f ? esc(dayText(f->date)) + QLatin1Char(' ') + user(f->code) + QLatin1Char(' ') + user(f->name) : QString();
    };
    const auto span = [&](int days, const QDate &from, const QDate &to) {
        return esc(say(QT_TRANSLATE_NOOP("FindStats", "%1 days %2 to %3")).arg(days).arg(dayText(from), dayText(to)));
    };
    line(say(QT_TRANSLATE_NOOP("FindStats", "Finds")), QString::number(s.finds));
    if (s.undated > 0)
        line(say(QT_TRANSLATE_NOOP("FindStats", "Finds without a readable date (not counted)")), QString::number(s.undated));
    if (s.findsOutOfRange > 0)
        line(say(QT_TRANSLATE_NOOP("FindStats", "Finds dated outside %1 (not in the figures over time)")).arg(say.gameDays(s)),
             QString::number(s.findsOutOfRange));
    line(say(QT_TRANSLATE_NOOP("FindStats", "Caches found")), QString::number(s.caches));
    line(say(QT_TRANSLATE_NOOP("FindStats", "Didn't find it")), QString::number(s.dnfs));
    line(say(QT_TRANSLATE_NOOP("FindStats", "Days with a find")), QString::number(s.findDays));
    line(say(QT_TRANSLATE_NOOP("FindStats", "First find")), findText(s.first));
    line(say(QT_TRANSLATE_NOOP("FindStats", "Last find")), findText(s.last));
    line(say(QT_TRANSLATE_NOOP("FindStats", "Best day")),
         esc(dayText(s.bestDay)) + QStringLiteral(" (") + QString::number(s.bestDayFinds) + QStringLiteral(")"));
    line(say(QT_TRANSLATE_NOOP("FindStats", "Longest streak")), span(s.longestStreak, s.streakStart, s.streakEnd));
    line(say(QT_TRANSLATE_NOOP("FindStats", "Longest gap")), span(s.longestGap, s.gapStart, s.gapEnd));
    line(say(QT_TRANSLATE_NOOP("FindStats", "Distinct owners")), QString::number(s.owners));
    return h + QStringLiteral("</table>\n");
}

// The finds over time: the milestones and the finds per year, month and weekday.
QString overTimeHtml(const Stats &s, const Wording &say)
{
    QString h = QStringLiteral("<h2>") + say(QT_TRANSLATE_NOOP("FindStats", "Milestones"))
                + QStringLiteral("</h2>\n<table class=\"bars\">");
    for (const Milestone &m : s.milestones)
        h += QStringLiteral("<tr><th>#") + QString::number(m.number) + QStringLiteral("</th><td>") + esc(dayText(m.date))
             + QStringLiteral("</td><td>") + user(m.code) + QLatin1Char(' ') + user(m.name) + QStringLiteral("</td></tr>");
    h += QStringLiteral("</table>\n<h2>") + say(QT_TRANSLATE_NOOP("FindStats", "Finds per year")) + QStringLiteral("</h2>\n");
    std::vector<std::pair<QString, int>> rows;
    for (const auto &[y, n] : s.perYear)
        rows.emplace_back(QString::number(y), n);
    h += barRows(rows, QString(), false);
    rows.clear();
    for (int i = 0; i < 12; ++i)
        rows.emplace_back(say.month(i + 1), s.perMonth[std::size_t(i)]);
    h += QStringLiteral("\n<h2>") + say(QT_TRANSLATE_NOOP("FindStats", "Finds per month")) + QStringLiteral("</h2>\n")
         + barRows(rows, QString(), false);
    rows.clear();
    for (int i = 0; i < 7; ++i)
        rows.emplace_back(say.weekday(i), s.perWeekday[std::size_t(i)]);
    h += QStringLiteral("\n<h2>") + say(QT_TRANSLATE_NOOP("FindStats", "Finds per weekday")) + QStringLiteral("</h2>\n")
         + barRows(rows, QString(), false);
    return h;
}

// The caches found by what they are: types, sizes, places, the oldest and furthest, attributes.
QString cachesHtml(const Stats &s, bool links, const Wording &say)
{
    QString h;
    const std::pair<const char *, const std::map<QString, int> *> tables[] = {
        {QT_TRANSLATE_NOOP("FindStats", "Types"), &s.types},
        {QT_TRANSLATE_NOOP("FindStats", "Sizes"), &s.sizes},
        {QT_TRANSLATE_NOOP("FindStats", "Countries"), &s.countries},
        {QT_TRANSLATE_NOOP("FindStats", "States"), &s.states}};
    const char *const kinds[] = {"type", "size", "country", "state"};
    for (int i = 0; i < 4; ++i)
        h += QStringLiteral("<h2>") + say(tables[i].first) + QStringLiteral("</h2>\n")
             + barRows(byCount(*tables[i].second), QLatin1String(kinds[i]), links) + QLatin1Char('\n');
    const auto cacheRows = [&](const QString &heading, const std::vector<PlacedCache> &caches, bool km) {
        h += QStringLiteral("<h2>") + heading + QStringLiteral("</h2>\n<table class=\"bars\">");
        for (const PlacedCache &p : caches)
            h += QStringLiteral("<tr><th>") + user(p.code) + QLatin1Char(' ') + user(p.name) + QStringLiteral("</th><td>")
                 + (km ? say.number(p.km, 1) + QStringLiteral(" km") : esc(dayText(p.placed))) + QStringLiteral("</td></tr>");
        h += QStringLiteral("</table>\n");
    };
    cacheRows(say(QT_TRANSLATE_NOOP("FindStats", "Oldest caches found")), s.oldest, false);
    cacheRows(say(QT_TRANSLATE_NOOP("FindStats", "Furthest from home")), s.furthest, true);
    std::vector<std::pair<QString, int>> rows;
    for (const auto &[id, n] : s.attributes)
        rows.emplace_back(Attributes::known(id) ? Attributes::name(id)
                                               : say(QT_TRANSLATE_NOOP("FindStats", "Attribute %1")).arg(id),
                          n);
    h += QStringLiteral("<h2>") + say(QT_TRANSLATE_NOOP("FindStats", "Attributes of the caches found"))
         + QStringLiteral("</h2>\n") + barRows(rows, QString(), false);
    return h;
}

} // namespace

QByteArray html(const Stats &s, const QString &title, bool links, Words words)
{
    const Wording say(words);
    QString h = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") + esc(isolated(title))
                + QStringLiteral("</title>\n<style>\n") + QLatin1String(kPageStyle) + QStringLiteral("</style></head><body>\n<h1>")
                + user(title) + QStringLiteral("</h1>\n");
    h += totalsHtml(s, say);
    h += overTimeHtml(s, say);
    h += gridsHtml(s, links, say);
    h += cachesHtml(s, links, say);
    h += QStringLiteral("\n</body></html>\n");
    return h.toUtf8();
}

// ---------------------------------------------------------------- gaps

std::optional<Cell> gapCell(const QString &text)
{
    const int colon = int(text.indexOf(QLatin1Char(':')));
    if (colon < 0)
        return std::nullopt;
    const QString kind = text.left(colon);
    const QString rest = text.mid(colon + 1);
    Cell c;
    if (kind == QLatin1String("dt")) {
        const QStringList parts = rest.split(QLatin1Char(':'));
        bool okD = false, okT = false;
        c.kind = Cell::DT;
        c.difficulty = parts.value(0).toDouble(&okD);
        c.terrain = parts.value(1).toDouble(&okT);
        if (parts.size() != 2 || !okD || !okT || ratingIndex(c.difficulty) < 0 || ratingIndex(c.terrain) < 0)
            return std::nullopt;
        return c;
    }
    c.text = rest;
    if (rest.isEmpty())
        return std::nullopt;
    if (kind == QLatin1String("placed")) {
        c.kind = Cell::Placed;
        if (!QDate::fromString(rest + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd")).isValid())
            return std::nullopt;
    } else if (kind == QLatin1String("type")) {
        c.kind = Cell::Type;
    } else if (kind == QLatin1String("size")) {
        c.kind = Cell::Size;
    } else if (kind == QLatin1String("country")) {
        c.kind = Cell::Country;
    } else if (kind == QLatin1String("state")) {
        c.kind = Cell::State;
    } else {
        return std::nullopt;
    }
    return c;
}

QString cellText(const Cell &c)
{
    switch (c.kind) {
    case Cell::DT: return QStringLiteral("dt:") + QString::number(c.difficulty) + QLatin1Char(':') + QString::number(c.terrain);
    case Cell::Placed: return QStringLiteral("placed:") + c.text;
    case Cell::Type: return QStringLiteral("type:") + c.text;
    case Cell::Size: return QStringLiteral("size:") + c.text;
    case Cell::Country: return QStringLiteral("country:") + c.text;
    case Cell::State: return QStringLiteral("state:") + c.text;
    }
    return QString();
}

std::optional<std::vector<GapCache>> gapList(Library &library, const Cell &cell, const std::optional<GeoShapes::Point> &home)
{
    QString condition;
    switch (cell.kind) {
    case Cell::DT: condition = QStringLiteral("difficulty=?1 and terrain=?2"); break;
    case Cell::Placed: condition = QStringLiteral("substr(date,1,7)=?1"); break;
    case Cell::Type: condition = QStringLiteral("trim(type)=?1 collate nocase"); break;
    case Cell::Size: condition = QStringLiteral("trim(size)=?1 collate nocase"); break;
    case Cell::Country: condition = QStringLiteral("trim(country)=?1 collate nocase"); break;
    case Cell::State: condition = QStringLiteral("trim(state)=?1 collate nocase"); break;
    }
    // Not found: no find of the user's (an import dates those), not marked found, not the user's own.
    const QString sql = QStringLiteral("select gcid,name,latitude,longitude from waypoints where ") + condition
                        + QStringLiteral(" and ifnull(lastfound,'')='' and ifnull(foundstatus,'') not in ('Found','Owner')");
    std::unique_ptr<SqlStatement> q = prepared(library, sql);
    if (!q)
        return std::nullopt;
    if (cell.kind == Cell::DT) {
        q->bind(1, cell.difficulty);
        q->bind(2, cell.terrain);
    } else {
        q->bindText(1, cell.text);
    }
    std::vector<GapCache> out;
    while (q->next()) {
        GapCache g{q->text(0), q->text(1), -1};
        if (home && !q->isNull(2) && !q->isNull(3))
            g.km = GPSConvert::DistanceBetween(home->lat, home->lon, q->real(2), q->real(3)) * kKmPerMile;
        out.push_back(std::move(g));
    }
    if (library.connection().error()) {
        tellFailure(library, sql);
        return std::nullopt;
    }
    std::sort(out.begin(), out.end(), [](const GapCache &a, const GapCache &b) {
        if (a.km != b.km)
            return a.km >= 0 && (b.km < 0 || a.km < b.km);
        return a.code < b.code;
    });
    return out;
}

} // namespace FindStats

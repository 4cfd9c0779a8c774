#include "core/challenges/Challenges.h"
#include <QCoreApplication>

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>

#include "core/Library.h"
#include "core/platform/Notice.h"
#include "core/platform/SqlDatabase.h"
#include "core/tools/GPSConvert.h"

namespace Challenges {

namespace {

const double kKmPerMile = 1.609344;
const QDate kFirstPlaced(2000, 5, 1);

const struct {
    Family family;
    const char *key, *name;
} kFamilies[FamilyCount] = {
    {Family::DTGrid, "dt", "D/T grid"},
    {Family::Calendar, "calendar", "Calendar"},
    {Family::PlacedMonths, "placed", "Months placed"},
    {Family::Type, "type", "Finds of a type"},
    {Family::Regions, "regions", "Countries or states"},
    {Family::Streak, "streak", "Streak"},
    {Family::OneDay, "oneday", "Finds in one day"},
    {Family::Owners, "owners", "Distinct owners"},
    {Family::OlderThan, "older", "Caches placed before a day"},
    {Family::Attributes, "attributes", "Attributes"},
    {Family::Alphabet, "alphabet", "Alphabet"},
    {Family::Distance, "distance", "Distance from home"},
};

bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

void tellFailure(Library &library, const QString &sql)
{
    Notice::tell(QCoreApplication::translate("ChallengeStore", "The challenges could not be read.") + QLatin1Char('\n') + sql + QLatin1Char('\n')
                 + library.connection().errorMessage());
}

QString ratingText(double r) { return QString::number(r); }

// The first letter of a name, A to Z (accents left off); nothing for a name
// that begins with none.
QChar firstLetter(const QString &name)
{
    for (const QChar c : name) {
        if (c.unicode() < 128) {
            if (!c.isLetter())
                continue;
            return c.toUpper();
        }
        if (!c.isLetter())
            continue;
        const QString base = QString(c).normalized(QString::NormalizationForm_D);
        const QChar l = base.isEmpty() ? c : base.at(0).toUpper();
        return l >= QLatin1Char('A') && l <= QLatin1Char('Z') ? l : QChar();
    }
    return QChar();
}

// How a family counts: distinct keys (cells, days, months, names, owners,
// attributes, letters), caches that match, or days of finds.
enum class Counting { Distinct, Matching, Streak, OneDay };

Counting countingOf(Family f)
{
    switch (f) {
    case Family::Type:
    case Family::OlderThan:
    case Family::Distance: return Counting::Matching;
    case Family::Attributes: return Counting::Distinct;   // one attribute matches: see check()
    case Family::Streak: return Counting::Streak;
    case Family::OneDay: return Counting::OneDay;
    default: return Counting::Distinct;
    }
}

// Whether the rule counts keys of the finds' days rather than of the caches.
bool aboutDays(const Rule &r)
{
    return r.family == Family::Calendar || r.family == Family::Streak || r.family == Family::OneDay;
}

// The placed months of a year range, up to today's.
QStringList rangeMonths(const Rule &r, const QDate &today)
{
    QStringList out;
    QDate m(std::max(r.fromYear, 2000), 1, 1);
    if (m < kFirstPlaced)
        m = kFirstPlaced;
    const QDate last = std::min(QDate(r.toYear, 12, 1), today.isValid() ? QDate(today.year(), today.month(), 1) : QDate(r.toYear, 12, 1));
    for (; m <= last; m = m.addMonths(1))
        out << m.toString(QStringLiteral("yyyy-MM"));
    return out;
}

// The keys the rule needs every one of, in order (its display names); empty
// when any N distinct keys do.
QStringList wantedKeys(const Rule &r, const QDate &today)
{
    QStringList out;
    switch (r.family) {
    case Family::DTGrid:
        if (r.count >= 81)
            for (int d = 0; d < 9; ++d)
                for (int t = 0; t < 9; ++t)
                    out << QStringLiteral("D%1/T%2").arg(ratingText(1 + d * 0.5), ratingText(1 + t * 0.5));
        break;
    case Family::Calendar:
        if (r.count >= 366)
            for (int i = 0; i < 366; ++i)
                out << QDate(2000, 1, 1).addDays(i).toString(QStringLiteral("MM-dd"));
        break;
    case Family::PlacedMonths:
        if (r.fromYear > 0)
            out = rangeMonths(r, today);
        break;
    case Family::Regions: out = r.names; break;
    case Family::Alphabet:
        if (r.count >= 26)
            for (char c = 'A'; c <= 'Z'; ++c)
                out << QString(QLatin1Char(c));
        break;
    default: break;
    }
    return out;
}

// The keys a cache (found on `day`, when found) gives the rule, as shown; a
// matching rule gives the cache's code when it matches.
QStringList keysOf(const Rule &r, const FindStats::FoundCache &c, const QDate &day)
{
    switch (r.family) {
    case Family::DTGrid:
        if (FindStats::ratingIndex(c.difficulty) < 0 || FindStats::ratingIndex(c.terrain) < 0)
            return {};
        return {QStringLiteral("D%1/T%2").arg(ratingText(c.difficulty), ratingText(c.terrain))};
    case Family::Calendar:
        return day.isValid() ? QStringList{QStringLiteral("%1-%2").arg(day.month(), 2, 10, QLatin1Char('0')).arg(day.day(), 2, 10, QLatin1Char('0'))}
                             : QStringList();
    case Family::PlacedMonths:
        return c.placed.isValid() && c.placed >= kFirstPlaced ? QStringList{c.placed.toString(QStringLiteral("yyyy-MM"))}
                                                              : QStringList();
    case Family::Type: return same(c.type, r.text.trimmed()) ? QStringList{c.find.code} : QStringList();
    case Family::Regions: {
        const QString region = r.text == QLatin1String("states") ? c.state : c.country;
        return region.isEmpty() ? QStringList() : QStringList{region};
    }
    case Family::Owners: return c.owner.isEmpty() ? QStringList() : QStringList{c.owner};
    case Family::OlderThan:
        return c.placed.isValid() && c.placed < r.before ? QStringList{c.find.code} : QStringList();
    case Family::Attributes:
        if (r.attribute > 0)
            return std::binary_search(c.attributes.begin(), c.attributes.end(), r.attribute) ? QStringList{c.find.code}
                                                                                              : QStringList();
        {
            QStringList out;
            for (int a : c.attributes)
                out << QString::number(a);
            return out;
        }
    case Family::Alphabet: {
        const QChar l = firstLetter(c.find.name);
        return l.isNull() ? QStringList() : QStringList{QString(l)};
    }
    case Family::Distance: return c.km >= 0 && c.km >= r.km ? QStringList{c.find.code} : QStringList();
    case Family::Streak:
    case Family::OneDay: return {};
    }
    return {};
}

int needOf(const Rule &r, const QStringList &wanted)
{
    if (!wanted.isEmpty())
        return int(wanted.size());
    return std::max(1, r.count);
}

} // namespace

// ---------------------------------------------------------------- rules

QString familyKey(Family family) { return QLatin1String(kFamilies[int(family)].key); }

std::optional<Family> familyOf(const QString &key)
{
    for (const auto &f : kFamilies)
        if (key == QLatin1String(f.key))
            return f.family;
    return std::nullopt;
}

QString familyName(Family family) { return QLatin1String(kFamilies[int(family)].name); }

bool Rule::operator==(const Rule &o) const { return family == o.family && parametersText(*this) == parametersText(o); }

QString parametersText(const Rule &r)
{
    QJsonObject o;
    switch (r.family) {
    case Family::Type:
        o.insert("type", r.text);
        o.insert("n", r.count);
        break;
    case Family::Regions:
        o.insert("of", r.text == QLatin1String("states") ? QStringLiteral("states") : QStringLiteral("countries"));
        if (!r.names.isEmpty())
            o.insert("names", QJsonArray::fromStringList(r.names));
        else
            o.insert("n", r.count);
        break;
    case Family::PlacedMonths:
        if (r.fromYear > 0) {
            o.insert("from", r.fromYear);
            o.insert("to", r.toYear);
        } else {
            o.insert("n", r.count);
        }
        break;
    case Family::OlderThan:
        o.insert("before", r.before.toString(Qt::ISODate));
        o.insert("n", r.count);
        break;
    case Family::Attributes:
        if (r.attribute > 0)
            o.insert("attribute", r.attribute);
        o.insert("n", r.count);
        break;
    case Family::Distance:
        o.insert("km", r.km);
        o.insert("n", r.count);
        break;
    default: o.insert("n", r.count); break;
    }
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<Rule> readRule(const QString &key, const QString &parameters)
{
    const std::optional<Family> family = familyOf(key);
    if (!family)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(parameters.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    Rule r;
    r.family = *family;
    r.count = o.value("n").toInt(0);
    const auto countIn = [&](int most) { return r.count >= 1 && r.count <= most; };
    switch (r.family) {
    case Family::DTGrid: return countIn(81) ? std::optional<Rule>(r) : std::nullopt;
    case Family::Calendar: return countIn(366) ? std::optional<Rule>(r) : std::nullopt;
    case Family::Alphabet: return countIn(26) ? std::optional<Rule>(r) : std::nullopt;
    case Family::PlacedMonths:
        r.fromYear = o.value("from").toInt(0);
        r.toYear = o.value("to").toInt(0);
        if (r.fromYear > 0)
            return r.fromYear >= 2000 && r.toYear >= r.fromYear && r.toYear <= 9999 ? std::optional<Rule>(r) : std::nullopt;
        return countIn(10000) ? std::optional<Rule>(r) : std::nullopt;
    case Family::Type:
        r.text = o.value("type").toString().trimmed();
        return countIn(1000000) && !r.text.isEmpty() ? std::optional<Rule>(r) : std::nullopt;
    case Family::Regions:
        r.text = o.value("of").toString();
        if (r.text != QLatin1String("countries") && r.text != QLatin1String("states"))
            return std::nullopt;
        for (const QJsonValue &v : o.value("names").toArray())
            if (!v.toString().trimmed().isEmpty())
                r.names << v.toString().trimmed();
        if (!r.names.isEmpty())
            r.count = int(r.names.size());
        return countIn(100000) ? std::optional<Rule>(r) : std::nullopt;
    case Family::OlderThan:
        r.before = QDate::fromString(o.value("before").toString(), Qt::ISODate);
        return countIn(1000000) && r.before.isValid() ? std::optional<Rule>(r) : std::nullopt;
    case Family::Attributes:
        r.attribute = o.value("attribute").toInt(0);
        return countIn(1000000) && r.attribute >= 0 ? std::optional<Rule>(r) : std::nullopt;
    case Family::Distance:
        r.km = o.value("km").toDouble(-1);
        return countIn(1000000) && r.km >= 0 ? std::optional<Rule>(r) : std::nullopt;
    case Family::Streak:
    case Family::OneDay:
    case Family::Owners: return countIn(1000000) ? std::optional<Rule>(r) : std::nullopt;
    }
    return std::nullopt;
}

QString describe(const Rule &r)
{
    const QString n = QString::number(r.count);
    const QString head = familyName(r.family) + QStringLiteral(": ");
    switch (r.family) {
    case Family::DTGrid: return head + (r.count >= 81 ? QStringLiteral("all 81 cells") : n + QStringLiteral(" of 81 cells"));
    case Family::Calendar: return head + (r.count >= 366 ? QStringLiteral("all 366 days") : n + QStringLiteral(" of 366 days"));
    case Family::PlacedMonths:
        return head + (r.fromYear > 0 ? QStringLiteral("every month placed %1 to %2").arg(r.fromYear).arg(r.toYear)
                                      : n + QStringLiteral(" months"));
    case Family::Type: return head + n + QStringLiteral(" of ") + r.text;
    case Family::Regions:
        return head + (r.names.isEmpty() ? n + QLatin1Char(' ') + r.text : r.names.join(QStringLiteral(", ")));
    case Family::Streak: return head + n + QStringLiteral(" consecutive days");
    case Family::OneDay: return head + n + QStringLiteral(" finds");
    case Family::Owners: return head + n;
    case Family::OlderThan: return head + n + QStringLiteral(" placed before ") + r.before.toString(Qt::ISODate);
    case Family::Attributes:
        return head + (r.attribute > 0 ? n + QStringLiteral(" with attribute ") + QString::number(r.attribute)
                                       : n + QStringLiteral(" distinct"));
    case Family::Alphabet: return head + (r.count >= 26 ? QStringLiteral("A to Z") : n + QStringLiteral(" of 26 letters"));
    case Family::Distance: return head + n + QStringLiteral(" at least ") + QString::number(r.km) + QStringLiteral(" km away");
    }
    return head;
}

Rule defaultRule(Family family)
{
    Rule r;
    r.family = family;
    switch (family) {
    case Family::DTGrid: r.count = 81; break;
    case Family::Calendar: r.count = 366; break;
    case Family::PlacedMonths: r.count = 12; break;
    case Family::Type: r.count = 10; r.text = QStringLiteral("Traditional Cache"); break;
    case Family::Regions: r.count = 5; r.text = QStringLiteral("countries"); break;
    case Family::Streak: r.count = 30; break;
    case Family::OneDay: r.count = 20; break;
    case Family::Owners: r.count = 100; break;
    case Family::OlderThan: r.count = 10; r.before = QDate(2003, 1, 1); break;
    case Family::Attributes: r.count = 20; break;
    case Family::Alphabet: r.count = 26; break;
    case Family::Distance: r.count = 1; r.km = 1000; break;
    }
    return r;
}

QString verdictKey(Verdict v)
{
    switch (v) {
    case Verdict::Qualifies: return QStringLiteral("qualifies");
    case Verdict::Close: return QStringLiteral("close");
    case Verdict::Not: return QStringLiteral("not");
    case Verdict::Unchecked: break;
    }
    return QStringLiteral("unchecked");
}

std::optional<Verdict> verdictOf(const QString &key)
{
    for (Verdict v : {Verdict::Qualifies, Verdict::Close, Verdict::Not, Verdict::Unchecked})
        if (same(key.trimmed(), verdictKey(v)))
            return v;
    return std::nullopt;
}

// ---------------------------------------------------------------- the check

namespace {
std::shared_ptr<const Derived> derive(const Finds &finds);
} // namespace

std::optional<Finds> readFinds(Library &library, const QDate &today)
{
    const std::optional<GeoShapes::Point> home = library.settings().home;
    auto found = FindStats::foundCaches(library, QString(), home);
    if (!found)
        return std::nullopt;
    Finds f;
    f.found = std::move(*found);
    f.today = today;
    f.home = home.has_value();
    f.derived = derive(f);
    return f;
}

// What the checks of a batch read of each find, as numbers.
struct Derived {
    std::size_t finds = 0;
    // Each find's: D/T cell (0-80), calendar day (0-365), month placed (from
    // May 2000), first letter (0-25), owner, country, state, type (numbers
    // of their names, ignoring case), cache (the same number for a cache
    // found twice); -1 for none.
    std::vector<int> dt, calendar, month, letter, owner, country, state, type, cache;
    // Names by their folded spelling.
    QHash<QString, int> owners, countries, states, types;
    // The days with finds in order, each with its finds and how many caches.
    struct Day {
        qint64 julian = 0;
        std::vector<int> finds;
        int caches = 0;
    };
    std::vector<Day> days;
};

namespace {

int monthIndex(const QDate &d) { return d.isValid() && d >= kFirstPlaced ? (d.year() - 2000) * 12 + d.month() - 5 : -1; }

// The number of a name: the one it has, else the next one.
int numberOf(QHash<QString, int> &names, const QString &key)
{
    const auto it = names.constFind(key);
    if (it != names.constEnd())
        return *it;
    const int id = int(names.size());
    names.insert(key, id);
    return id;
}

int intern(QHash<QString, int> &names, const QString &name)
{
    return name.isEmpty() ? -1 : numberOf(names, name.toLower());
}

// The same for names that thousands of finds share (countries, states, types):
// each spelling is folded once.
class Numbering {
public:
    explicit Numbering(QHash<QString, int> &names) : m_names(names) {}
    int operator()(const QString &name)
    {
        const auto it = m_written.constFind(name);
        if (it != m_written.cend())
            return *it;
        const int id = intern(m_names, name);
        m_written.insert(name, id);
        return id;
    }

private:
    QHash<QString, int> &m_names;
    QHash<QString, int> m_written;
};

std::shared_ptr<const Derived> derive(const Finds &finds)
{
    auto d = std::make_shared<Derived>();
    const std::size_t n = finds.found.size();
    d->finds = n;
    for (std::vector<int> *v : {&d->dt, &d->calendar, &d->month, &d->letter, &d->owner, &d->country, &d->state, &d->type,
                                &d->cache})
        v->reserve(n);
    QHash<QString, int> codes;
    std::map<qint64, std::vector<int>> days;
    Numbering country(d->countries), state(d->states), type(d->types);
    for (std::size_t i = 0; i < n; ++i) {
        const FindStats::FoundCache &c = finds.found[i];
        const int di = FindStats::ratingIndex(c.difficulty), ti = FindStats::ratingIndex(c.terrain);
        d->dt.push_back(di >= 0 && ti >= 0 ? di * 9 + ti : -1);
        d->calendar.push_back(c.find.date.isValid() ? FindStats::calendarIndex(c.find.date) : -1);
        d->month.push_back(monthIndex(c.placed));
        const QChar l = firstLetter(c.find.name);
        d->letter.push_back(l.isNull() ? -1 : l.unicode() - 'A');
        d->owner.push_back(intern(d->owners, c.owner));
        d->country.push_back(country(c.country));
        d->state.push_back(state(c.state));
        d->type.push_back(type(c.type));
        // Cache numbers are told apart by their codes as written.
        d->cache.push_back(numberOf(codes, c.find.code));
        if (c.find.date.isValid())
            days[c.find.date.toJulianDay()].push_back(int(i));
    }
    for (auto &[julian, list] : days) {
        QSet<int> caches;
        for (int i : list)
            caches.insert(d->cache[std::size_t(i)]);
        d->days.push_back({julian, std::move(list), int(caches.size())});
    }
    return d;
}

// The numbers of the keys a rule needs every one of, beside their names
// (-1 for a listed name no find has).
std::vector<int> wantedIds(const Rule &r, const QStringList &wanted, const Derived &d)
{
    std::vector<int> out;
    for (int i = 0; i < wanted.size(); ++i) {
        switch (r.family) {
        case Family::DTGrid:
        case Family::Calendar:
        case Family::Alphabet: out.push_back(i); break;   // every cell, day or letter in order
        case Family::PlacedMonths:
            out.push_back(monthIndex(QDate::fromString(wanted[i] + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"))));
            break;
        case Family::Regions:
            out.push_back((r.text == QLatin1String("states") ? d.states : d.countries).value(wanted[i].toLower(), -1));
            break;
        default: out.push_back(-1); break;
        }
    }
    return out;
}

} // namespace

Result check(const Rule &rule, const Finds &finds)
{
    Result res;
    const std::shared_ptr<const Derived> own =
        finds.derived && finds.derived->finds == finds.found.size() ? finds.derived : derive(finds);
    const Derived &d = *own;
    const QStringList wanted = wantedKeys(rule, finds.today);
    res.need = needOf(rule, wanted);
    const Counting counting = rule.family == Family::Attributes && rule.attribute > 0 ? Counting::Matching : countingOf(rule.family);

    if (counting == Counting::OneDay) {
        // The first day with enough caches, else the best day.
        const Derived::Day *best = nullptr;
        for (const Derived::Day &day : d.days) {
            if (day.caches > res.have) {
                res.have = day.caches;
                best = &day;
                if (res.have >= res.need)
                    break;
            }
        }
        if (best) {
            std::vector<char> seen;
            for (int i : best->finds) {
                const int cache = d.cache[std::size_t(i)];
                if (std::size_t(cache) >= seen.size())
                    seen.resize(std::size_t(cache) + 1, 0);
                if (seen[std::size_t(cache)] || int(res.evidence.size()) >= res.need)
                    continue;
                seen[std::size_t(cache)] = 1;
                res.evidence.push_back(finds.found[std::size_t(i)].find);
            }
        }
    } else if (counting == Counting::Streak) {
        // The first run of consecutive days long enough, else the longest.
        std::size_t runStart = 0, bestStart = 0;
        int run = 0;
        for (std::size_t k = 0; k < d.days.size(); ++k) {
            run = k > 0 && d.days[k].julian - d.days[k - 1].julian == 1 ? run + 1 : 1;
            if (run == 1)
                runStart = k;
            if (run > res.have) {
                res.have = run;
                bestStart = runStart;
                if (run >= res.need)
                    break;
            }
        }
        for (int k = 0; k < res.have; ++k)
            res.evidence.push_back(finds.found[std::size_t(d.days[bestStart + std::size_t(k)].finds.front())].find);
    } else {
        // Distinct keys (or matching caches), each counted at the first find that gives it.
        const std::vector<int> wantedId = wantedIds(rule, wanted, d);
        std::vector<char> isWanted, seen;
        const auto mark = [](std::vector<char> &v, int k) {
            if (std::size_t(k) >= v.size())
                v.resize(std::size_t(k) + 1, 0);
            v[std::size_t(k)] = 1;
        };
        const auto in = [](const std::vector<char> &v, int k) { return k >= 0 && std::size_t(k) < v.size() && v[std::size_t(k)]; };
        for (int k : wantedId)
            if (k >= 0)
                mark(isWanted, k);
        const int wantedType = rule.family == Family::Type ? d.types.value(rule.text.trimmed().toLower(), -2) : -2;
        const bool states = rule.text == QLatin1String("states");
        int keys[64];
        for (std::size_t i = 0; i < finds.found.size() && res.have < res.need; ++i) {
            const FindStats::FoundCache &c = finds.found[i];
            int count = 0;
            switch (rule.family) {
            case Family::DTGrid: keys[count++] = d.dt[i]; break;
            case Family::Calendar: keys[count++] = d.calendar[i]; break;
            case Family::PlacedMonths: keys[count++] = d.month[i]; break;
            case Family::Regions: keys[count++] = states ? d.state[i] : d.country[i]; break;
            case Family::Owners: keys[count++] = d.owner[i]; break;
            case Family::Alphabet: keys[count++] = d.letter[i]; break;
            case Family::Type: keys[count++] = d.type[i] == wantedType ? d.cache[i] : -1; break;
            case Family::OlderThan: keys[count++] = c.placed.isValid() && c.placed < rule.before ? d.cache[i] : -1; break;
            case Family::Distance: keys[count++] = c.km >= 0 && c.km >= rule.km ? d.cache[i] : -1; break;
            case Family::Attributes:
                if (rule.attribute > 0)
                    keys[count++] = std::binary_search(c.attributes.begin(), c.attributes.end(), rule.attribute) ? d.cache[i] : -1;
                else
                    for (int a : c.attributes)
                        if (count < 64)
                            keys[count++] = a;
                break;
            case Family::Streak:
            case Family::OneDay: break;
            }
            bool counts = false;
            for (int k = 0; k < count && res.have < res.need; ++k) {
                const int key = keys[k];
                if (key < 0 || in(seen, key) || (!wantedId.empty() && !in(isWanted, key)))
                    continue;
                mark(seen, key);
                ++res.have;
                counts = true;
            }
            if (counts)
                res.evidence.push_back(c.find);
        }
        for (int k = 0; k < wanted.size(); ++k)
            if (!in(seen, wantedId[std::size_t(k)]))
                res.missing << wanted[k];
    }
    const int missing = std::max(0, res.need - res.have);
    if (rule.family == Family::Distance && !finds.home) {
        res.verdict = Verdict::Not;
        res.missingText = QStringLiteral("No home is set.");
        return res;
    }
    if (missing == 0) {
        res.verdict = Verdict::Qualifies;
        return res;
    }
    res.verdict = missing <= std::max(1, res.need / 10) ? Verdict::Close : Verdict::Not;
    res.missingText = QString::number(missing) + QStringLiteral(" more");
    if (!res.missing.isEmpty()) {
        QStringList shown = res.missing.mid(0, 20);
        if (res.missing.size() > 20)
            shown << QStringLiteral("...");
        res.missingText += QStringLiteral(": ") + shown.join(QStringLiteral(", "));
    }
    return res;
}

std::optional<std::vector<FindStats::GapCache>> closingCaches(Library &library, const Rule &rule, const Finds &finds,
                                                               const std::optional<GeoShapes::Point> &home)
{
    std::vector<FindStats::GapCache> out;
    const Result now = check(rule, finds);
    if (now.verdict == Verdict::Qualifies || aboutDays(rule))
        return out;
    if (rule.family == Family::Distance && !home)
        return out;
    // What the finds give already, and what is still wanted.
    const QStringList wanted = wantedKeys(rule, finds.today);
    QSet<QString> wantedFolded, have, foundCodes;
    for (const QString &w : wanted)
        wantedFolded.insert(w.toLower());
    for (const FindStats::FoundCache &c : finds.found) {
        foundCodes.insert(c.find.code);
        for (const QString &key : keysOf(rule, c, c.find.date))
            have.insert(key.toLower());
    }
    QHash<QString, std::vector<int>> attributes;
    if (rule.family == Family::Attributes) {
        const QString sql = QStringLiteral("select distinct gcid,attrid from cacheattributes where ifnull(inc,1)<>0 order by gcid,attrid");
        std::unique_ptr<SqlStatement> a = library.connection().prepare(sql);
        if (!a || !a->isValid()) {
            tellFailure(library, sql);
            return std::nullopt;
        }
        while (a->next())
            attributes[a->text(0)].push_back(int(a->integer(1)));
        if (library.connection().error()) {
            tellFailure(library, sql);
            return std::nullopt;
        }
    }
    // Not found: no find of the user's dated, not marked found, not the user's own.
    const QString sql = QStringLiteral(
        "select gcid,name,latitude,longitude,difficulty,terrain,date,type,country,state,"
        "ifnull(nullif(trim(owner),''),placer) from waypoints "
        "where ifnull(lastfound,'')='' and ifnull(foundstatus,'') not in ('Found','Owner')");
    std::unique_ptr<SqlStatement> q = library.connection().prepare(sql);
    if (!q || !q->isValid()) {
        tellFailure(library, sql);
        return std::nullopt;
    }
    QSet<QString> listed;
    const bool placedMatters = rule.family == Family::PlacedMonths || rule.family == Family::OlderThan;
    while (q->next()) {
        FindStats::FoundCache c;
        c.find.code = q->text(0);
        if (foundCodes.contains(c.find.code) || listed.contains(c.find.code))
            continue;
        c.find.name = q->text(1);
        const bool positioned = !q->isNull(2) && !q->isNull(3);
        if (home && positioned)
            c.km = GPSConvert::DistanceBetween(home->lat, home->lon, q->real(2), q->real(3)) * kKmPerMile;
        c.difficulty = q->real(4);
        c.terrain = q->real(5);
        if (placedMatters)
            c.placed = QDate::fromString(q->text(6).left(10), Qt::ISODate);
        c.type = q->text(7).trimmed();
        c.country = q->text(8).trimmed();
        c.state = q->text(9).trimmed();
        c.owner = q->text(10).trimmed();
        if (rule.family == Family::Attributes)
            c.attributes = attributes.value(c.find.code);
        bool closes = false;
        for (const QString &key : keysOf(rule, c, QDate())) {
            const QString folded = key.toLower();
            if (!have.contains(folded) && (wantedFolded.isEmpty() || wantedFolded.contains(folded)))
                closes = true;
        }
        if (!closes)
            continue;
        listed.insert(c.find.code);
        out.push_back({c.find.code, c.find.name, home && positioned ? c.km : -1});
    }
    if (library.connection().error()) {
        tellFailure(library, sql);
        return std::nullopt;
    }
    std::sort(out.begin(), out.end(), [](const FindStats::GapCache &a, const FindStats::GapCache &b) {
        if (a.km != b.km)
            return a.km >= 0 && (b.km < 0 || a.km < b.km);
        return a.code < b.code;
    });
    return out;
}

// ---------------------------------------------------------------- challenge caches

bool isChallenge(const QString &type, const QString &name, bool hasChallengeAttribute)
{
    const bool mystery = type.contains(QLatin1String("Unknown"), Qt::CaseInsensitive)
                         || type.contains(QLatin1String("Mystery"), Qt::CaseInsensitive);
    return mystery && (hasChallengeAttribute || name.contains(QLatin1String("Challenge"), Qt::CaseInsensitive));
}

std::optional<std::vector<ChallengeCache>> challengeCaches(Library &library)
{
    const QString sql = QStringLiteral(
        "select gcid,name,type,substr(shortdesc,1,?2),substr(longdesc,1,?2),exists(select 1 from cacheattributes a where a.gcid=waypoints.gcid "
        "and a.attrid=?1 and ifnull(a.inc,1)<>0),length(shortdesc)>?2 or length(longdesc)>?2 from waypoints where (type like '%Unknown%' or type like '%Mystery%') "
        "order by gcid");
    std::unique_ptr<SqlStatement> q = library.connection().prepare(sql);
    if (!q || !q->isValid()) {
        tellFailure(library, sql);
        return std::nullopt;
    }
    q->bindInt(1, kChallengeAttribute);
    q->bindInt(2, kListingRead);
    std::vector<ChallengeCache> out;
    static const QRegularExpression tags(QStringLiteral("<[^<>]*>"));
    while (q->next()) {
        if (!isChallenge(q->text(2), q->text(1), q->integer(5) != 0))
            continue;
        if (!out.empty() && out.back().code == q->text(0))
            continue;
        QString description = q->text(3) + QLatin1Char('\n') + q->text(4);
        description.replace(tags, QStringLiteral(" "));
        out.push_back({q->text(0), q->text(1), description.simplified(), q->integer(6) != 0});
    }
    if (library.connection().error()) {
        tellFailure(library, sql);
        return std::nullopt;
    }
    return out;
}

// ---------------------------------------------------------------- the proposer

namespace {

const QRegularExpression &numberPattern()
{
    static const QRegularExpression number(QStringLiteral("(\\d[\\d,']*)"));
    return number;
}

int numberValue(QString s)
{
    s.remove(QLatin1Char(',')).remove(QLatin1Char('\''));
    bool ok = false;
    const int n = s.toInt(&ok);
    return ok ? n : 0;
}

// The number written last in the few words before `at`; 0 when none.
int numberBefore(const QString &text, qsizetype at)
{
    const qsizetype from = std::max<qsizetype>(0, at - 40);
    int before = 0;
    for (auto it = numberPattern().globalMatch(text.mid(from, at - from)); it.hasNext();)
        before = numberValue(it.next().captured(1));
    return before;
}

// The number written first in the few words after `at`; 0 when none. Only
// those few words are looked at, so a listing that repeats the words without a
// number costs a glance per word, not a search of the rest of the listing.
int numberAfter(const QString &text, qsizetype at)
{
    const auto digit = [&](qsizetype i) { return text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); };
    const qsizetype window = std::min<qsizetype>(31, text.size() - at);
    for (qsizetype i = at; i < at + window; ++i) {
        if (!digit(i))
            continue;
        // As numberPattern reads it: a digit, then digits and separators.
        qsizetype end = i + 1;
        while (end < text.size() && (digit(end) || text.at(end) == QLatin1Char(',') || text.at(end) == QLatin1Char('\'')))
            ++end;
        return numberValue(text.mid(i, end - i));
    }
    return 0;
}

// The number beside the words a pattern matches: before one of them, else after one.
int numberNear(const QString &text, const QRegularExpression &words)
{
    std::vector<std::pair<qsizetype, qsizetype>> at;
    for (auto it = words.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        at.emplace_back(m.capturedStart(), m.capturedEnd());
    }
    for (const auto &[start, end] : at)
        if (const int n = numberBefore(text, start))
            return n;
    for (const auto &[start, end] : at)
        if (const int n = numberAfter(text, end))
            return n;
    return 0;
}

} // namespace

std::optional<Rule> propose(const QString &name, const QString &description, const QDate &today)
{
    QString text = name + QStringLiteral(" . ") + description.left(kListingRead);
    static const QRegularExpression tags(QStringLiteral("<[^<>]*>"));
    text.replace(tags, QStringLiteral(" "));
    text = text.simplified();
    QString pattern;
    const auto find = [&](const QString &p) {
        pattern = p;
        return QRegularExpression(p, QRegularExpression::CaseInsensitiveOption).match(text);
    };
    // The number beside the words the last pattern found, else `fallback`.
    const auto numberAt = [&](const QRegularExpressionMatch &, int fallback) {
        const int n = numberNear(text, QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
        return n > 0 ? n : fallback;
    };
    Rule r;
    QRegularExpressionMatch m;
    if ((m = find(QStringLiteral("\\b(alphabet|a\\s*(to|-|–)\\s*z)\\b"))).hasMatch()) {
        r = defaultRule(Family::Alphabet);
        return r;
    }
    if ((m = find(QStringLiteral("\\b(fizzy|d\\s*/\\s*t\\b|dt[- ]grid|difficulty\\s*(/|and)\\s*terrain|terrain\\s*/\\s*difficulty)"))).hasMatch()) {
        r = defaultRule(Family::DTGrid);
        const int n = numberAt(m, 81);
        r.count = n >= 1 && n <= 81 ? n : 81;
        return r;
    }
    if ((m = find(QStringLiteral("\\bjasmer|\\bmonths? (placed|hidden|published)|(placed|hidden) in (each|every) month"))).hasMatch()) {
        r = defaultRule(Family::PlacedMonths);
        static const QRegularExpression years(
            QStringLiteral("\\b((?:19|20)\\d\\d)\\s*(?:-|–|to|through|until)\\s*((?:19|20)\\d\\d)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch range = years.match(text);
        if (range.hasMatch() && range.captured(1).toInt() <= range.captured(2).toInt()
            && range.captured(1).toInt() >= 2000) {
            r.fromYear = range.captured(1).toInt();
            r.toYear = range.captured(2).toInt();
            r.count = 0;
            return r;
        }
        const int n = numberAt(m, 0);
        if (n >= 1 && n < 1900)
            r.count = n;
        else
            r.fromYear = 2000, r.toYear = std::max(2000, today.year()), r.count = 0;
        return r;
    }
    if ((m = find(QStringLiteral("\\bcalendar\\b|\\b366\\b|(every|each) day of the year"))).hasMatch()) {
        r = defaultRule(Family::Calendar);
        const int n = numberAt(m, 366);
        r.count = n >= 1 && n <= 366 ? n : 366;
        return r;
    }
    if ((m = find(QStringLiteral("\\bstreak\\b|consecutive days|days in a row"))).hasMatch()) {
        r = defaultRule(Family::Streak);
        r.count = numberAt(m, r.count);
        return r;
    }
    if ((m = find(QStringLiteral("\\bin (one|a single|1) day\\b|\\bsame day\\b|\\bper day\\b"))).hasMatch()) {
        r = defaultRule(Family::OneDay);
        r.count = numberAt(m, r.count);
        return r;
    }
    if ((m = find(QStringLiteral("\\b(countries|states|provinces|cantons|counties)\\b"))).hasMatch()) {
        r = defaultRule(Family::Regions);
        r.text = m.captured(1).toLower() == QLatin1String("countries") ? QStringLiteral("countries") : QStringLiteral("states");
        r.count = numberAt(m, r.count);
        return r;
    }
    if ((m = find(QStringLiteral("\\b(different|distinct) (cache )?(owners|hiders)|\\bcache owners\\b"))).hasMatch()) {
        r = defaultRule(Family::Owners);
        r.count = numberAt(m, r.count);
        return r;
    }
    if ((m = find(QStringLiteral("\\b(placed|hidden|published) before (\\d{4}-\\d\\d-\\d\\d|(19|20)\\d\\d)"))).hasMatch()) {
        r = defaultRule(Family::OlderThan);
        const QString day = m.captured(2);
        r.before = day.size() == 4 ? QDate(day.toInt(), 1, 1) : QDate::fromString(day, Qt::ISODate);
        r.count = numberAt(m, r.count);
        return r.before.isValid() ? std::optional<Rule>(r) : std::nullopt;
    }
    if ((m = find(QStringLiteral("\\b(km|kilomet(er|re)s|miles?) (away )?from (your )?home"))).hasMatch()) {
        r = defaultRule(Family::Distance);
        const int distance = numberBefore(text, m.capturedStart());
        if (distance > 0)
            r.km = m.captured(1).toLower().startsWith(QLatin1String("mile")) ? distance * kKmPerMile : distance;
        r.count = 1;
        const QRegularExpressionMatch finds = find(QStringLiteral("(\\d+) (caches|finds)"));
        if (finds.hasMatch())
            r.count = std::max(1, finds.captured(1).toInt());
        return r;
    }
    if ((m = find(QStringLiteral("\\battributes\\b"))).hasMatch()) {
        r = defaultRule(Family::Attributes);
        r.count = numberAt(m, r.count);
        return r;
    }
    const char *const types[][2] = {{"letterbox", "Letterbox Hybrid"}, {"wherigo", "Wherigo Cache"},
                                    {"virtual", "Virtual Cache"},      {"earth ?caches?", "Earthcache"},
                                    {"multi[- ]?caches?", "Multi-cache"}, {"webcam", "Webcam Cache"},
                                    {"events?", "Event Cache"},        {"mystery|unknown", "Unknown Cache"},
                                    {"traditional", "Traditional Cache"}};
    for (const auto &t : types) {
        if ((m = find(QStringLiteral("\\b(") + QLatin1String(t[0]) + QStringLiteral(")\\b"))).hasMatch()) {
            const int n = numberAt(m, 0);
            if (n <= 0)
                continue;
            r = defaultRule(Family::Type);
            r.text = QLatin1String(t[1]);
            r.count = n;
            return r;
        }
    }
    return std::nullopt;
}

} // namespace Challenges

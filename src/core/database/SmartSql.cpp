#include "core/database/UserColumns.h"
#include "core/database/SmartSql.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "core/database/Columns.h"
#include "core/database/LibraryHandle.h"
#include "core/database/SmartRules.h"
#include "core/database/SmartStatements.h"
#include "core/database/SpatialIndex.h"
#include "core/database/tvDatabase.h"
#include "core/platform/Notice.h"
#include "core/platform/NumberText.h"
#include "core/tools/ShapeFile.h"

namespace SmartListManager {

namespace {

const QString kNothing = QStringLiteral("select * from waypoints where waypointid < 0");

struct Rule {
    QString noun, operation, adj, limit;
    bool hasNoun = false, hasOperation = false, hasAdj = false, hasLimit = false;
    QString connective;   // " and " / " or " when the rule names one
    QString unit;         // a place rule's
    QDomElement place, shape;
};

// The text of an element: the value of its first child node, empty when it has none.
QString elementText(const QDomElement &e)
{
    const QDomNode first = e.firstChild();
    return first.isNull() ? QString() : first.nodeValue();
}

Rule readRule(const QDomElement &branch)
{
    Rule r;
    for (QDomElement e = branch.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString name = e.tagName();
        const QString value = elementText(e);
        const auto is = [&name](const char *n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
        if (is("noun")) {
            r.noun = value;
            r.hasNoun = true;
        } else if (is("operation")) {
            r.operation = value;
            r.hasOperation = true;
        } else if (is("adj")) {
            r.adj = value;
            r.hasAdj = true;
        } else if (is("Limit")) {
            r.limit = value;
            r.hasLimit = true;
        } else if (is("booleanOperation")) {
            r.connective = QLatin1Char(' ') + value + QLatin1Char(' ');
        } else if (is("unit")) {
            r.unit = value.trimmed().toLower();
        } else if (is("place")) {
            r.place = e;
        } else if (is("shape")) {
            r.shape = e;
        }
    }
    return r;
}

// ---- place rules

const QString kNearHome = QStringLiteral("Distance from Home");
const QString kNearPoint = QStringLiteral("Distance from a point");
const QString kNearCache = QStringLiteral("Distance from a cache");
const QString kInPolygon = QStringLiteral("Inside the polygon");
const QString kAlongRoute = QStringLiteral("Along the route");

bool sameText(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Kilometres in one of the unit; 0 for a unit that is none of them.
double unitKm(const QString &unit)
{
    if (unit == QLatin1String("km"))
        return 1;
    if (unit == QLatin1String("mi"))
        return 1.609344;
    if (unit == QLatin1String("m"))
        return 0.001;
    return 0;
}

QString number(double v) { return QString::number(v, 'f', 7); }

// The points of a ring or line text ("lat,lon lat,lon ..."); nothing when a
// pair is not a position or there are more than `room` of them.
std::optional<std::vector<GeoShapes::Point>> pointsOf(const QString &text, int &room)
{
    std::vector<GeoShapes::Point> out;
    const QStringList pairs = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pairs.size() > room)
        return std::nullopt;
    room -= int(pairs.size());
    out.reserve(size_t(pairs.size()));
    for (const QString &pair : pairs) {
        const int comma = pair.indexOf(QLatin1Char(','));
        bool okLat = false, okLon = false;
        const double lat = pair.left(comma).toDouble(&okLat), lon = pair.mid(comma + 1).toDouble(&okLon);
        if (comma < 0 || !okLat || !okLon || std::fabs(lat) > 90 || std::fabs(lon) > 180)
            return std::nullopt;
        out.push_back({lat, lon});
    }
    return out;
}

// The length of a route, along great circles.
double routeKm(const std::vector<GeoShapes::Point> &points)
{
    double km = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        km += GeoShapes::distanceKm(points[i - 1], points[i]);
    return km;
}

QString textOf(const std::vector<GeoShapes::Point> &points)
{
    QString out;
    out.reserve(int(points.size()) * 24);
    for (const GeoShapes::Point &p : points) {
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += number(p.lat) + QLatin1Char(',') + number(p.lon);
    }
    return out;
}

// A place rule as its parts: the unit checked, the point read, the shape's
// rings (or line) read; nothing when the rule is not whole.
struct PlaceParts {
    double km = 0;                                  // the distance in kilometres
    std::optional<GeoShapes::Point> point;
    QString code;
    std::vector<std::vector<GeoShapes::Point>> shape;
};

std::optional<PlaceParts> placeParts(const QString &noun, const QString &operation, const QString &adj,
                                     const QString &unit, const QDomElement &place, const QDomElement &shape)
{
    if (!sameText(operation, placeOperation(noun)))
        return std::nullopt;
    PlaceParts parts;
    const QStringList units = placeUnits(noun);
    if (!units.isEmpty()) {
        if (!units.contains(unit))
            return std::nullopt;
        parts.km = NumberText::val(adj) * unitKm(unit);
        if (!std::isfinite(parts.km))
            return std::nullopt;
    }
    if (sameText(noun, kNearPoint)) {
        bool okLat = false, okLon = false;
        const double lat = place.attribute(QStringLiteral("lat")).toDouble(&okLat);
        const double lon = place.attribute(QStringLiteral("lon")).toDouble(&okLon);
        if (place.isNull() || !okLat || !okLon || std::fabs(lat) > 90 || std::fabs(lon) > 180)
            return std::nullopt;
        parts.point = GeoShapes::Point{lat, lon};
    } else if (sameText(noun, kNearCache)) {
        parts.code = elementText(place).trimmed();
        if (place.isNull() || parts.code.isEmpty())
            return std::nullopt;
    } else if (sameText(noun, kInPolygon) || sameText(noun, kAlongRoute)) {
        if (shape.isNull())
            return std::nullopt;
        const QString part = sameText(noun, kInPolygon) ? QStringLiteral("ring") : QStringLiteral("line");
        int room = kMaxShapePoints;
        for (QDomElement e = shape.firstChildElement(part); !e.isNull(); e = e.nextSiblingElement(part)) {
            auto points = pointsOf(elementText(e), room);
            if (!points)
                return std::nullopt;
            parts.shape.push_back(std::move(*points));
        }
        if (parts.shape.empty() || (part == QLatin1String("line") && (parts.shape.size() != 1 || routeKm(parts.shape.front()) > kMaxRouteKm)))
            return std::nullopt;
    }
    return parts;
}

// A cache's place as the index of positions keeps it, in its units.
struct Candidate {
    qint64 id = 0;
    qint64 minlon = 0, maxlon = 0, minlat = 0, maxlat = 0;
};

// What a statement is made with: the connection that reads the library, the
// home "Distance from Home" measures from, the day the rules on dates count
// from, and the messages to tell (in their order) once it is made. With
// `among`, place rules judge those caches alone in place of asking the index.
struct Making {
    SqlDatabase &db;
    std::optional<GeoShapes::Point> home;
    QDate today;
    QStringList told;
    const QStringList *among = nullptr;            // the codes of the caches to judge
    std::optional<std::vector<Candidate>> candidates;   // their places, once read
};

// The places of the caches of `making.among` as the index keeps them (read
// once); false, with the reason in `error`, when they cannot be read.
bool readCandidates(Making &making, QString &error)
{
    if (making.candidates)
        return true;
    const QString table = SpatialIndex::tableFor(making.db, SpatialIndex::Of::Caches, &error);
    if (table.isEmpty())
        return false;
    std::unique_ptr<SqlStatement> st = making.db.prepare(
        QStringLiteral("select id, minlon, maxlon, minlat, maxlat from ") + table
        + QStringLiteral(" where id in (select waypointid from waypoints where gcid=?1)"));
    if (!st || !st->isValid()) {
        error = making.db.errorMessage();
        return false;
    }
    std::vector<Candidate> out;
    for (const QString &code : *making.among) {
        st->reset();
        st->bindText(1, code);
        while (st->next())
            out.push_back({st->integer(0), st->integer(1), st->integer(2), st->integer(3), st->integer(4)});
    }
    making.candidates = std::move(out);
    return true;
}

// The caches in `boxes` whose places `accept` takes, by id: as the index
// finds them, or among the candidates alone, the boxes' edges as the index
// compares them.
SpatialIndex::Answer cachesIn(Making &making, const std::vector<GeoShapes::Box> &boxes,
                              const std::function<bool(GeoShapes::Point)> &accept)
{
    if (!making.among)
        return SpatialIndex::cachesAmong(making.db, boxes, accept);
    using SpatialIndex::toUnits;
    SpatialIndex::Answer a;
    if (!readCandidates(making, a.error))
        return a;
    for (const Candidate &c : *making.candidates) {
        const bool inBox = std::any_of(boxes.begin(), boxes.end(), [&c](const GeoShapes::Box &b) {
            return c.maxlon >= toUnits(b.west) - 1 && c.minlon <= toUnits(b.east) + 1
                   && c.maxlat >= toUnits(b.south) - 1 && c.minlat <= toUnits(b.north) + 1;
        });
        if (inBox && accept({SpatialIndex::fromUnits(c.minlat), SpatialIndex::fromUnits(c.minlon)})) {
            SpatialIndex::Hit h;
            h.id = c.id;
            a.hits.push_back(h);
        }
    }
    return a;
}

// The caches within `km` of a route, by id (SpatialIndex::alongRoute, or among the candidates alone).
SpatialIndex::Answer cachesAlong(Making &making, const std::vector<GeoShapes::Point> &points, double km)
{
    if (!making.among)
        return SpatialIndex::alongRoute(making.db, points, km);
    SpatialIndex::Answer a;
    const GeoShapes::Route route(points, km);
    if (route.isEmpty())
        return a;
    for (const GeoShapes::Route::Stretch &stretch : route.stretches()) {
        const SpatialIndex::Answer part =
            cachesIn(making, stretch.boxes, [&](GeoShapes::Point p) { return route.distanceKm(p, stretch) <= km; });
        if (!part.ok())
            return part;
        a.hits.insert(a.hits.end(), part.hits.begin(), part.hits.end());
    }
    return a;
}

// The condition of the caches a place rule finds: their waypointids, as the
// index of positions gives them.
std::optional<QString> placeCondition(Making &making, const Rule &r)
{
    const std::optional<PlaceParts> parts = placeParts(r.noun, r.operation, r.adj, r.unit, r.place, r.shape);
    if (!parts)
        return std::nullopt;
    SqlDatabase *db = &making.db;
    const QString none = QStringLiteral("waypointid in ()");

    std::optional<GeoShapes::Point> centre = parts->point;
    if (sameText(r.noun, kNearHome)) {
        centre = making.home;
    } else if (sameText(r.noun, kNearCache)) {
        // The cache's place as the index keeps it.
        QString error;
        const QString table = SpatialIndex::tableFor(*db, SpatialIndex::Of::Caches, &error);
        std::unique_ptr<SqlStatement> st = table.isEmpty() ? nullptr : db->prepare(
            QStringLiteral("select minlat, minlon from ") + table
            + QStringLiteral(" where id in (select waypointid from waypoints where gcid=?1) limit 1"));
        if (st && st->isValid()) {
            st->bindText(1, parts->code);
            if (st->next())
                centre = GeoShapes::Point{SpatialIndex::fromUnits(st->integer(0)), SpatialIndex::fromUnits(st->integer(1))};
        }
    }

    SpatialIndex::Answer answer;
    std::vector<qint64> ids;
    if (sameText(r.noun, kInPolygon)) {
        const GeoShapes::Polygon polygon(parts->shape);
        answer = cachesIn(making, polygon.bounds(), [&](GeoShapes::Point p) { return polygon.contains(p); });
        for (const SpatialIndex::Hit &h : answer.hits)
            ids.push_back(h.id);
    } else if (sameText(r.noun, kAlongRoute)) {
        answer = cachesAlong(making, parts->shape.front(), parts->km);
        for (const SpatialIndex::Hit &h : answer.hits)
            ids.push_back(h.id);
    } else {
        if (!centre || parts->km <= 0)
            return none;
        // "Less than": a cache at the distance itself is not.
        const GeoShapes::Point c = *centre;
        const double km = parts->km;
        answer = cachesIn(making, GeoShapes::boxesAround(c, km),
                          [&](GeoShapes::Point p) { return GeoShapes::distanceKm(c, p) < km; });
        for (const SpatialIndex::Hit &h : answer.hits)
            ids.push_back(h.id);
    }
    if (!answer.ok()) {
        making.told << QCoreApplication::translate("SmartSql", "The places of the smart list could not be found: ") + answer.error;
        return none;
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QString out;
    out.reserve(int(ids.size()) * 8 + 20);
    out += QStringLiteral("waypointid in (");
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        out += QString::number(ids[i]);
    }
    out += QLatin1Char(')');
    return out;
}

// "Not in Last Refresh": the names of the pocket query lists whose last
// refresh no longer brought the cache, as the list's column shows them (null
// for a cache every query still brings).
const QString kLeftQueryNames = QStringLiteral(
    "(select group_concat(k.cachelistname,', ') from cacheinlists i join cachelistkeys k on "
    "k.cachekeyid=i.cachekeyid where i.gcid=waypoints.gcid and i.notinrefresh=1)");

// The caches whose column names a list ("yes") or names none ("no").
QString leftQueryCondition(bool yes)
{
    const QString named = QStringLiteral(
        "exists (select 1 from cacheinlists i join cachelistkeys k on k.cachekeyid=i.cachekeyid where "
        "i.gcid=waypoints.gcid and i.notinrefresh=1)");
    return yes ? named : QStringLiteral("not ") + named;
}

// One rule as SQL: column, operator, the quoted value and what follows it.
std::optional<QString> condition(Making &making, const Rule &r)
{
    if (isPlaceNoun(r.noun))
        return placeCondition(making, r);
    if (SmartRules::isRuleNoun(r.noun))
        return SmartRules::condition(r.noun, r.operation, r.adj, making.today);
    // A rule on a user column: its values judged with the column bound, the caches found listed.
    if (UserColumns::columnOfNoun(r.noun))
        return UserColumns::ruleCondition(making.db, r.noun, r.operation, r.adj);
    const bool leftQuery = sameText(r.noun, Columns::heading(Columns::Id::LeftQuery));
    if (leftQuery && stateOperations(r.noun).contains(r.operation, Qt::CaseInsensitive))
        return leftQueryCondition(sameText(r.operation, QStringLiteral("yes")));
    QString column = leftQuery ? kLeftQueryNames : Columns::smartRuleColumn(r.noun);
    if (column.isEmpty())
        return std::nullopt;
    const QString op = r.operation.toLower();
    QString sqlOp, quoted, after;
    if (op == QLatin1String("is")) {
        sqlOp = QStringLiteral(" = ");
    } else if (op == QLatin1String("is not")) {
        sqlOp = QStringLiteral(" <> ");
    } else if (op == QLatin1String("contains")) {
        sqlOp = QStringLiteral(" LIKE ");
    } else if (op == QLatin1String("does not contain")) {
        sqlOp = QStringLiteral(" NOT LIKE ");
    } else if (op == QLatin1String("is greater than")) {
        sqlOp = QStringLiteral(" > ");
    } else if (op == QLatin1String("is less than")) {
        sqlOp = QStringLiteral(" < ");
    } else {
        return std::nullopt;
    }
    // A description written when the rule compared the list names as text: a
    // cache every query still brings shows no name, which "is" the empty text
    // and "does not contain" any (what "contains" nothing found stays so).
    if (leftQuery && (op == QLatin1String("is") || op == QLatin1String("does not contain")))
        column = QStringLiteral("ifnull(") + column + QStringLiteral(", '')");
    if (sqlOp.contains(QLatin1String("LIKE"))) {
        quoted = QLatin1Char('%') + tvDatabase::sqlQuote(r.adj) + QLatin1Char('%');
        after = QStringLiteral(" escape '/' ");
    } else {
        quoted = tvDatabase::escapeSQL(r.adj);
    }
    return column + sqlOp + QLatin1Char('\'') + quoted + QLatin1Char('\'') + after;
}

// A value as an XML text node can hold it: characters that XML 1.0 does not
// allow (control characters other than tab and line ends) would make the
// whole description unreadable, so they are left out.
QString xmlText(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0xFFFE || u == 0xFFFF)
            continue;
        out.append(c);
    }
    return out;
}

QString unreadable(Making &making)
{
    making.told << QCoreApplication::translate("SmartSql", "Failed to load smart playlist xml description.");
    return kNothing;
}

} // namespace

const QStringList &placeNouns()
{
    static const QStringList nouns = {kNearHome, kNearPoint, kNearCache, kInPolygon, kAlongRoute};
    return nouns;
}

QStringList stateNouns() { return {Columns::heading(Columns::Id::LeftQuery)}; }

QStringList stateOperations(const QString &noun)
{
    if (stateNouns().contains(noun, Qt::CaseInsensitive))
        return {QStringLiteral("yes"), QStringLiteral("no")};
    return {};
}

bool isPlaceNoun(const QString &noun) { return placeNouns().contains(noun, Qt::CaseInsensitive); }

QString placeOperation(const QString &noun)
{
    if (sameText(noun, kInPolygon))
        return QStringLiteral("of the file");
    if (sameText(noun, kAlongRoute))
        return QStringLiteral("within");
    return isPlaceNoun(noun) ? QStringLiteral("is less than") : QString();
}

QStringList placeUnits(const QString &noun)
{
    if (sameText(noun, kAlongRoute))
        return {QStringLiteral("m"), QStringLiteral("km"), QStringLiteral("mi")};
    if (sameText(noun, kInPolygon) || !isPlaceNoun(noun))
        return {};
    return {QStringLiteral("km"), QStringLiteral("mi")};
}

QString CreateSmartSQL(LibraryHandle &library, const QString &description, int maxLimit)
{
    return CreateSmartSQL(library, description, maxLimit, QDate::currentDate());
}

QString CreateSmartSQL(LibraryHandle &library, const QString &description, int maxLimit, QDate today)
{
    const SmartStatements::Key key{description, library.settings().home, maxLimit, today};
    if (const std::optional<QString> kept = library.smartStatements().find(library.connection(), key))
        return *kept;
    const SmartStatement made = makeSmartStatement(library.connection(), key);
    // One made without a word to say is kept for the statements that follow
    // while the library reads as it does now.
    if (made.told.isEmpty())
        library.smartStatements().keep(library.connection(), key, made.sql);
    for (const QString &text : made.told)
        Notice::tell(text);
    return made.sql;
}

namespace {

// The statement of the rules, the conditions joined (see CreateSmartSQL).
QString statementOf(Making &making, const QString &description, int maxLimit)
{
    QDomDocument doc;
    if (description.trimmed().isEmpty() || !doc.setContent(description))
        return unreadable(making);
    const QDomElement root = doc.documentElement();

    QString conditions;
    QString connective = QStringLiteral(" and ");
    QString limitText;
    int rules = 0;
    for (QDomElement branch = root.firstChildElement(); !branch.isNull(); branch = branch.nextSiblingElement()) {
        const Rule r = readRule(branch);
        if (!r.hasNoun || !r.hasOperation || !r.hasAdj)
            return unreadable(making);
        if (!r.connective.isEmpty()) {
            // Only the two connectives ever reach the statement.
            const QString c = r.connective.toLower();
            if (c != QLatin1String(" and ") && c != QLatin1String(" or "))
                return unreadable(making);
            connective = c;
        }
        const std::optional<QString> cond = condition(making, r);
        if (!cond)
            return unreadable(making);
        conditions += *cond + connective;
        if (r.hasLimit)
            limitText = r.limit;
        ++rules;
    }
    if (rules == 0)
        return unreadable(making);
    conditions.chop(connective.size());

    // The limit goes into the statement as a whole number only.
    double v = std::trunc(NumberText::val(limitText));
    if (v > 10000)
        v = 1000;
    if (maxLimit > 0 && (v > maxLimit || v <= 0))
        v = maxLimit;
    QString limitClause;
    if (v > 0)
        limitClause = QStringLiteral(" limit ") + QString::number(qint64(v));

    return QStringLiteral("select * from waypoints where ") + conditions + limitClause;
}

} // namespace

SmartStatement makeSmartStatement(SqlDatabase &db, const SmartStatements::Key &key, const QStringList *among)
{
    Making making{db, key.home, key.today, {}, among, std::nullopt};
    QString sql = statementOf(making, key.description, key.maxLimit);
    return {std::move(sql), std::move(making.told)};
}

QString CreateSmartSQLAmong(LibraryHandle &library, const QString &description, const QStringList &codes)
{
    const SmartStatements::Key key{description, library.settings().home, 0, QDate::currentDate()};
    if (const std::optional<QString> kept = library.smartStatements().find(library.connection(), key))
        return *kept;
    const SmartStatement made = makeSmartStatement(library.connection(), key, &codes);
    for (const QString &text : made.told)
        Notice::tell(text);
    return made.sql;
}

// ---------------------------------------------------------------- the editor's result

namespace {

// A place rule's own elements, beside the elements every rule has.
void appendPlace(QDomDocument &doc, QDomElement &branch, const SmartListRules::Rule &rule)
{
    const auto add = [&](const QString &name, const QString &text) {
        QDomElement e = doc.createElement(name);
        if (!text.isEmpty())
            e.appendChild(doc.createTextNode(xmlText(text)));
        branch.appendChild(e);
        return e;
    };
    if (!placeUnits(rule.noun).isEmpty())
        add(QStringLiteral("unit"), rule.unit);
    if (!sameText(rule.noun, kNearHome)) {
        QDomElement place = add(QStringLiteral("place"), rule.place);
        if (rule.point && sameText(rule.noun, kNearPoint)) {
            place.setAttribute(QStringLiteral("lat"), number(rule.point->lat));
            place.setAttribute(QStringLiteral("lon"), number(rule.point->lon));
        }
    }
    if (sameText(rule.noun, kInPolygon) || sameText(rule.noun, kAlongRoute)) {
        QDomElement shape = add(QStringLiteral("shape"), QString());
        const QString part = sameText(rule.noun, kInPolygon) ? QStringLiteral("ring") : QStringLiteral("line");
        for (const auto &points : rule.shape) {
            QDomElement e = doc.createElement(part);
            e.appendChild(doc.createTextNode(textOf(points)));
            shape.appendChild(e);
        }
    }
}

} // namespace

QString CreateSmartXML(const SmartListRules &rules)
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("SmartList"));
    doc.appendChild(root);
    const QString live = rules.liveUpdate ? QStringLiteral("True") : QStringLiteral("False");
    const QString connective = rules.matchAny ? QStringLiteral("or") : QStringLiteral("and");
    const int count = std::max(1, int(rules.rules.size()));
    for (int i = 1; i <= count; ++i) {
        const SmartListRules::Rule rule = i <= int(rules.rules.size()) ? rules.rules[size_t(i - 1)] : SmartListRules::Rule();
        QDomElement branch = doc.createElement(QStringLiteral("Branch"));
        branch.setAttribute(QStringLiteral("id"), QString::number(i));
        const std::pair<const char *, QString> fields[] = {
            {"noun", rule.noun},
            {"operation", rule.operation},
            {"adj", rule.adj},
            {"Limit", rules.limit},
            {"LiveUpdate", live},
            {"booleanOperation", connective},
        };
        for (const auto &[name, value] : fields) {
            QDomElement e = doc.createElement(QLatin1String(name));
            const QString text = xmlText(value);
            // A value of blanks only is kept in a CDATA section: readers drop
            // text nodes that hold nothing but white space.
            if (!text.isEmpty() && text.trimmed().isEmpty())
                e.appendChild(doc.createCDATASection(text));
            else
                e.appendChild(doc.createTextNode(text));
            branch.appendChild(e);
        }
        if (isPlaceNoun(rule.noun))
            appendPlace(doc, branch, rule);
        root.appendChild(branch);
    }
    return doc.toString(-1);
}

QString takeShapeFile(SmartListRules::Rule &rule, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    std::vector<std::vector<GeoShapes::Point>> shape;
    if (sameText(rule.noun, kInPolygon)) {
        ShapeFile::Polygon polygon = ShapeFile::readPolygon(path);
        if (!polygon.ok())
            return polygon.error;
        auto rings = ShapeFile::thinnedRings(polygon.rings, std::size_t(kMaxShapePoints));
        if (!rings)
            return QCoreApplication::translate("SmartSql", "The file \"%1\" cannot be used. It holds more than %2 rings.")
                .arg(name, QString::number(kMaxShapePoints / 3));
        shape = std::move(*rings);
        rule.adj = name;
    } else if (sameText(rule.noun, kAlongRoute)) {
        ShapeFile::Route route = ShapeFile::readRoute(path);
        if (!route.ok())
            return route.error;
        shape.push_back(ShapeFile::thinned(route.points, std::size_t(kMaxShapePoints)));
        if (routeKm(shape.front()) > kMaxRouteKm)
            return QCoreApplication::translate("SmartSql", "The file \"%1\" cannot be used. Its route is longer than %2 km.")
                .arg(name, QString::number(kMaxRouteKm));
    } else {
        return QString();
    }
    rule.shape = std::move(shape);
    rule.place = name;
    return QString();
}

std::optional<SmartListRules> readSmartXML(const QString &description)
{
    QDomDocument doc;
    if (description.trimmed().isEmpty() || !doc.setContent(description))
        return std::nullopt;
    SmartListRules out;
    for (QDomElement branch = doc.documentElement().firstChildElement(); !branch.isNull();
         branch = branch.nextSiblingElement()) {
        const Rule r = readRule(branch);
        SmartListRules::Rule rule{r.noun, r.operation, r.adj};
        if (isPlaceNoun(r.noun)) {
            rule.unit = r.unit;
            rule.place = elementText(r.place);
            if (const auto parts = placeParts(r.noun, r.operation, r.adj, r.unit, r.place, r.shape)) {
                rule.point = parts->point;
                rule.shape = parts->shape;
            }
        }
        out.rules.push_back(std::move(rule));
        if (r.hasLimit)
            out.limit = r.limit;
        out.matchAny = r.connective.trimmed().compare(QLatin1String("or"), Qt::CaseInsensitive) == 0;
        for (QDomElement e = branch.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            if (sameText(e.tagName(), QStringLiteral("LiveUpdate")))
                out.liveUpdate = sameText(elementText(e), QStringLiteral("True"));
    }
    if (out.rules.empty())
        return std::nullopt;
    return out;
}

} // namespace SmartListManager

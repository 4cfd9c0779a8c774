#include "workspace/ShowCommands.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include "core/Library.h"
#include "core/database/Attributes.h"
#include "core/database/ListColumns.h"
#include "core/database/TourOrder.h"
#include "core/images/ListingImages.h"
#include "core/platform/NumberText.h"
#include "workspace/UserColumnCommands.h"

namespace ShowCommands {

namespace {

// The cache's own values by name, as `show --json` gives them.
const std::pair<const char *, Columns::Id> kShownFields[] = {
    {"code", Columns::Id::Code},
    {"name", Columns::Id::Name},
    {"latitude", Columns::Id::Latitude},
    {"longitude", Columns::Id::Longitude},
    {"corrected", Columns::Id::Corrected},
    {"postedLatitude", Columns::Id::PostedLatitude},
    {"postedLongitude", Columns::Id::PostedLongitude},
    {"elevation", Columns::Id::Elevation},
    {"type", Columns::Id::Type},
    {"size", Columns::Id::Size},
    {"difficulty", Columns::Id::Difficulty},
    {"terrain", Columns::Id::Terrain},
    {"placedBy", Columns::Id::PlacedBy},
    {"owner", Columns::Id::Owner},
    {"state", Columns::Id::State},
    {"country", Columns::Id::Country},
    {"status", Columns::Id::Status},
    {"symbol", Columns::Id::Symbol},
    {"placed", Columns::Id::Placed},
    {"lastFound", Columns::Id::LastFound},
    {"lastDnf", Columns::Id::LastDnf},
    {"lastSaw", Columns::Id::LastSaw},
    {"exported", Columns::Id::Exported},
    {"addedOn", Columns::Id::AddedOn},
    {"lastUpdate", Columns::Id::LastUpdate},
    {"available", Columns::Id::Available},
    {"archived", Columns::Id::Archived},
    {"url", Columns::Id::Url},
    {"description", Columns::Id::Description},
    {"shortDescription", Columns::Id::ShortDescription},
    {"longDescription", Columns::Id::LongDescription},
    {"shortDescriptionHtml", Columns::Id::ShortDescriptionHtml},
    {"longDescriptionHtml", Columns::Id::LongDescriptionHtml},
    {"shortIsHtml", Columns::Id::ShortIsHtml},
    {"longIsHtml", Columns::Id::LongIsHtml},
    {"hint", Columns::Id::Hint},
    {"userNote", Columns::Id::UserNote},
};

QJsonValue coordinate(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? QJsonValue(v) : QJsonValue();
}

QJsonValue shownValue(const Cache &c, Columns::Id id)
{
    if (Columns::kind(id) == Columns::Kind::Coordinate)
        return coordinate(c.value(id));
    if (Columns::kind(id) == Columns::Kind::Flag && id == Columns::Id::Corrected)
        return c.isCorrected();
    return c.value(id);
}

// "link name" as the library keeps an image, one a line, its description after a tab.
Image imageOf(const QString &row)
{
    const auto [line, description] = ListingImages::splitKeptRow(row);
    return {line.section(QLatin1Char(' '), 0, 0), line.section(QLatin1Char(' '), 1).trimmed(), description};
}

} // namespace

const TourLeg *Details::tourOf(const QString &listName) const
{
    for (const TourLeg &t : tours)
        if (t.list == listName)
            return &t;
    return nullptr;
}

std::optional<Details> read(Library &library, const QString &code, int most, Outcome *refused)
{
    const auto rows = CacheQueries::cacheRows(library, code);
    if (!rows)
        return std::nullopt;   // told
    if (rows->empty()) {
        if (refused)
            *refused = Outcome::failure(Commands::noCache(code));
        return std::nullopt;
    }
    Details d;
    d.cache = rows->front();
    const std::optional<CachePage::Header> header = CachePage::header(library, d.cache.code);
    if (!header)
        return std::nullopt;   // told
    d.header = *header;
    SqlDatabase &db = library.connection();
    auto logs = CacheQueries::detailLogs(library, d.cache.code);
    auto waypoints = DetailsRows::childWaypoints(db, d.cache.code, most);
    auto attributes = DetailsRows::attributes(db, d.cache.code);
    auto trackables = DetailsRows::travelBugs(db, d.cache.code, most);
    auto kept = DetailsRows::kept(db, d.cache.code, most);
    if (!logs || !waypoints || !attributes || !trackables || !kept)
        return std::nullopt;   // told
    d.logs = std::move(*logs);
    d.waypoints = std::move(*waypoints);
    d.attributes = std::move(*attributes);
    d.trackables = std::move(*trackables);
    d.locked = kept->locked;
    // What GSAK keeps of the user's, as the details pane says it on one line.
    const std::pair<bool, const char *> flags[] = {
        {kept->flagged, QT_TRANSLATE_NOOP("ShowCommands", "Flagged")}, {kept->watched, QT_TRANSLATE_NOOP("ShowCommands", "Watched")},
        {kept->firstToFind, QT_TRANSLATE_NOOP("ShowCommands", "First to find")}, {kept->premium, QT_TRANSLATE_NOOP("ShowCommands", "Premium")}};
    for (const auto &[set, word] : flags)
        if (set)
            d.gsak << QCoreApplication::translate("ShowCommands", word);
    const std::pair<const char *, QString> named[] = {
        {QT_TRANSLATE_NOOP("ShowCommands", "County"), kept->county},     {QT_TRANSLATE_NOOP("ShowCommands", "User Data"), kept->userData[0]},
        {QT_TRANSLATE_NOOP("ShowCommands", "User 2"), kept->userData[1]}, {QT_TRANSLATE_NOOP("ShowCommands", "User 3"), kept->userData[2]},
        {QT_TRANSLATE_NOOP("ShowCommands", "User 4"), kept->userData[3]}, {QT_TRANSLATE_NOOP("ShowCommands", "User Sort"), kept->userSort},
        {QT_TRANSLATE_NOOP("ShowCommands", "Colour"), kept->colour}};
    for (const auto &[word, value] : named)
        if (!value.isEmpty())
            d.gsak << QCoreApplication::translate("ShowCommands", word) + QStringLiteral(": ") + value;
    for (const QString &line : kept->images.rows)
        d.images.rows.push_back(imageOf(line));
    d.images.more = kept->images.more;
    // A library from before the user columns (opened read-only) has none.
    d.userColumns = UserColumns::valuesOf(db, d.cache.code).value_or(std::vector<UserColumns::Entry>());
    for (const QString &list : TourOrder::listsTouring(db, d.cache.code))
        if (const std::optional<TourCommands::PlaceInTour> leg = TourCommands::legTo(library, list, d.cache.code))
            d.tours.push_back({list, *leg});
    d.changed = ChangeRecord::ofCache(library, d.cache.code);
    return d;
}

QJsonObject json(const Details &d)
{
    QJsonObject cache;
    for (const auto &[key, id] : kShownFields)
        cache.insert(QLatin1String(key), shownValue(d.cache, id));
    cache.insert(QStringLiteral("favorites"), d.header.favorites.trimmed());
    QJsonArray logs;
    for (const CacheQueries::Log &l : d.logs)
        logs.append(QJsonObject{{QStringLiteral("id"), l.id},
                                {QStringLiteral("type"), l.type},
                                {QStringLiteral("finder"), l.finder},
                                {QStringLiteral("date"), l.date},
                                {QStringLiteral("dateTime"), l.dateTime},
                                {QStringLiteral("text"), l.text}});
    QJsonArray waypoints;
    for (const CacheQueries::ChildWaypoint &w : d.waypoints.rows)
        waypoints.append(QJsonObject{{QStringLiteral("code"), w.code},
                                     {QStringLiteral("name"), w.name},
                                     {QStringLiteral("type"), w.type},
                                     {QStringLiteral("symbol"), w.symbol},
                                     {QStringLiteral("latitude"), coordinate(w.latitude)},
                                     {QStringLiteral("longitude"), coordinate(w.longitude)},
                                     {QStringLiteral("comment"), w.comment},
                                     {QStringLiteral("userMade"), w.usermade}});
    QJsonArray attributes;
    for (const CacheQueries::CacheAttribute &a : d.attributes.rows)
        attributes.append(QJsonObject{{QStringLiteral("id"), a.id},
                                      {QStringLiteral("name"), Attributes::name(a.id)},
                                      {QStringLiteral("has"), a.has}});
    QJsonArray trackables;
    for (const CacheQueries::TravelBug &t : d.trackables.rows)
        trackables.append(QJsonObject{{QStringLiteral("id"), t.tbid},
                                      {QStringLiteral("ref"), t.ref},
                                      {QStringLiteral("name"), t.name}});
    cache.insert(QStringLiteral("logs"), logs);
    cache.insert(QStringLiteral("waypoints"), waypoints);
    cache.insert(QStringLiteral("attributes"), attributes);
    cache.insert(QStringLiteral("trackables"), trackables);
    QJsonArray userColumns;
    for (const UserColumns::Entry &e : d.userColumns)
        userColumns.append(QJsonObject{{QStringLiteral("name"), e.column.name},
                                       {QStringLiteral("type"), UserColumns::typeKey(e.column.type)},
                                       {QStringLiteral("value"), e.value},
                                       {QStringLiteral("readOnly"), e.column.readOnly},
                                       {QStringLiteral("expression"), e.column.expression}});
    cache.insert(QStringLiteral("userColumns"), userColumns);
    cache.insert(QStringLiteral("locked"), d.locked);
    QJsonArray images;
    for (const Image &i : d.images.rows)
        images.append(QJsonObject{{QStringLiteral("link"), i.link}, {QStringLiteral("name"), i.name},
                                  {QStringLiteral("description"), i.description}});
    cache.insert(QStringLiteral("images"), images);
    QJsonArray tours;
    for (const TourLeg &t : d.tours) {
        QJsonObject leg{{QStringLiteral("list"), t.list},
                        {QStringLiteral("number"), t.place.number},
                        {QStringLiteral("of"), t.place.of}};
        if (t.place.number > 1) {
            leg.insert(QStringLiteral("fromCode"), t.place.fromCode);
            leg.insert(QStringLiteral("fromName"), t.place.fromName);
            leg.insert(QStringLiteral("km"), t.place.km);
            leg.insert(QStringLiteral("bearing"), t.place.bearing);
        }
        tours.append(leg);
    }
    cache.insert(QStringLiteral("tours"), tours);
    cache.insert(QStringLiteral("gsak"), QJsonArray::fromStringList(d.gsak));
    return cache;
}

QString text(const Details &d)
{
    const Cache &c = d.cache;
    QString text = c.code + QStringLiteral(" - ") + c.name + QLatin1Char('\n');
    const auto line = [&text](const QString &label, const QString &value) {
        if (!value.trimmed().isEmpty())
            text += label + QStringLiteral(": ") + value + QLatin1Char('\n');
    };
    line(QStringLiteral("Coordinates"), ListColumns::coordinatesText(NumberText::val(c.latitude), NumberText::val(c.longitude))
                                            + (c.isCorrected() ? QStringLiteral(" (corrected)") : QString()));
    line(QStringLiteral("Type"), c.type);
    line(QStringLiteral("Size"), c.size);
    line(QStringLiteral("Difficulty"), c.difficulty);
    line(QStringLiteral("Terrain"), c.terrain);
    line(QStringLiteral("Placed By"), c.placedBy);
    line(QStringLiteral("Placed"), ListColumns::dayText(c.placed.toUtf8()));
    line(QStringLiteral("Status"), c.status);
    line(QStringLiteral("Favourites"), d.header.favorites);
    line(QStringLiteral("GSAK"), d.gsak.join(QStringLiteral(" · ")));
    if (d.locked)
        line(QStringLiteral("Locked"), QStringLiteral("a refresh leaves this cache as it is"));
    for (const TourLeg &t : d.tours)
        line(QStringLiteral("Tour of ") + t.list, TourCommands::legText(t.place));
    line(QStringLiteral("Hint"), c.hint);
    line(QStringLiteral("Note"), c.userNote);
    for (const CacheQueries::ChildWaypoint &w : d.waypoints.rows)
        line(QStringLiteral("Waypoint"), w.code + QStringLiteral(" ") + w.name + QStringLiteral(" (") + w.type
                                             + QStringLiteral(") ")
                                             + ListColumns::coordinatesText(NumberText::val(w.latitude),
                                                                            NumberText::val(w.longitude)));
    for (const CacheQueries::CacheAttribute &a : d.attributes.rows)
        line(QStringLiteral("Attribute"), Attributes::label(a.id, a.has));
    for (const CacheQueries::TravelBug &t : d.trackables.rows)
        line(QStringLiteral("Trackable"), t.ref + QStringLiteral(" ") + t.name);
    for (const Image &i : d.images.rows)
        line(QStringLiteral("Image"), (i.name.isEmpty() ? i.link : i.link + QLatin1Char(' ') + i.name)
                                          + (i.description.isEmpty() ? QString() : QStringLiteral(" (") + i.description + QLatin1Char(')')));
    for (const UserColumns::Entry &e : d.userColumns)
        text += UserColumnCommands::valueLine(e) + QLatin1Char('\n');
    for (const CacheQueries::Log &l : d.logs)
        text += QLatin1Char('\n') + l.type + QStringLiteral(" on ") + l.date + QStringLiteral(" by ") + l.finder
                + QLatin1Char('\n') + l.text + QLatin1Char('\n');
    return text;
}

Outcome show(Library &library, const QString &code, bool asJson)
{
    Outcome refused;
    const std::optional<Details> d = read(library, code, kEvery, &refused);
    if (!d)
        return refused;
    QString printed = asJson ? QString::fromUtf8(QJsonDocument(json(*d)).toJson(QJsonDocument::Indented)) : text(*d);
    if (printed.endsWith(QLatin1Char('\n')))
        printed.chop(1);   // the command line ends the summary with its line end
    return Outcome::doneWith(printed);
}

} // namespace ShowCommands

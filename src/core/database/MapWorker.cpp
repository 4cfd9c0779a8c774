#include "core/database/MapWorker.h"

#include <sqlite3.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <algorithm>
#include <functional>
#include <limits>
#include <unordered_set>

#include "core/database/CacheKind.h"
#include "core/database/ReadConnections.h"
#include "core/database/SpatialIndex.h"
#include "core/platform/SqlDatabase.h"

struct MapWorker::State {
    std::shared_ptr<sqlite3> db;
    // A copy of the index's places being read, step by step, in a transaction held open meanwhile.
    std::unique_ptr<MapClusters::Places::Reading> reading;
    MapClusters::CacheSet only;
    bool every = false;   // no list to limit the map to
    // The copy of the index's places, and what the connection had seen of the library when it was read.
    std::shared_ptr<const MapClusters::Places> places;
    QByteArray placesSeen;
    bool placesAsked = false;   // a reading of the copy is queued
    std::vector<qint64> apart;  // the caches of the last frame around a cache: never in a cluster

    // The copy when the library is as it was read; else none (and it is dropped).
    const MapClusters::Places *currentPlaces()
    {
        if (places && ReadConnections::savesSeen(db.get()) == placesSeen)
            return places.get();
        places.reset();
        return nullptr;
    }
};

MapWorker::MapWorker(QObject *parent) : QObject(parent), m_state(std::make_shared<State>())
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("MapWorker"));
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread->start();
}

MapWorker::~MapWorker()
{
    // Questions still waiting are dropped; the one under way ends first.
    m_lastAsked.store(~quint64(0));
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

bool MapWorker::showList(SqlDatabase &main, std::vector<QByteArray> codes)
{
    return show(main, false, std::move(codes));
}

bool MapWorker::showEveryCache(SqlDatabase &main)
{
    return show(main, true, {});
}

bool MapWorker::show(SqlDatabase &main, bool every, std::vector<QByteArray> codes)
{
    // Closed wherever it ends: with the state, or unused when the thread ends first.
    std::shared_ptr<sqlite3> fresh;
    if (!m_connected) {
        fresh.reset(main.openReader(), sqlite3_close_v2);
        if (!fresh)
            return false;
        sqlite3_busy_timeout(fresh.get(), 1000);
        m_connected = true;
    }
    std::shared_ptr<State> state = m_state;
    QMetaObject::invokeMethod(
        m_context,
        [this, state, fresh, every, codes = std::move(codes)] {
            if (fresh)
                state->db = fresh;
            bool ok = false;
            state->every = every;
            state->apart.clear();
            state->only = every ? MapClusters::CacheSet() : MapClusters::CacheSet::ofCodes(state->db.get(), codes, ok);
            m_listSize.store(state->only.size());
        },
        Qt::QueuedConnection);
    return true;
}

void MapWorker::ask(quint64 number, const GeoShapes::Box &box, int zoom)
{
    m_lastAsked.store(number);
    std::shared_ptr<State> state = m_state;
    QMetaObject::invokeMethod(
        m_context,
        [this, state, number, box, zoom] {
            if (number < m_lastAsked.load() || !state->db)
                return;
            const MapClusters::Places *places = state->currentPlaces();
            // A view of a country or more while the copy is being read: the
            // rest of it read first costs less than a search of the index
            // for every cache in the view.
            if (!places && zoom <= kWholeCopyZoom && state->reading && stepPlaces(*state, std::numeric_limits<int>::max()))
                places = state->places.get();
            (places ? m_fromCopy : m_fromIndex).fetch_add(1);
            emit answered(number, answer(state->db.get(), number, box, zoom, state->every ? nullptr : &state->only, places,
                                         &state->apart));
            if (!places)
                readPlaces(state);
        },
        Qt::QueuedConnection);
}

void MapWorker::readPlaces(const std::shared_ptr<State> &state)
{
    if (state->placesAsked)
        return;
    state->placesAsked = true;
    // In turns of its own, after the questions already waiting: a question
    // asked meanwhile waits for one step at most, and is answered from the
    // index at the moment the copy is read.
    QMetaObject::invokeMethod(m_context, [this, state] { readPlacesStep(state); }, Qt::QueuedConnection);
}

void MapWorker::readPlacesStep(const std::shared_ptr<State> &state)
{
    if (stepPlaces(*state, kPlacesPerStep) || !state->reading) {
        state->placesAsked = false;
        return;
    }
    QMetaObject::invokeMethod(m_context, [this, state] { readPlacesStep(state); }, Qt::QueuedConnection);
}

bool MapWorker::stepPlaces(State &state, int caches)
{
    sqlite3 *db = state.db.get();
    if (!state.reading) {
        if (!db)
            return false;
        if (state.currentPlaces())
            return true;
        if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        state.reading = std::make_unique<MapClusters::Places::Reading>(db);
    }
    if (state.reading->step(caches))
        return false;
    // The places and what the connection has seen, at one moment of the library.
    std::shared_ptr<const MapClusters::Places> places = state.reading->take();
    state.reading.reset();
    const QByteArray seen = ReadConnections::savesSeen(db);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (!places || seen.isEmpty())
        return false;
    state.places = std::move(places);
    state.placesSeen = seen;
    return true;
}

QByteArray MapWorker::answer(sqlite3 *db, quint64 number, const GeoShapes::Box &box, int zoom,
                             const MapClusters::CacheSet *only, const MapClusters::Places *places,
                             const std::vector<qint64> *apart)
{
    const MapClusters::View view = places ? MapClusters::clusters(db, *places, box, zoom, only, apart)
                                          : MapClusters::clusters(db, box, zoom, only, apart);
    std::vector<Waypoint> waypoints;
    if (view.ok() && view.zoom >= kWaypointZoom && !view.caches.empty()) {
        std::unordered_set<QString> shown;
        for (const MapClusters::Single &s : view.caches)
            shown.insert(s.code.toUpper());
        const SpatialIndex::Answer near = SpatialIndex::inBox(db, box, SpatialIndex::Of::Companions);
        for (const SpatialIndex::Hit &h : near.hits) {
            if (waypoints.size() >= std::size_t(kMostWaypoints))
                break;
            if (shown.count(h.parent.toUpper()))
                waypoints.push_back({h.code, h.parent, h.at});
        }
    }
    // The verdicts of the challenges shown (a library without the tables has none).
    std::unordered_map<QString, QString> verdicts;
    sqlite3_stmt *q = nullptr;
    if (!view.caches.empty()
        && sqlite3_prepare_v2(db, "select r.gcid, ifnull(v.verdict, 'unchecked') from challengerules r left join "
                                  "challengeverdicts v on v.gcid = r.gcid and v.family = r.family and v.params = r.params",
                              -1, &q, nullptr) == SQLITE_OK) {
        while (sqlite3_step(q) == SQLITE_ROW)
            verdicts[QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0))).toUpper()] =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 1)));
    }
    sqlite3_finalize(q);
    return json(number, view, waypoints, &verdicts);
}

QByteArray MapWorker::json(quint64 number, const MapClusters::View &view, const std::vector<Waypoint> &waypoints,
                           const std::unordered_map<QString, QString> *verdicts)
{
    QJsonObject out{{QStringLiteral("number"), double(number)},
                    {QStringLiteral("zoom"), view.zoom},
                    {QStringLiteral("total"), double(view.total)}};
    if (!view.ok())
        out.insert(QStringLiteral("error"), view.error);
    QJsonArray clusters;
    for (const MapClusters::Cluster &c : view.clusters)
        clusters.append(QJsonArray{c.count, c.mean.lat, c.mean.lon, c.bounds.south, c.bounds.west, c.bounds.north,
                                   c.bounds.east});
    QJsonArray caches;
    for (const MapClusters::Single &s : view.caches) {
        QString state;
        if (s.found)
            state += QLatin1Char('f');
        if (s.own)
            state += QLatin1Char('o');
        if (s.corrected)
            state += QLatin1Char('c');
        if (s.disabled)
            state += QLatin1Char('d');
        if (s.archived)
            state += QLatin1Char('a');
        QJsonArray cache{s.code, s.at.lat, s.at.lon, CacheKinds::name(CacheKinds::fromType(s.type)), state};
        if (verdicts) {
            const auto v = verdicts->find(s.code.toUpper());
            if (v != verdicts->end())
                cache.append(v->second);
        }
        caches.append(cache);
    }
    QJsonArray points;
    for (const Waypoint &w : waypoints)
        points.append(QJsonArray{w.code, w.parent, w.at.lat, w.at.lon});
    out.insert(QStringLiteral("clusters"), clusters);
    out.insert(QStringLiteral("caches"), caches);
    out.insert(QStringLiteral("waypoints"), points);
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

namespace {

// Every cache of the index with its place, read straight through (their
// codes, kept apart from the places, are not read: that would cost a lookup
// per cache).
bool everyCache(sqlite3 *db, QString &error, const std::function<void(qint64, GeoShapes::Point)> &accept)
{
    const QString table = SpatialIndex::tableFor(db, SpatialIndex::Of::Caches, &error);
    if (table.isEmpty())
        return false;
    sqlite3_stmt *q = nullptr;
    const QByteArray sql = "select id, minlat, minlon from " + table.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &q, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(q);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW)
        accept(sqlite3_column_int64(q, 0),
               {SpatialIndex::fromUnits(sqlite3_column_int64(q, 1)), SpatialIndex::fromUnits(sqlite3_column_int64(q, 2))});
    if (rc != SQLITE_DONE)
        error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(q);
    return rc == SQLITE_DONE;
}

// The same from the places held in memory when there are some.
bool everyCache(sqlite3 *db, const MapClusters::Places *places, QString &error,
                const std::function<void(qint64, GeoShapes::Point)> &accept)
{
    if (!places)
        return everyCache(db, error, accept);
    for (const MapClusters::Places::Place &p : places->places())
        accept(p.id, {SpatialIndex::fromUnits(p.lat), SpatialIndex::fromUnits(p.lon)});
    return true;
}

// The code of a cache of the index; empty when it has none there.
QString codeOf(sqlite3 *db, qint64 id)
{
    QString error;
    const QString table = SpatialIndex::tableFor(db, SpatialIndex::Of::Caches, &error);
    sqlite3_stmt *q = nullptr;
    const QByteArray sql = "select code from " + table.toUtf8() + " where id = ?1";
    QString code;
    if (!table.isEmpty() && sqlite3_prepare_v2(db, sql.constData(), -1, &q, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(q, 1, id);
        if (sqlite3_step(q) == SQLITE_ROW)
            code = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)));
    }
    sqlite3_finalize(q);
    return code;
}

} // namespace

namespace {

// The cache `code` at `c` and the `near` caches of the list nearest to it.
struct Neighbours {
    std::vector<qint64> ids;             // nearest first
    std::vector<GeoShapes::Point> at;
    qint64 self = -1;                    // the cache's own waypointid; -1 when not met
    QString error;
};

Neighbours neighboursOf(sqlite3 *db, const MapClusters::CacheSet *only, const QString &code, GeoShapes::Point c, int near,
                        const MapClusters::Places *places)
{
    Neighbours n;
    const auto listed = [only](qint64 id) { return !only || only->contains(id); };
    // A cache of the list other than the cache itself (which is noted).
    const auto other = [&](qint64 id, const QString &hit) {
        if (!listed(id))
            return false;
        if (hit.compare(code, Qt::CaseInsensitive) != 0)
            return true;
        n.self = id;
        return false;
    };
    const auto keep = [&n, near](qint64 id, GeoShapes::Point at) {
        if (int(n.ids.size()) < near) {
            n.ids.push_back(id);
            n.at.push_back(at);
        }
    };
    bool complete = near <= 0;
    // The index's nearest first, a few more than needed for the caches
    // of other lists among them; a list that holds few of the caches
    // around is read whole.
    for (const int asked : {near + 33, 4096}) {
        if (complete)
            break;
        const SpatialIndex::Answer a = SpatialIndex::nearest(db, c, asked);
        if (!a.ok()) {
            n.error = a.error;
            return n;
        }
        n.ids.clear();
        n.at.clear();
        for (const SpatialIndex::Hit &h : a.hits)
            if (other(h.id, h.code))
                keep(h.id, h.at);
        complete = int(n.ids.size()) >= near || int(a.hits.size()) < asked;
    }
    if (complete)
        return n;
    struct Near {
        double km;
        qint64 id;
        GeoShapes::Point at;
    };
    std::vector<Near> all;
    if (!everyCache(db, places, n.error, [&](qint64 id, GeoShapes::Point p) {
            if (listed(id))
                all.push_back({GeoShapes::distanceKm(c, p), id, p});
        }))
        return n;
    // One more than needed, for the cache itself among them.
    const std::size_t most = std::min(all.size(), std::size_t(near) + 1);
    std::partial_sort(all.begin(), all.begin() + std::ptrdiff_t(most), all.end(),
                      [](const Near &x, const Near &y) { return x.km < y.km || (x.km == y.km && x.id < y.id); });
    n.ids.clear();
    n.at.clear();
    for (std::size_t i = 0; i < most; ++i)
        if (other(all[i].id, codeOf(db, all[i].id)))
            keep(all[i].id, all[i].at);
    return n;
}

} // namespace

MapWorker::Frame MapWorker::frameOf(sqlite3 *db, const MapClusters::CacheSet *only, const QString &code,
                                    const GeoShapes::Point *centre, int near, const MapClusters::Places *places)
{
    Frame f;
    std::vector<GeoShapes::Point> points;
    if (centre) {
        const GeoShapes::Point c = GeoShapes::normalized(*centre);
        const Neighbours n = neighboursOf(db, only, code, c, near, places);
        if (!n.error.isEmpty()) {
            f.error = n.error;
            return f;
        }
        points.push_back(c);
        for (GeoShapes::Point p : n.at) {
            // On the centre's side of the antimeridian.
            if (p.lon - c.lon > 180)
                p.lon -= 360;
            else if (p.lon - c.lon < -180)
                p.lon += 360;
            points.push_back(p);
        }
        f.near = int(n.ids.size());
        f.apart = n.ids;
        if (n.self >= 0)
            f.apart.insert(f.apart.begin(), n.self);
    } else if (!everyCache(db, places, f.error, [&](qint64 id, GeoShapes::Point p) {
                   if (!only || only->contains(id))
                       points.push_back(p);
               })) {
        return f;
    }
    if (points.empty())
        return f;
    f.found = true;
    f.box = {points[0].lat, points[0].lon, points[0].lat, points[0].lon};
    for (const GeoShapes::Point &p : points) {
        f.box.south = std::min(f.box.south, p.lat);
        f.box.north = std::max(f.box.north, p.lat);
        f.box.west = std::min(f.box.west, p.lon);
        f.box.east = std::max(f.box.east, p.lon);
    }
    return f;
}

void MapWorker::frame(quint64 number, const QString &code, GeoShapes::Point centre, int near)
{
    std::shared_ptr<State> state = m_state;
    QMetaObject::invokeMethod(
        m_context,
        [this, state, number, code, centre, near] {
            QJsonObject out{{QStringLiteral("number"), double(number)}};
            if (state->db) {
                const Frame f = frameOf(state->db.get(), state->every ? nullptr : &state->only, code,
                                        code.isEmpty() ? nullptr : &centre, near, state->currentPlaces());
                // The cache and its nearest stand apart in the views to come.
                state->apart = f.apart;
                if (f.found) {
                    out.insert(QStringLiteral("box"), QJsonArray{f.box.south, f.box.west, f.box.north, f.box.east});
                    out.insert(QStringLiteral("near"), f.near);
                }
            }
            emit framed(number, QJsonDocument(out).toJson(QJsonDocument::Compact));
        },
        Qt::QueuedConnection);
}

#include "core/database/MapWorker.h"

#include <sqlite3.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <unordered_set>

#include "core/database/CacheKind.h"
#include "core/database/SpatialIndex.h"
#include "core/platform/SqlDatabase.h"

struct MapWorker::State {
    std::shared_ptr<sqlite3> db;
    MapClusters::CacheSet only;
    bool every = false;   // no list to limit the map to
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
            emit answered(number, answer(state->db.get(), number, box, zoom, state->every ? nullptr : &state->only));
        },
        Qt::QueuedConnection);
}

QByteArray MapWorker::answer(sqlite3 *db, quint64 number, const GeoShapes::Box &box, int zoom,
                             const MapClusters::CacheSet *only)
{
    const MapClusters::View view = MapClusters::clusters(db, box, zoom, only);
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
    return json(number, view, waypoints);
}

QByteArray MapWorker::json(quint64 number, const MapClusters::View &view, const std::vector<Waypoint> &waypoints)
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
        caches.append(QJsonArray{s.code, s.at.lat, s.at.lon, CacheKinds::name(CacheKinds::fromType(s.type)), state});
    }
    QJsonArray points;
    for (const Waypoint &w : waypoints)
        points.append(QJsonArray{w.code, w.parent, w.at.lat, w.at.lon});
    out.insert(QStringLiteral("clusters"), clusters);
    out.insert(QStringLiteral("caches"), caches);
    out.insert(QStringLiteral("waypoints"), points);
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

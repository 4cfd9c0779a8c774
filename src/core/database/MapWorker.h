#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/database/MapClusters.h"
#include "core/tools/GeoShapes.h"

class QThread;
class SqlDatabase;

// What the map of a list shows of each view, worked out on a thread of its
// own with a reading connection of its own, so the window goes on while the
// library is read: the clusters and single caches of the list's caches in the
// box at the zoom (MapClusters), and from kWaypointZoom on the companion
// waypoints of the single caches. A map asks for every view it moves to, one
// after the other; a question that a later one overtook before its turn came
// is dropped unanswered, so the answers follow the map, not its past.
//
// Its connection reads the library as the program's does (SqlDatabase::
// openReader, as ReadConnections opens its own), each question in a read of
// its own: unlike the list's readers it holds no moment of the library open
// between questions (only while it reads the places below, a few turns),
// which for a window open for hours would keep the write-ahead log from
// being checkpointed; it sees every save as it is made.
//
// Once it has answered, the worker reads every cache's place into memory
// (MapClusters::Places) in the turns after, 50,000 caches a turn, and gathers the next views from
// there while the library has not changed (SQLite's data version on its
// connection says so): a view of a whole continent then costs a pass over
// memory instead of a search of the index for every cache in it. After a
// save the next view is read from the index again, and the copy is read
// anew; a view from kWholeCopyZoom out asked meanwhile has the rest of the
// copy read first.
class MapWorker : public QObject {
    Q_OBJECT
public:
    // From this zoom on the companion waypoints of the caches shown come along.
    static constexpr int kWaypointZoom = 15;
    // At most this many companion waypoints per view.
    static constexpr int kMostWaypoints = 2000;
    // A view at this zoom or further out asked while the copy of every
    // cache's place (see below) is being read waits for the rest of it, and
    // is gathered from it.
    static constexpr int kWholeCopyZoom = 8;

    struct Waypoint {
        QString code;
        QString parent;
        GeoShapes::Point at;
    };

    explicit MapWorker(QObject *parent = nullptr);
    // Waits for the question under way; the thread and its connection end.
    ~MapWorker() override;

    // The caches the map is limited to: those with these codes (the list
    // shown), found in the library as it is now. Opens the reading connection
    // from `main` (on the calling thread, which owns it) when there is none;
    // false when the library cannot be read so. Questions asked afterwards
    // are answered for these caches.
    bool showList(SqlDatabase &main, std::vector<QByteArray> codes);
    // The same for a list of every cache of the library: nothing to limit the map to.
    bool showEveryCache(SqlDatabase &main);
    // Asks for a view; `answered` follows with the same number, unless a
    // question with a higher number came before this one's turn.
    void ask(quint64 number, const GeoShapes::Box &box, int zoom);
    quint64 lastAsked() const { return m_lastAsked.load(); }
    // The caches of the list found in the library (valid once the first answer
    // after showList() came); 0 for every cache.
    std::size_t listSize() const { return m_listSize.load(); }
    // The views answered from the copy of the index the worker holds (see
    // below) and from the index itself, so far.
    quint64 answeredFromCopy() const { return m_fromCopy.load(); }
    quint64 answeredFromIndex() const { return m_fromIndex.load(); }

    // A view as the map page reads it: JSON with the question's number, the
    // zoom, the count of caches, the clusters, the caches and the waypoints.
    // A cache with a challenge rule carries its verdict (`verdicts` by code:
    // "qualifies", "close", "not", "unchecked") as a sixth value.
    static QByteArray json(quint64 number, const MapClusters::View &view, const std::vector<Waypoint> &waypoints,
                           const std::unordered_map<QString, QString> *verdicts = nullptr);
    // The view of a box at a zoom for these caches, read on this connection
    // (any thread); the caches of the box taken from `places` when given (a
    // copy of the index as the library is now on this connection).
    // The caches of `apart` are never in a cluster (MapClusters::clusters).
    static QByteArray answer(sqlite3 *db, quint64 number, const GeoShapes::Box &box, int zoom,
                             const MapClusters::CacheSet *only, const MapClusters::Places *places = nullptr,
                             const std::vector<qint64> *apart = nullptr);

    // The box a map opens on. Around a cache (`centre`, the place of the
    // cache `code`): that place and the `near` caches of the list nearest to
    // it, other than the cache itself, their longitudes taken on the centre's
    // side of the antimeridian (so the box's east may lie past 180 or its
    // west before -180). Without a centre: every cache of the list. `found`
    // is false when there is nothing to frame or the library could not be read.
    struct Frame {
        bool found = false;
        GeoShapes::Box box;
        int near = 0;          // the neighbours in the box
        // Around a cache: its waypointid and its neighbours', which the views
        // asked afterwards never gather into a cluster, so the map opens on
        // each of them drawn on its own.
        std::vector<qint64> apart;
        QString error;
    };
    // `places`, when given, is read in place of the index where every cache is looked at.
    static Frame frameOf(sqlite3 *db, const MapClusters::CacheSet *only, const QString &code,
                         const GeoShapes::Point *centre, int near, const MapClusters::Places *places = nullptr);
    // Asks for the frame of the list shown (see frameOf; no centre when
    // `code` is empty); `framed` follows with the same number, as JSON:
    // {"number", "box": [south, west, north, east], "near"}, without "box"
    // when there is nothing to frame.
    void frame(quint64 number, const QString &code, GeoShapes::Point centre, int near);

signals:
    // The answer to question `number` (JSON, see json()); an error is an answer with "error".
    void answered(quint64 number, const QByteArray &json);
    // The answer to frame().
    void framed(quint64 number, const QByteArray &json);

private:
    struct State;
    bool show(SqlDatabase &main, bool every, std::vector<QByteArray> codes);
    // Reads the copy of the index's places in turns of the thread to come, so many caches a turn.
    static constexpr int kPlacesPerStep = 50000;
    void readPlaces(const std::shared_ptr<State> &state);
    void readPlacesStep(const std::shared_ptr<State> &state);
    // Reads up to `caches` more of the copy (beginning a reading when none
    // runs); true when the copy is whole and current afterwards.
    static bool stepPlaces(State &state, int caches);
    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;              // lives on m_thread: what runs there is queued to it
    std::shared_ptr<State> m_state;            // touched on m_thread only
    std::atomic<quint64> m_lastAsked{0};
    std::atomic<std::size_t> m_listSize{0};
    std::atomic<quint64> m_fromCopy{0}, m_fromIndex{0};
    bool m_connected = false;
};

// The map of a list: its views worked out on the map's own thread, and the
// offline background read from an MBTiles file.
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "CoreTest.h"
#include "core/database/MapWorker.h"
#include "core/database/OfflineTileReader.h"
#include "core/database/OfflineTiles.h"
#include "core/database/tvDatabase.h"

namespace {

struct Placed {
    QString code;
    double lat, lon;
    bool listed;
};

// Runs the event loop until `done` holds or five seconds have passed.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

} // namespace

// 600 caches over a region, every third one in the list shown; every cache
// has a companion waypoint beside it.
struct MapOfAList : CoreLibraryTest {
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        std::mt19937 rng(31);
        const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
        auto cache = lib().connection().prepare("insert into waypoints (waypointid, gcid, latitude, longitude, type, "
                                             "foundstatus) values (?,?,?,?,?,?)");
        auto child = lib().connection().prepare("insert into childwaypoints (code, parent, latitude, longitude) values (?,?,?,?)");
        for (int id = 1; id <= 600; ++id) {
            // The first 20 lie in a small town, the rest over the region.
            const bool town = id <= 20;
            const Placed p{QStringLiteral("GC%1").arg(id, 4, 10, QLatin1Char('0')),
                           town ? uniform(46.000, 46.004) : uniform(45, 50), town ? uniform(7.000, 7.004) : uniform(5, 12),
                           id % 3 == 0};
            const QVariant values[] = {id, p.code, QString::number(p.lat, 'f', 6), QString::number(p.lon, 'f', 6),
                                       id % 2 ? "Traditional Cache" : "Multi-cache", id % 5 == 0 ? "Found" : "Not Found"};
            for (int i = 0; i < 6; ++i)
                cache->bind(i + 1, values[i]);
            ASSERT_TRUE(cache->exec()) << lib().connection().errorMessage().toStdString();
            child->bind(1, QStringLiteral("PK%1").arg(id, 4, 10, QLatin1Char('0')));
            child->bind(2, p.code);
            child->bind(3, QString::number(p.lat + 0.0001, 'f', 6));
            child->bind(4, QString::number(p.lon, 'f', 6));
            ASSERT_TRUE(child->exec());
            caches.push_back(p);
            if (p.listed)
                list.push_back(p.code.toUtf8());
        }
        ASSERT_TRUE(lib().connection().commit());
    }

    // Asks the worker and waits for the answer to this question.
    QJsonObject view(MapWorker &worker, quint64 number, const GeoShapes::Box &box, int zoom)
    {
        QByteArray got;
        auto c = QObject::connect(&worker, &MapWorker::answered, [&](quint64 n, const QByteArray &json) {
            if (n == number)
                got = json;
        });
        worker.ask(number, box, zoom);
        EXPECT_TRUE(waitFor([&] { return !got.isEmpty(); })) << "no answer to " << number;
        QObject::disconnect(c);
        return QJsonDocument::fromJson(got).object();
    }

    std::vector<Placed> caches;
    std::vector<QByteArray> list;
};

// Every cache of the list inside the box is counted once, in a cluster or
// alone, and no other cache is; at close zoom the single caches come with
// their companion waypoints and nothing else's.
TEST_F(MapOfAList, ViewsHoldExactlyTheListsCaches)
{
    MapWorker worker;
    ASSERT_TRUE(worker.showList(lib().connection(), list));
    const struct {
        const char *what;
        GeoShapes::Box box;
        int zoom;
    } cases[] = {
        {"the world", {-85, -180, 85, 180}, 0},
        {"the region", {45, 5, 50, 12}, 6},
        {"half the region", {45, 5, 47.5, 8.5}, 9},
        {"a town close up", {45.999, 6.999, 46.005, 7.005}, 17},
    };
    quint64 number = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::set<QString> inBox;
        for (const Placed &p : caches)
            if (p.listed && c.box.contains({p.lat, p.lon}))
                inBox.insert(p.code);
        const QJsonObject v = view(worker, ++number, c.box, c.zoom);
        ASSERT_FALSE(v.contains("error")) << v.value("error").toString().toStdString();
        EXPECT_EQ(v.value("number").toInt(), int(number));
        EXPECT_EQ(v.value("total").toInt(), int(inBox.size()));
        int counted = 0;
        for (const QJsonValue &cl : v.value("clusters").toArray())
            counted += cl.toArray().at(0).toInt();
        std::set<QString> singles;
        for (const QJsonValue &s : v.value("caches").toArray()) {
            const QString code = s.toArray().at(0).toString();
            EXPECT_TRUE(inBox.count(code)) << code.toStdString();
            singles.insert(code);
        }
        counted += int(singles.size());
        EXPECT_EQ(counted, int(inBox.size()));

        std::set<QString> parents;
        for (const QJsonValue &w : v.value("waypoints").toArray())
            parents.insert(w.toArray().at(1).toString());
        if (c.zoom >= MapWorker::kWaypointZoom) {
            EXPECT_FALSE(singles.empty());
            // Each single cache whose waypoint lies in the box has it along; no other cache's comes.
            for (const QString &p : parents)
                EXPECT_TRUE(singles.count(p)) << p.toStdString();
            EXPECT_GE(parents.size(), singles.size() / 2);
        } else {
            EXPECT_TRUE(parents.empty());
        }
    }
    EXPECT_EQ(worker.listSize(), list.size());

    // A new list: the next views are of its caches.
    ASSERT_TRUE(worker.showList(lib().connection(), {"GC0001", "GC0002", "GCNONE"}));
    const QJsonObject v = view(worker, ++number, {-85, -180, 85, 180}, 3);
    EXPECT_EQ(v.value("total").toInt(), 2);
    EXPECT_EQ(worker.listSize(), 2u);

    // "All": nothing limits the map.
    ASSERT_TRUE(worker.showEveryCache(lib().connection()));
    EXPECT_EQ(view(worker, ++number, {-85, -180, 85, 180}, 3).value("total").toInt(), int(caches.size()));
}

// A single cache comes with its code, place, kind and state.
TEST_F(MapOfAList, ASingleCacheSaysItsKindAndState)
{
    MapWorker worker;
    ASSERT_TRUE(worker.showList(lib().connection(), {"GC0010", "GC0005"}));
    const QJsonObject v = view(worker, 1, {45.999, 6.999, 46.005, 7.005}, 19);
    std::map<QString, QJsonArray> got;
    for (const QJsonValue &s : v.value("caches").toArray())
        got[s.toArray().at(0).toString()] = s.toArray();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got["GC0005"].at(3).toString(), "traditional");
    EXPECT_EQ(got["GC0005"].at(4).toString(), "f");
    EXPECT_EQ(got["GC0010"].at(3).toString(), "multi");
    EXPECT_EQ(got["GC0010"].at(4).toString(), "f");
    EXPECT_NEAR(got["GC0005"].at(1).toDouble(), caches[4].lat, 1e-6);
    EXPECT_NEAR(got["GC0005"].at(2).toDouble(), caches[4].lon, 1e-6);
}

// Questions asked faster than they are answered: one overtaken before its
// turn is dropped, the answers come in order, and the last is always answered.
TEST_F(MapOfAList, AnOvertakenQuestionIsDropped)
{
    MapWorker worker;
    ASSERT_TRUE(worker.showList(lib().connection(), list));
    std::vector<quint64> answered;
    QObject::connect(&worker, &MapWorker::answered, [&](quint64 n, const QByteArray &) { answered.push_back(n); });
    for (quint64 n = 1; n <= 200; ++n)
        worker.ask(n, {45, 5, 50, 12}, int(n % 12));
    ASSERT_TRUE(waitFor([&] { return !answered.empty() && answered.back() == 200; }));
    EXPECT_LT(answered.size(), 200u);
    EXPECT_TRUE(std::is_sorted(answered.begin(), answered.end()));
    EXPECT_EQ(worker.lastAsked(), 200u);
}

// After its first answer the worker holds every cache's place and answers
// from there the same as from the index, until the library is saved to: the
// view after a save is read from the index again (the save shows), and then
// from a copy read anew.
TEST_F(MapOfAList, ViewsComeFromThePlacesHeldUntilTheLibraryIsSavedTo)
{
    MapWorker worker;
    const GeoShapes::Box region{45, 5, 50, 12};
    const auto withoutNumber = [](QJsonObject v) {
        v.remove("number");
        return v;
    };
    for (const bool every : {true, false}) {
        SCOPED_TRACE(every ? "All" : "a list");
        ASSERT_TRUE(every ? worker.showEveryCache(lib().connection()) : worker.showList(lib().connection(), list));
        const quint64 fromIndex = worker.answeredFromIndex(), fromCopy = worker.answeredFromCopy();
        quint64 number = worker.lastAsked();
        // Close up first: read from the index unless the copy is held already; then from the copy, alike.
        const QJsonObject first = view(worker, ++number, region, 12);
        for (const int zoom : {12, 3, 9, 17}) {
            const QJsonObject later = view(worker, ++number, region, zoom);
            EXPECT_FALSE(later.contains("error"));
            if (zoom == 12) {
                EXPECT_EQ(withoutNumber(later), withoutNumber(first));
            }
        }
        // Every view from the copy but a close one asked before it was read.
        EXPECT_GE(worker.answeredFromCopy() - fromCopy, 4u);
        EXPECT_LE(worker.answeredFromIndex() - fromIndex, 1u);
    }
    // Both roads answer alike: the copy's view of the region beside the index's.
    const QByteArray fromCopy = MapWorker::answer(lib().connection().handle(), 1, region, 7, nullptr,
                                                  MapClusters::Places::read(lib().connection().handle()).get());
    EXPECT_EQ(fromCopy, MapWorker::answer(lib().connection().handle(), 1, region, 7, nullptr));

    // A cache saved in the region: the next view shows it, read from the
    // index, and the one after from the copy read anew.
    ASSERT_TRUE(worker.showEveryCache(lib().connection()));
    quint64 number = worker.lastAsked();
    EXPECT_EQ(view(worker, ++number, region, 6).value("total").toInt(), int(caches.size()));
    int added = 0;
    const auto save = [&] {
        ++added;
        lib().connection().execute(QStringLiteral("insert into waypoints (waypointid, gcid, latitude, longitude, type) "
                                                  "values (%1, 'GCNEW%1', '47.5', '8.5', 'Traditional Cache')")
                                       .arg(9000 + added));
        ASSERT_FALSE(lib().connection().error()) << lib().connection().errorMessage().toStdString();
        ASSERT_TRUE(lib().connection().commit());
    };
    save();
    quint64 fromIndex = worker.answeredFromIndex(), copied = worker.answeredFromCopy();
    EXPECT_EQ(view(worker, ++number, region, MapWorker::kWholeCopyZoom + 1).value("total").toInt(), int(caches.size()) + 1);
    EXPECT_EQ(worker.answeredFromIndex(), fromIndex + 1);
    EXPECT_EQ(view(worker, ++number, region, 6).value("total").toInt(), int(caches.size()) + 1);
    EXPECT_EQ(worker.answeredFromCopy(), copied + 1);
    save();
    fromIndex = worker.answeredFromIndex();
    copied = worker.answeredFromCopy();
    EXPECT_EQ(view(worker, ++number, region, 3).value("total").toInt(), int(caches.size()) + 2);
    EXPECT_EQ(worker.answeredFromIndex(), fromIndex + 1);
    EXPECT_EQ(view(worker, ++number, region, 3).value("total").toInt(), int(caches.size()) + 2);
    EXPECT_EQ(worker.answeredFromCopy(), copied + 1);
}

// ---------------------------------------------------------------- the box a map opens on

namespace {

GeoShapes::Box boxOf(const std::vector<GeoShapes::Point> &points)
{
    GeoShapes::Box b{points[0].lat, points[0].lon, points[0].lat, points[0].lon};
    for (const GeoShapes::Point &p : points) {
        b.south = std::min(b.south, p.lat);
        b.north = std::max(b.north, p.lat);
        b.west = std::min(b.west, p.lon);
        b.east = std::max(b.east, p.lon);
    }
    return b;
}

void expectBox(const GeoShapes::Box &got, const GeoShapes::Box &expected)
{
    EXPECT_NEAR(got.south, expected.south, 1e-6);
    EXPECT_NEAR(got.west, expected.west, 1e-6);
    EXPECT_NEAR(got.north, expected.north, 1e-6);
    EXPECT_NEAR(got.east, expected.east, 1e-6);
}

} // namespace

// Around a cache: it and its nearest caches of the list, never itself again
// nor a cache of no list shown; without one: every cache of the list.
TEST_F(MapOfAList, TheFrameIsTheNearestCachesOfTheListOrTheWholeList)
{
    sqlite3 *db = lib().connection().handle();
    bool ok = false;
    const MapClusters::CacheSet only = MapClusters::CacheSet::ofCodes(db, list, ok);
    ASSERT_TRUE(ok);
    for (const bool every : {false, true}) {
        SCOPED_TRACE(every ? "every cache" : "the list");
        // In the town (listed), over the region (listed), and one of no list.
        for (const std::size_t c : {std::size_t(2), std::size_t(299), std::size_t(300)}) {
            const Placed &centre = caches[c];
            SCOPED_TRACE(centre.code.toStdString());
            std::vector<std::pair<double, GeoShapes::Point>> others;
            for (const Placed &p : caches)
                if ((every || p.listed) && p.code != centre.code)
                    others.push_back({GeoShapes::distanceKm({centre.lat, centre.lon}, {p.lat, p.lon}), {p.lat, p.lon}});
            std::sort(others.begin(), others.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
            std::vector<GeoShapes::Point> expected{{centre.lat, centre.lon}};
            for (int i = 0; i < 5; ++i)
                expected.push_back(others[std::size_t(i)].second);
            const GeoShapes::Point at{centre.lat, centre.lon};
            const MapWorker::Frame f = MapWorker::frameOf(db, every ? nullptr : &only, centre.code.toLower(), &at, 5);
            ASSERT_TRUE(f.found) << f.error.toStdString();
            EXPECT_EQ(f.near, 5);
            expectBox(f.box, boxOf(expected));
        }
        std::vector<GeoShapes::Point> all;
        for (const Placed &p : caches)
            if (every || p.listed)
                all.push_back({p.lat, p.lon});
        const MapWorker::Frame whole = MapWorker::frameOf(db, every ? nullptr : &only, QString(), nullptr, 5);
        ASSERT_TRUE(whole.found);
        expectBox(whole.box, boxOf(all));
        // The same from every cache's place held in memory.
        const auto places = MapClusters::Places::read(db);
        ASSERT_TRUE(places);
        const MapWorker::Frame held = MapWorker::frameOf(db, every ? nullptr : &only, QString(), nullptr, 5, places.get());
        ASSERT_TRUE(held.found);
        expectBox(held.box, boxOf(all));
    }
    // An empty list: nothing to frame.
    const MapClusters::CacheSet none;
    EXPECT_FALSE(MapWorker::frameOf(db, &none, QString(), nullptr, 5).found);

    // Asked of the worker: the list's box as the page reads it.
    MapWorker worker;
    ASSERT_TRUE(worker.showList(lib().connection(), {"GC0001", "GC0599"}));
    QByteArray got;
    QObject::connect(&worker, &MapWorker::framed, [&](quint64 n, const QByteArray &json) {
        if (n == 7)
            got = json;
    });
    worker.frame(7, QString(), {}, 5);
    ASSERT_TRUE(waitFor([&] { return !got.isEmpty(); }));
    const QJsonArray box = QJsonDocument::fromJson(got).object().value("box").toArray();
    ASSERT_EQ(box.size(), 4);
    expectBox({box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble()},
              boxOf({{caches[0].lat, caches[0].lon}, {caches[598].lat, caches[598].lon}}));
}

// Opened on a cache, the map draws it and its five nearest each on its own,
// even where two of them lie in one cell of the grid; the other caches of
// the view still gather into clusters.
TEST_F(CoreLibraryTest, TheCacheAndItsFiveNearestAreNeverInAClusterOfTheOpeningView)
{
    // A cache, a pair of neighbours two metres apart, three more around, and
    // a crowd of eight just beyond them.
    const std::vector<Placed> placed{
        {"GCMID", 47.0, 8.0, true},       {"GCPAIR1", 47.0, 8.0040, true}, {"GCPAIR2", 47.0, 8.00403, true},
        {"GCN", 47.0030, 8.0, true},      {"GCS", 46.9970, 8.0, true},     {"GCW", 47.0, 7.9960, true},
    };
    std::vector<Placed> all = placed;
    for (int i = 0; i < 8; ++i)
        all.push_back({QStringLiteral("GCFAR%1").arg(i), 47.0060 + 0.00001 * i, 8.0060, true});
    auto insert = lib().connection().prepare("insert into waypoints (waypointid, gcid, latitude, longitude, type) values (?,?,?,?,?)");
    int id = 0;
    for (const Placed &p : all) {
        const QVariant values[] = {++id, p.code, QString::number(p.lat, 'f', 6), QString::number(p.lon, 'f', 6),
                                   "Traditional Cache"};
        for (int i = 0; i < 5; ++i)
            insert->bind(i + 1, values[i]);
        ASSERT_TRUE(insert->exec()) << lib().connection().errorMessage().toStdString();
    }
    ASSERT_TRUE(lib().connection().commit());

    MapWorker worker;
    ASSERT_TRUE(worker.showEveryCache(lib().connection()));
    QByteArray framed;
    QObject::connect(&worker, &MapWorker::framed, [&](quint64, const QByteArray &json) { framed = json; });
    worker.frame(1, "GCMID", {47.0, 8.0}, 5);
    ASSERT_TRUE(waitFor([&] { return !framed.isEmpty(); }));
    const QJsonArray box = QJsonDocument::fromJson(framed).object().value("box").toArray();
    ASSERT_EQ(box.size(), 4);
    // The closest zoom that shows the box in a view of 800 by 600 pixels, as the page opens, and the view around it.
    const GeoShapes::Box frame{box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble()};
    int zoom = MapClusters::kMaxZoom;
    while (zoom > 0 && (GeoShapes::mercatorX(frame.east, zoom) - GeoShapes::mercatorX(frame.west, zoom) > 800
                        || GeoShapes::mercatorY(frame.south, zoom) - GeoShapes::mercatorY(frame.north, zoom) > 600))
        --zoom;
    // The pair lies in one cell of the grid there.
    const auto cellOf = [zoom](double lat, double lon) {
        return std::make_pair(int(GeoShapes::mercatorX(lon, zoom) / MapClusters::kCellPixels),
                              int(GeoShapes::mercatorY(lat, zoom) / MapClusters::kCellPixels));
    };
    ASSERT_EQ(cellOf(47.0, 8.0040), cellOf(47.0, 8.00403));

    QByteArray drawn;
    QObject::connect(&worker, &MapWorker::answered, [&](quint64, const QByteArray &json) { drawn = json; });
    worker.ask(2, {46.99, 7.99, 47.01, 8.01}, zoom);
    ASSERT_TRUE(waitFor([&] { return !drawn.isEmpty(); }));
    const QJsonObject view = QJsonDocument::fromJson(drawn).object();
    std::set<QString> alone;
    for (const QJsonValue &c : view.value("caches").toArray())
        alone.insert(c.toArray().at(0).toString());
    for (const Placed &p : placed)
        EXPECT_TRUE(alone.count(p.code)) << p.code.toStdString() << " at zoom " << zoom << ": " << drawn.toStdString();
    int clustered = 0;
    for (const QJsonValue &c : view.value("clusters").toArray())
        clustered += c.toArray().at(0).toInt();
    EXPECT_EQ(clustered + int(alone.size()), int(all.size()));
    EXPECT_EQ(view.value("total").toInt(), int(all.size()));
    EXPECT_GE(clustered, 2);   // the crowd beyond still gathers
}

// A list of a few caches far from the thousands around the centre is found
// all the same; a neighbour across the antimeridian is taken on the centre's side.
TEST_F(MapOfAList, TheFrameReachesAFarListAndAcrossTheAntimeridian)
{
    auto cache = lib().connection().prepare("insert into waypoints (waypointid, gcid, latitude, longitude) values (?,?,?,?)");
    const auto add = [&](int id, const QString &code, double lat, double lon) {
        const QVariant values[] = {id, code, QString::number(lat, 'f', 6), QString::number(lon, 'f', 6)};
        for (int i = 0; i < 4; ++i)
            cache->bind(i + 1, values[i]);
        ASSERT_TRUE(cache->exec()) << lib().connection().errorMessage().toStdString();
    };
    for (int id = 1000; id < 5600; ++id)
        add(id, QStringLiteral("GCN%1").arg(id), 46.0 + (id % 70) * 0.001, 7.0 + (id / 70) * 0.001);
    add(9001, "GCE1", 10, 179.9995);
    add(9002, "GCE2", 10.001, -179.9995);
    add(9003, "GCE3", -10, 179);
    ASSERT_TRUE(lib().connection().commit());
    sqlite3 *db = lib().connection().handle();
    // Each frame found alike from the index and from every cache's place held in memory.
    const std::shared_ptr<const MapClusters::Places> places = MapClusters::Places::read(db);
    ASSERT_TRUE(places);
    const auto frameOf = [&](sqlite3 *on, const MapClusters::CacheSet *only, const QString &code, const GeoShapes::Point *at,
                             int near) {
        const MapWorker::Frame fromIndex = MapWorker::frameOf(on, only, code, at, near);
        const MapWorker::Frame held = MapWorker::frameOf(on, only, code, at, near, places.get());
        EXPECT_EQ(held.found, fromIndex.found);
        EXPECT_EQ(held.near, fromIndex.near);
        EXPECT_EQ(std::tie(held.box.south, held.box.west, held.box.north, held.box.east),
                  std::tie(fromIndex.box.south, fromIndex.box.west, fromIndex.box.north, fromIndex.box.east));
        return fromIndex;
    };
    bool ok = false;
    const MapClusters::CacheSet far = MapClusters::CacheSet::ofCodes(db, {"GCE1", "GCE2", "GCE3"}, ok);
    ASSERT_TRUE(ok);

    const GeoShapes::Point town{46.01, 7.01};
    MapWorker::Frame f = frameOf(db, &far, "GC0001", &town, 2);
    ASSERT_TRUE(f.found) << f.error.toStdString();
    EXPECT_EQ(f.near, 2);
    // The two of the three nearest the town.
    std::vector<std::pair<double, GeoShapes::Point>> d;
    for (const GeoShapes::Point p : {GeoShapes::Point{10, 179.9995}, GeoShapes::Point{10.001, -179.9995},
                                     GeoShapes::Point{-10, 179}})
        d.push_back({GeoShapes::distanceKm(town, p), p});
    std::sort(d.begin(), d.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
    // Going east from the town is the shorter way to the antimeridian.
    for (auto &[km, p] : d)
        p.lon += p.lon < 0 ? 360 : 0;
    expectBox(f.box, boxOf({town, d[0].second, d[1].second}));

    // The cache itself in the list, among thousands of no list: it is not its own neighbour.
    const MapClusters::CacheSet withItself = MapClusters::CacheSet::ofCodes(db, {"GCN1000", "GCE1", "GCE2"}, ok);
    ASSERT_TRUE(ok);
    const GeoShapes::Point first{46.0, 7.0 + (1000 / 70) * 0.001};
    f = frameOf(db, &withItself, "GCN1000", &first, 2);
    ASSERT_TRUE(f.found) << f.error.toStdString();
    EXPECT_EQ(f.near, 2);
    expectBox(f.box, {10, first.lon, first.lat, 180.0005});

    const GeoShapes::Point east{10, 179.9995};
    f = frameOf(db, &far, "GCE1", &east, 1);
    ASSERT_TRUE(f.found);
    EXPECT_EQ(f.near, 1);
    expectBox(f.box, {10, 179.9995, 10.001, 180.0005});
}

// ---------------------------------------------------------------- offline background

namespace {

// An MBTiles file of the given tiles (zoom, column, row counted from the south, bytes) and metadata.
QString mbtiles(const QString &path, const std::vector<std::tuple<int, int, int, QByteArray>> &tiles,
                const std::vector<std::pair<const char *, const char *>> &metadata)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "create table metadata (name text, value text);"
                     "create table tiles (zoom_level integer, tile_column integer, tile_row integer, tile_data blob);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *t = nullptr;
    sqlite3_prepare_v2(db, "insert into tiles values (?,?,?,?)", -1, &t, nullptr);
    for (const auto &[z, x, y, data] : tiles) {
        sqlite3_bind_int(t, 1, z);
        sqlite3_bind_int(t, 2, x);
        sqlite3_bind_int(t, 3, y);
        sqlite3_bind_blob(t, 4, data.constData(), int(data.size()), SQLITE_TRANSIENT);
        sqlite3_step(t);
        sqlite3_reset(t);
    }
    sqlite3_finalize(t);
    sqlite3_prepare_v2(db, "insert into metadata values (?,?)", -1, &t, nullptr);
    for (const auto &[name, value] : metadata) {
        sqlite3_bind_text(t, 1, name, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(t, 2, value, -1, SQLITE_TRANSIENT);
        sqlite3_step(t);
        sqlite3_reset(t);
    }
    sqlite3_finalize(t);
    sqlite3_close(db);
    return path;
}

const QByteArray kPng("\x89PNG\r\n\x1a\n-tile-", 14);

// A file made by an SQL script, as a tool that writes MBTiles files in its own way might.
QString mbtilesBy(const QString &path, const char *script)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, script, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    return path;
}

// An endless query: every whole number from 1 on.
#define ENDLESS "with recursive r(n) as (select 1 union all select n+1 from r) "

} // namespace

// Rows are counted from the south in the file and from the north by the map.
TEST_F(CoreTest, OfflineTilesAreReadWithTheirRowsTurned)
{
    const QString file = mbtiles(home() + "/alps.mbtiles",
                                 {{0, 0, 0, kPng + "0/0/0"}, {2, 1, 0, kPng + "2/1/south"}, {2, 1, 3, kPng + "2/1/north"}},
                                 {{"name", "Alps"}, {"format", "png"}, {"attribution", "<a href=\"x\">Maps & Co</a>"},
                                  {"minzoom", "0"}, {"maxzoom", "2"}});
    QString error;
    const auto tiles = OfflineTiles::open(file, &error);
    ASSERT_TRUE(tiles) << error.toStdString();
    EXPECT_EQ(tiles->tile(0, 0, 0), kPng + "0/0/0");
    EXPECT_EQ(tiles->tile(2, 1, 0), kPng + "2/1/north");
    EXPECT_EQ(tiles->tile(2, 1, 3), kPng + "2/1/south");
    EXPECT_TRUE(tiles->tile(2, 2, 2).isEmpty());
    EXPECT_TRUE(tiles->tile(2, 4, 0).isEmpty());
    EXPECT_TRUE(tiles->tile(-1, 0, 0).isEmpty());
    EXPECT_EQ(tiles->mimeType(), "image/png");
    EXPECT_EQ(tiles->attribution(), "<a href=\"x\">Maps & Co</a>");
    EXPECT_EQ(tiles->name(), "Alps");
    EXPECT_EQ(tiles->maxZoom(), 2);
}

// The zooms a file covers are those of its tiles, whatever its metadata
// says; its metadata's where the tiles do not say; every zoom where neither does.
TEST_F(CoreTest, OfflineTilesKnowTheZoomsTheirTilesSpan)
{
    using Meta = std::vector<std::pair<const char *, const char *>>;
    const struct {
        const char *what;
        std::vector<std::tuple<int, int, int, QByteArray>> tiles;
        Meta metadata;
        int lowest, highest;
    } cases[] = {
        {"tiles alone", {{3, 0, 0, kPng}, {5, 1, 1, kPng}, {4, 0, 0, kPng}}, {{"format", "png"}}, 3, 5},
        {"metadata wider than the tiles", {{3, 0, 0, kPng}, {5, 1, 1, kPng}},
         {{"format", "png"}, {"minzoom", "0"}, {"maxzoom", "14"}}, 3, 5},
        {"no tiles, metadata", {}, {{"format", "png"}, {"minzoom", "2"}, {"maxzoom", "9"}}, 2, 9},
        {"neither", {}, {{"format", "png"}}, 0, 22},
    };
    int n = 0;
    for (const auto &c : cases) {
        QString error;
        const auto tiles = OfflineTiles::open(mbtiles(home() + QStringLiteral("/zooms%1.mbtiles").arg(++n), c.tiles, c.metadata), &error);
        ASSERT_TRUE(tiles) << c.what << ": " << error.toStdString();
        EXPECT_EQ(tiles->minZoom(), c.lowest) << c.what;
        EXPECT_EQ(tiles->maxZoom(), c.highest) << c.what;
    }
}

// A file that is no MBTiles file of raster tiles is refused with a reason.
TEST_F(CoreTest, FilesThatAreNoRasterMBTilesAreRefused)
{
    sqlite3 *plain = nullptr;
    sqlite3_open((home() + "/plain.db").toUtf8().constData(), &plain);
    sqlite3_exec(plain, "create table t (a)", nullptr, nullptr, nullptr);
    sqlite3_close(plain);
    const struct {
        const char *what;
        QString path;
        const char *reason;
    } cases[] = {
        {"a text file", writeFile("notes.mbtiles", "just some text, no database at all\n"), "not an MBTiles file"},
        {"a database without tiles", home() + "/plain.db", "not an MBTiles file"},
        {"vector tiles", mbtiles(home() + "/vector.mbtiles", {{0, 0, 0, "\x1f\x8b"}}, {{"format", "pbf"}}), "raster"},
        {"no file", home() + "/missing.mbtiles", "cannot be read"},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(OfflineTiles::open(c.path, &error)) << c.what;
        EXPECT_TRUE(error.contains(c.reason)) << c.what << ": " << error.toStdString();
    }
    // A file with tiles but no format named is read by its pictures.
    const auto jpeg = OfflineTiles::open(mbtiles(home() + "/photo.mbtiles", {{0, 0, 0, "\xff\xd8\xff\xe0 jpeg"}}, {}));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->mimeType(), "image/jpeg");
}

// "metadata" and "tiles" may be views, and a view may never end: the file is
// refused, told as misbehaving, after a bounded count of steps.
TEST_F(CoreTest, OfflineFilesWhoseReadingNeverEndsAreRefused)
{
    const struct {
        const char *what;
        const char *script;
        const char *reason;
    } cases[] = {
        {"metadata without end",
         "create table tiles (zoom_level integer, tile_column integer, tile_row integer, tile_data blob);"
         "create view metadata as " ENDLESS "select 'name' as name, n as value from r;",
         "metadata does not come to an end"},
        {"metadata without end after its rows",
         "create table tiles (zoom_level integer, tile_column integer, tile_row integer, tile_data blob);"
         "create table m (name text, value text); insert into m values ('format', 'png');"
         "create view metadata as select * from m union all select name, value from m, (" ENDLESS
         "select n from r) where n < 0;",
         "metadata does not come to an end"},
        {"tiles without end",
         "create table metadata (name text, value text); insert into metadata values ('format', 'png');"
         "create view tiles as " ENDLESS
         "select 0 as zoom_level, 0 as tile_column, n as tile_row, x'89504e47' as tile_data from r;",
         "tiles does not come to an end"},
        {"tiles without end, format not named",
         "create table metadata (name text, value text);"
         "create view tiles as " ENDLESS
         "select 1 as zoom_level, 0 as tile_column, n as tile_row, x'89504e47' as tile_data from r where n < 0;",
         "tiles does not come to an end"},
    };
    for (const auto &c : cases) {
        QString error;
        bool misbehaves = false;
        const QString file = mbtilesBy(home() + "/endless.mbtiles", c.script);
        EXPECT_FALSE(OfflineTiles::open(file, &error, &misbehaves)) << c.what;
        EXPECT_TRUE(misbehaves) << c.what;
        EXPECT_TRUE(error.contains(c.reason)) << c.what << ": " << error.toStdString();
        QFile::remove(file);
    }
    // A file refused for what it is does not count as misbehaving.
    bool misbehaves = true;
    EXPECT_FALSE(OfflineTiles::open(writeFile("text.mbtiles", "no database\n"), nullptr, &misbehaves));
    EXPECT_FALSE(misbehaves);
}

// A file whose tiles end for most places but not for some (its rows of zoom
// 3 go on for ever, none of them on the map): it opens, and the
// tile that would never end is stopped at the budget. Its reader answers
// every tile asked for on its own thread and, from the first overrun on, says
// the file misbehaves and reads no more of it. (The name has characters that
// mean something in a URI.)
TEST_F(CoreTest, ATileThatNeverEndsIsStoppedAndTheReaderGivesUpTheFile)
{
    const QString file = mbtilesBy(home() + "/odd #1 ?x=%41&mode=rw.mbtiles",
                                   "create table metadata (name text, value text);"
                                   "insert into metadata values ('format', 'png'), ('name', 'Loop');"
                                   "create table t (zoom_level integer, tile_column integer, tile_row integer, tile_data blob);"
                                   "insert into t values (0, 0, 0, x'89504e470d0a1a0a'), (1, 1, 1, x'89504e470d0a1a0a01');"
                                   "create view tiles as select * from t union all select * from (" ENDLESS
                                   "select 3 as zoom_level, 0 as tile_column, n + 100 as tile_row, x'89504e47' as tile_data from r);");
    QString error;
    auto tiles = OfflineTiles::open(file, &error);
    ASSERT_TRUE(tiles) << error.toStdString();
    EXPECT_EQ(tiles->name(), "Loop");
    OfflineTiles::Read how = OfflineTiles::Read::Failed;
    EXPECT_EQ(tiles->tile(0, 0, 0, &how).size(), 8);
    EXPECT_EQ(how, OfflineTiles::Read::Found);
    EXPECT_TRUE(tiles->tile(3, 0, 2, &how).isEmpty());
    EXPECT_EQ(how, OfflineTiles::Read::Overrun);
    // The statement after an overrun has its whole budget again.
    EXPECT_EQ(tiles->tile(1, 1, 0, &how).size(), 9);
    EXPECT_EQ(how, OfflineTiles::Read::Found);
    EXPECT_TRUE(tiles->tile(2, 0, 0, &how).isEmpty());
    EXPECT_EQ(how, OfflineTiles::Read::None);

    OfflineTileReader reader(std::move(tiles));
    std::map<quint64, QByteArray> read;
    QStringList told;
    QObject::connect(&reader, &OfflineTileReader::read, [&](quint64 n, const QByteArray &tile) { read[n] = tile; });
    QObject::connect(&reader, &OfflineTileReader::misbehaves, [&](const QString &why) { told << why; });
    reader.ask(1, 0, 0, 0);
    reader.ask(2, 3, 0, 5);
    reader.ask(3, 1, 1, 0);
    reader.ask(4, 3, 0, 6);
    ASSERT_TRUE(waitFor([&] { return read.size() == 4; }));
    EXPECT_EQ(read[1].size(), 8);
    EXPECT_TRUE(read[2].isEmpty());
    EXPECT_TRUE(read[3].isEmpty()) << "read after the file misbehaved";
    EXPECT_TRUE(read[4].isEmpty());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(reader.misbehaved());
    EXPECT_TRUE(told[0].contains("does not come to an end")) << told[0].toStdString();
}

// A tile bigger than a map needs is not read: neither the one past the real
// cap nor, with a cap set lower, one past that.
TEST_F(CoreTest, TilesPastTheCapAreNotRead)
{
    const int cap = OfflineTiles::Limits().tileBytes;
    const QByteArray atCap = kPng + QByteArray(cap - kPng.size(), 'x');
    const QString file = mbtiles(home() + "/big.mbtiles",
                                 {{0, 0, 0, atCap}, {1, 0, 1, atCap + 'y'}, {1, 1, 1, kPng + QByteArray(2000, 'z')}},
                                 {{"format", "png"}});
    QString error;
    const auto tiles = OfflineTiles::open(file, &error);
    ASSERT_TRUE(tiles) << error.toStdString();
    OfflineTiles::Read how = OfflineTiles::Read::Failed;
    EXPECT_EQ(tiles->tile(0, 0, 0, &how).size(), cap);
    EXPECT_EQ(how, OfflineTiles::Read::Found);
    EXPECT_TRUE(tiles->tile(1, 0, 0, &how).isEmpty());
    EXPECT_EQ(how, OfflineTiles::Read::TooBig);
    EXPECT_EQ(tiles->tile(1, 1, 0, &how).size(), 2014);

    OfflineTiles::Limits small;
    small.tileBytes = 2000;
    const auto smallCap = OfflineTiles::open(file, &error, nullptr, small);
    ASSERT_TRUE(smallCap) << error.toStdString();
    EXPECT_TRUE(smallCap->tile(1, 1, 0, &how).isEmpty());
    EXPECT_EQ(how, OfflineTiles::Read::TooBig);
}

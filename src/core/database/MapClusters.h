#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/tools/GeoShapes.h"

class SqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

// What a map of the library shows of a box at a zoom (the zooms of web maps,
// 0 to 19): the caches in it gathered by a grid of Web-Mercator pixels, so
// that however many there are, the answer stays a few thousand items. A cell
// of the grid that holds more than one cache is a cluster, a cell with one is
// that cache. The grid is fixed to the map (not to the box), so a cache stays
// in its cluster while the map pans. Read from the index of positions
// (SpatialIndex) on the connection given, so it runs on a worker thread with
// a connection of its own.
namespace MapClusters {

using GeoShapes::Box;
using GeoShapes::Point;

inline constexpr int kCellPixels = 64;   // the side of a cell
inline constexpr int kMostCells = 4096;  // a box that holds more cells gets cells twice as large, until it holds no more
inline constexpr int kMaxZoom = 19;

// Caches by their waypointid: the caches of the list shown, that a map may be
// limited to.
class CacheSet {
public:
    void insert(qint64 id);
    bool contains(qint64 id) const
    {
        if (id >= 0 && id < kBitmapIds)
            return std::size_t(id >> 6) < m_bits.size() && (m_bits[std::size_t(id >> 6)] >> (id & 63) & 1u);
        return m_others.count(id) != 0;
    }
    std::size_t size() const { return m_count; }

    // The caches of the library that have these codes (any order; codes the
    // index does not hold are left out). `ok` is false when the library could
    // not be read (the reason in `error`).
    static CacheSet ofCodes(sqlite3 *db, const std::vector<QByteArray> &codes, bool &ok, QString *error = nullptr);
    static CacheSet ofCodes(SqlDatabase &conn, const std::vector<QByteArray> &codes, bool &ok, QString *error = nullptr);

private:
    static constexpr qint64 kBitmapIds = qint64(1) << 26;   // ids below are bits (8 MB at most)
    std::vector<std::uint64_t> m_bits;
    std::unordered_set<qint64> m_others;
    std::size_t m_count = 0;
};

// Every cache of the index of positions with its place, held in memory (16
// bytes a cache) in the order of their longitudes: a map that pans over a
// continent gathers its clusters from here instead of asking the index for
// every cache of the view again. A copy of the library at the moment it was
// read; whoever holds one tells when the library has changed since.
class Places {
public:
    struct Place {
        qint32 lon = 0, lat = 0;   // in the index's units (SpatialIndex::toUnits)
        qint64 id = 0;             // waypointid
    };
    // Every cache of the index on this connection; null when the library
    // could not be read (the reason in `error`).
    static std::shared_ptr<const Places> read(sqlite3 *db, QString *error = nullptr);
    std::size_t size() const { return m_places.size(); }
    const std::vector<Place> &places() const { return m_places; }

    // The same read a number of caches at a time, so that other questions
    // can be answered on the connection between the steps (inside one
    // transaction the caller holds open, for one moment of the library).
    class Reading {
    public:
        explicit Reading(sqlite3 *db);
        ~Reading();
        Reading(const Reading &) = delete;
        Reading &operator=(const Reading &) = delete;
        // Reads up to `caches` more; false once every cache is read or the reading failed.
        bool step(int caches);
        // Once the steps ended: the places, or null when the library could not be read (the reason in `error`).
        std::shared_ptr<const Places> take();
        QString error;

    private:
        sqlite3 *m_db;
        sqlite3_stmt *m_stmt = nullptr;
        std::shared_ptr<Places> m_out;
        bool m_failed = false;
    };

private:
    std::vector<Place> m_places;
};

struct Cluster {
    int count = 0;
    Point mean;          // the mean position of its caches
    Box bounds;          // the box its caches fill (what a zoom into it shows); may cross the antimeridian
};

// A cache alone in its cell, with what its row says of it.
struct Single {
    qint64 id = 0;       // waypointid
    QString code;
    Point at;
    QString type;
    bool found = false, own = false, corrected = false, disabled = false, archived = false;
};

struct View {
    std::vector<Cluster> clusters;
    std::vector<Single> caches;
    std::size_t total = 0;             // the caches counted: those of the clusters and the single ones
    int zoom = 0;
    double cellPixels = kCellPixels;   // the side of the cells used
    QString error;                     // why the box could not be read; empty when it was
    bool ok() const { return error.isEmpty(); }
};

// The clusters and single caches of the box (which may cross the
// antimeridian) at the zoom; every cache in the box (edges included) counts
// once. `only`, when given, limits them to its caches; the caches of
// `apart` (a few waypointids) are never gathered into a cluster.
View clusters(sqlite3 *db, const Box &box, int zoom, const CacheSet *only = nullptr,
              const std::vector<qint64> *apart = nullptr);
View clusters(SqlDatabase &conn, const Box &box, int zoom, const CacheSet *only = nullptr,
              const std::vector<qint64> *apart = nullptr);
// The same view with the caches of the box taken from `places` (a copy of
// the index as the library is now) instead of the index; the single caches'
// rows are still read on the connection. The answer is the one above.
View clusters(sqlite3 *db, const Places &places, const Box &box, int zoom, const CacheSet *only = nullptr,
              const std::vector<qint64> *apart = nullptr);

// The box made larger to whole cells of the grid at the zoom: a map that asks
// for it sees each cluster at its edge with all its caches while it pans.
Box wholeCells(const Box &box, int zoom);

} // namespace MapClusters

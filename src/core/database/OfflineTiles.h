#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// A map background kept in a file: an MBTiles file (an SQLite database with
// the tables "tiles" and "metadata") of raster tiles, read as the map asks for
// them. Its rows are numbered from the south (TMS); the map numbers them from
// the north, which tile() turns round. The file is only read.
//
// Its "tiles" and "metadata" may be views, and a view may be any query, one
// that never ends among them. So every statement on the file has a budget of
// virtual-machine steps (counted, not timed: the same file fails the same way
// on any machine) and is stopped when it spends it; a file whose metadata or
// first tile cannot be read within the budget is refused, and a tile read that
// overruns it says so (Read::Overrun). A tile larger than a map ever needs is
// not read at all (Read::TooBig), and no value the file holds may grow past
// that size either.
class OfflineTiles {
public:
    // The bounds of the work done on a file.
    struct Limits {
        // Virtual-machine steps one statement may take: plenty for a lookup
        // through the tiles' index, or a scan of a million tiles without one.
        long long steps = 5'000'000;
        // The largest tile (or value) read, in bytes.
        int tileBytes = 4 * 1024 * 1024;
    };
    // What came of a tile's reading.
    enum class Read { Found, None, TooBig, Overrun, Failed };

    ~OfflineTiles();
    OfflineTiles(const OfflineTiles &) = delete;
    OfflineTiles &operator=(const OfflineTiles &) = delete;

    // The file opened for reading; null when it is no MBTiles file of raster
    // tiles or does not answer within the limits (the reason, for the user, in
    // `error`; `misbehaves` set when it was refused for going past them).
    static std::unique_ptr<OfflineTiles> open(const QString &path, QString *error = nullptr, bool *misbehaves = nullptr);
    static std::unique_ptr<OfflineTiles> open(const QString &path, QString *error, bool *misbehaves, const Limits &limits);

    // The picture of the tile at a zoom, column and row counted from the
    // north as web maps count them; empty when the file has none there or it
    // cannot be read (why in `read`). One thread at a time.
    QByteArray tile(int zoom, int x, int y, Read *read = nullptr) const;
    // Stops the statement under way on another thread (it ends as Overrun).
    void interrupt() const;
    // The MIME type of its pictures ("image/png", "image/jpeg", "image/webp").
    QByteArray mimeType() const { return m_mime; }
    // What the file's metadata says of it; empty when it says nothing.
    QString attribution() const { return m_attribution; }
    QString name() const { return m_name; }
    QString path() const { return m_path; }
    // The lowest and highest zoom it has tiles of: read from the tiles, else
    // from its metadata, else every zoom (0 to 22).
    int minZoom() const { return m_minZoom; }
    int maxZoom() const { return m_maxZoom; }

private:
    OfflineTiles() = default;
    // Gives the next statement its full budget.
    void budget() const;
    static int progress(void *self);

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_tile = nullptr;
    Limits m_limits;
    mutable long long m_left = 0;   // the budget's calls of progress() left to the statement under way
    QString m_path;
    QByteArray m_mime = "image/png";
    QString m_attribution;
    QString m_name;
    int m_minZoom = 0;
    int m_maxZoom = 22;
};

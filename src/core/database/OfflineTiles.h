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
class OfflineTiles {
public:
    ~OfflineTiles();
    OfflineTiles(const OfflineTiles &) = delete;
    OfflineTiles &operator=(const OfflineTiles &) = delete;

    // The file opened for reading; null when it is no MBTiles file of raster
    // tiles (the reason, for the user, in `error`).
    static std::unique_ptr<OfflineTiles> open(const QString &path, QString *error = nullptr);

    // The picture of the tile at a zoom, column and row counted from the
    // north as web maps count them; empty when the file has none there.
    QByteArray tile(int zoom, int x, int y) const;
    // The MIME type of its pictures ("image/png", "image/jpeg", "image/webp").
    QByteArray mimeType() const { return m_mime; }
    // What the file's metadata says of it; empty when it says nothing.
    QString attribution() const { return m_attribution; }
    QString name() const { return m_name; }
    QString path() const { return m_path; }
    int minZoom() const { return m_minZoom; }
    int maxZoom() const { return m_maxZoom; }

private:
    OfflineTiles() = default;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_tile = nullptr;
    QString m_path;
    QByteArray m_mime = "image/png";
    QString m_attribution;
    QString m_name;
    int m_minZoom = 0;
    int m_maxZoom = 22;
};

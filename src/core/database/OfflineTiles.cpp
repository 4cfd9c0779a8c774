#include "core/database/OfflineTiles.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <algorithm>

namespace {

// The budget is spent in calls of the progress handler, one per this many steps.
constexpr int kStepsPerCall = 1000;

QString textOf(sqlite3_stmt *s, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, column)), sqlite3_column_bytes(s, column));
}

// The MIME type of a picture from its first bytes; empty for none that a map draws.
QByteArray pictureType(const QByteArray &head)
{
    if (head.startsWith("\x89PNG"))
        return "image/png";
    if (head.startsWith("\xff\xd8\xff"))
        return "image/jpeg";
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return "image/webp";
    return QByteArray();
}

} // namespace

OfflineTiles::~OfflineTiles()
{
    sqlite3_finalize(m_tile);
    sqlite3_close_v2(m_db);
}

int OfflineTiles::progress(void *self)
{
    return --static_cast<OfflineTiles *>(self)->m_left < 0 ? 1 : 0;
}

void OfflineTiles::budget() const
{
    m_left = std::max<long long>(1, m_limits.steps / kStepsPerCall);
}

void OfflineTiles::interrupt() const
{
    sqlite3_interrupt(m_db);
}

std::unique_ptr<OfflineTiles> OfflineTiles::open(const QString &path, QString *error, bool *misbehaves)
{
    return open(path, error, misbehaves, Limits());
}

std::unique_ptr<OfflineTiles> OfflineTiles::open(const QString &path, QString *error, bool *misbehaves,
                                                 const Limits &limits)
{
    if (misbehaves)
        *misbehaves = false;
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return std::unique_ptr<OfflineTiles>();
    };
    const auto overran = [&](const char *what) {
        if (misbehaves)
            *misbehaves = true;
        return fail(QCoreApplication::translate("OfflineTiles", "Reading the file's %1 does not come to an end.").arg(QLatin1String(what)));
    };
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return fail(QCoreApplication::translate("OfflineTiles", "The file cannot be read."));
    std::unique_ptr<OfflineTiles> out(new OfflineTiles);
    out->m_path = info.absoluteFilePath();
    out->m_limits = limits;
    // Read only, and immutable: no locks taken, no journal looked for, nothing
    // written beside it. The name travels as a URI, its odd characters escaped.
    const QByteArray uri = QUrl::fromLocalFile(out->m_path).toEncoded() + "?mode=ro&immutable=1";
    if (sqlite3_open_v2(uri.constData(), &out->m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
        return fail(QCoreApplication::translate("OfflineTiles", "The file is not an MBTiles file."));
    sqlite3 *db = out->m_db;
    // The file's views run as they are written but may not call functions
    // with effects outside it, and no value they make may grow past a tile's size.
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, std::max(limits.tileBytes, 1));
    sqlite3_progress_handler(db, kStepsPerCall, &OfflineTiles::progress, out.get());

    out->budget();
    int rc = sqlite3_prepare_v2(db, "select tile_data from tiles where zoom_level=?1 and tile_column=?2 and tile_row=?3",
                                -1, &out->m_tile, nullptr);
    if (rc == SQLITE_INTERRUPT)
        return overran("tables");
    if (rc != SQLITE_OK)
        return fail(QCoreApplication::translate("OfflineTiles", "The file is not an MBTiles file."));

    QHash<QString, QString> meta;
    sqlite3_stmt *m = nullptr;
    out->budget();
    rc = sqlite3_prepare_v2(db, "select name, value from metadata", -1, &m, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m);
        if (rc == SQLITE_INTERRUPT)
            return overran("tables");
        return fail(QCoreApplication::translate("OfflineTiles", "The file is not an MBTiles file: it has no metadata."));
    }
    while ((rc = sqlite3_step(m)) == SQLITE_ROW)
        meta.insert(textOf(m, 0).trimmed().toLower(), textOf(m, 1).trimmed());
    sqlite3_finalize(m);
    if (rc == SQLITE_INTERRUPT)
        return overran("metadata");
    if (rc != SQLITE_DONE)
        return fail(QCoreApplication::translate("OfflineTiles", "The file is not an MBTiles file: its metadata cannot be read."));

    // The format its metadata names, else that of a tile it holds.
    QString format = meta.value(QStringLiteral("format")).toLower();
    if (format.isEmpty()) {
        sqlite3_stmt *any = nullptr;
        out->budget();
        rc = sqlite3_prepare_v2(db, "select tile_data from tiles limit 1", -1, &any, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(any)) == SQLITE_ROW) {
            const QByteArray head(static_cast<const char *>(sqlite3_column_blob(any, 0)),
                                  std::min(sqlite3_column_bytes(any, 0), 16));
            const QByteArray type = pictureType(head);
            format = type.isEmpty() ? QStringLiteral("unknown") : QString::fromLatin1(type.mid(6));
        }
        sqlite3_finalize(any);
        if (rc == SQLITE_INTERRUPT)
            return overran("tiles");
    }
    if (format == QLatin1String("png") || format.isEmpty())
        out->m_mime = "image/png";
    else if (format == QLatin1String("jpg") || format == QLatin1String("jpeg"))
        out->m_mime = "image/jpeg";
    else if (format == QLatin1String("webp"))
        out->m_mime = "image/webp";
    else
        return fail(QCoreApplication::translate("OfflineTiles", "The file's map tiles are no pictures (%1): only raster tiles can be shown.").arg(format));

    // A lookup of a tile ends in time: the first the map asks for.
    Read first = Read::None;
    out->tile(0, 0, 0, &first);
    if (first == Read::Overrun)
        return overran("tiles");

    out->m_attribution = meta.value(QStringLiteral("attribution"));
    out->m_name = meta.value(QStringLiteral("name"));
    bool ok = false;
    const int lo = meta.value(QStringLiteral("minzoom")).toInt(&ok);
    if (ok && lo >= 0 && lo <= 22)
        out->m_minZoom = lo;
    const int hi = meta.value(QStringLiteral("maxzoom")).toInt(&ok);
    if (ok && hi >= out->m_minZoom && hi <= 22)
        out->m_maxZoom = hi;
    // The zooms its tiles span, where they can be read within the budget,
    // over what the metadata says (often nothing, or a range the tiles
    // were never made for).
    const auto tilesZoom = [&](const char *sql, int *zoom) {
        sqlite3_stmt *q = nullptr;
        out->budget();
        bool read = sqlite3_prepare_v2(db, sql, -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW
                    && sqlite3_column_type(q, 0) == SQLITE_INTEGER;
        const int z = read ? sqlite3_column_int(q, 0) : -1;
        sqlite3_finalize(q);
        read = read && z >= 0 && z <= 22;
        if (read)
            *zoom = z;
        return read;
    };
    int tilesMin = 0, tilesMax = 0;
    // Asked apart, each is one step of the tiles' index.
    if (tilesZoom("select min(zoom_level) from tiles", &tilesMin) && tilesZoom("select max(zoom_level) from tiles", &tilesMax)
        && tilesMin <= tilesMax) {
        out->m_minZoom = tilesMin;
        out->m_maxZoom = tilesMax;
    }
    return out;
}

QByteArray OfflineTiles::tile(int zoom, int x, int y, Read *read) const
{
    Read outcome = Read::None;
    QByteArray out;
    if (zoom >= 0 && zoom <= 30 && x >= 0 && y >= 0 && x < (1 << zoom) && y < (1 << zoom)) {
        sqlite3_bind_int(m_tile, 1, zoom);
        sqlite3_bind_int(m_tile, 2, x);
        sqlite3_bind_int(m_tile, 3, (1 << zoom) - 1 - y);
        budget();
        switch (sqlite3_step(m_tile)) {
        case SQLITE_ROW:
            out = QByteArray(static_cast<const char *>(sqlite3_column_blob(m_tile, 0)), sqlite3_column_bytes(m_tile, 0));
            outcome = out.isEmpty() ? Read::None : Read::Found;
            break;
        case SQLITE_DONE:
            break;
        case SQLITE_TOOBIG:
            outcome = Read::TooBig;
            break;
        case SQLITE_INTERRUPT:
            outcome = Read::Overrun;
            break;
        default:
            outcome = Read::Failed;
        }
        sqlite3_reset(m_tile);
    }
    if (read)
        *read = outcome;
    return out;
}

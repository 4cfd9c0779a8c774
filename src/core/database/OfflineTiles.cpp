#include "core/database/OfflineTiles.h"

#include <sqlite3.h>

#include <QFileInfo>

#include <algorithm>
#include <QHash>

namespace {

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

std::unique_ptr<OfflineTiles> OfflineTiles::open(const QString &path, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return std::unique_ptr<OfflineTiles>();
    };
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return fail(QStringLiteral("The file cannot be read."));
    std::unique_ptr<OfflineTiles> out(new OfflineTiles);
    out->m_path = info.absoluteFilePath();
    const QByteArray name = out->m_path.toUtf8();
    if (sqlite3_open_v2(name.constData(), &out->m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return fail(QStringLiteral("The file is not an MBTiles file."));
    if (sqlite3_prepare_v2(out->m_db,
                           "select tile_data from tiles where zoom_level=?1 and tile_column=?2 and tile_row=?3",
                           -1, &out->m_tile, nullptr)
        != SQLITE_OK)
        return fail(QStringLiteral("The file is not an MBTiles file."));

    QHash<QString, QString> meta;
    sqlite3_stmt *m = nullptr;
    if (sqlite3_prepare_v2(out->m_db, "select name, value from metadata", -1, &m, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m);
        return fail(QStringLiteral("The file is not an MBTiles file: it has no metadata."));
    }
    while (sqlite3_step(m) == SQLITE_ROW)
        meta.insert(textOf(m, 0).trimmed().toLower(), textOf(m, 1).trimmed());
    sqlite3_finalize(m);

    // The format its metadata names, else that of a tile it holds.
    QString format = meta.value(QStringLiteral("format")).toLower();
    if (format.isEmpty()) {
        sqlite3_stmt *any = nullptr;
        if (sqlite3_prepare_v2(out->m_db, "select tile_data from tiles limit 1", -1, &any, nullptr) == SQLITE_OK
            && sqlite3_step(any) == SQLITE_ROW) {
            const QByteArray head(static_cast<const char *>(sqlite3_column_blob(any, 0)),
                                  std::min(sqlite3_column_bytes(any, 0), 16));
            const QByteArray type = pictureType(head);
            format = type.isEmpty() ? QStringLiteral("unknown") : QString::fromLatin1(type.mid(6));
        }
        sqlite3_finalize(any);
    }
    if (format == QLatin1String("png") || format.isEmpty())
        out->m_mime = "image/png";
    else if (format == QLatin1String("jpg") || format == QLatin1String("jpeg"))
        out->m_mime = "image/jpeg";
    else if (format == QLatin1String("webp"))
        out->m_mime = "image/webp";
    else
        return fail(QStringLiteral("The file's map tiles are no pictures (%1): only raster tiles can be shown.").arg(format));

    out->m_attribution = meta.value(QStringLiteral("attribution"));
    out->m_name = meta.value(QStringLiteral("name"));
    bool ok = false;
    const int lo = meta.value(QStringLiteral("minzoom")).toInt(&ok);
    if (ok && lo >= 0 && lo <= 22)
        out->m_minZoom = lo;
    const int hi = meta.value(QStringLiteral("maxzoom")).toInt(&ok);
    if (ok && hi >= out->m_minZoom && hi <= 22)
        out->m_maxZoom = hi;
    return out;
}

QByteArray OfflineTiles::tile(int zoom, int x, int y) const
{
    if (zoom < 0 || zoom > 30 || x < 0 || y < 0 || x >= (1 << zoom) || y >= (1 << zoom))
        return QByteArray();
    sqlite3_bind_int(m_tile, 1, zoom);
    sqlite3_bind_int(m_tile, 2, x);
    sqlite3_bind_int(m_tile, 3, (1 << zoom) - 1 - y);
    QByteArray out;
    if (sqlite3_step(m_tile) == SQLITE_ROW)
        out = QByteArray(static_cast<const char *>(sqlite3_column_blob(m_tile, 0)), sqlite3_column_bytes(m_tile, 0));
    sqlite3_reset(m_tile);
    return out;
}

#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

#include "core/database/OfflineTiles.h"

class QThread;

// Reads an offline map file's tiles on a thread of its own, so the window
// goes on however long a tile takes: it is handed the opened file (whose
// connection it alone uses from then on) and answers each tile asked for with
// `read`. A file whose tile reading overruns its budget is said to misbehave
// (`misbehaves`, once); from then on every tile is answered empty unread.
class OfflineTileReader : public QObject {
    Q_OBJECT
public:
    explicit OfflineTileReader(std::unique_ptr<OfflineTiles> tiles, QObject *parent = nullptr);
    // Stops the reading under way; the thread and the file's connection end.
    ~OfflineTileReader() override;

    // The file, for what its metadata says (its tiles are read here only).
    const OfflineTiles &file() const { return *m_tiles; }
    // Asks for the tile at a zoom, column and row counted from the north;
    // `read` follows with the same number.
    void ask(quint64 number, int zoom, int x, int y);
    bool misbehaved() const { return m_misbehaved.load(); }

signals:
    // The tile asked for as `number`; empty when the file has none there, or
    // it is too big, or it could not be read.
    void read(quint64 number, const QByteArray &tile);
    // The file overran its budget reading a tile; `why` is for the user.
    void misbehaves(const QString &why);

private:
    std::unique_ptr<OfflineTiles> m_tiles;
    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;   // lives on m_thread: what runs there is queued to it
    std::atomic<bool> m_misbehaved{false};
    std::atomic<bool> m_stopping{false};
};

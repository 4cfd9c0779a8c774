/*
 * Runs every tile read of an offline map file on one thread of its own. The constructor starts
 * that thread with a context object living on it; ask() queues a closure to that object, and the
 * closure answers with read(), or with misbehaves() once. The destructor raises m_stopping and
 * interrupts the file, so asks still queued end without an answer before the thread is joined and
 * deleted.
 */
#include "core/database/OfflineTileReader.h"

#include <QCoreApplication>

#include <QThread>

OfflineTileReader::OfflineTileReader(std::unique_ptr<OfflineTiles> tiles, QObject *parent)
    : QObject(parent), m_tiles(std::move(tiles))
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("OfflineTileReader"));
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread->start();
}

OfflineTileReader::~OfflineTileReader()
{
    // Tiles still asked for go unread; the one under way is stopped.
    m_stopping.store(true);
    if (m_tiles)
        m_tiles->interrupt();
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void OfflineTileReader::ask(quint64 number, int zoom, int x, int y)
{
    QMetaObject::invokeMethod(
        m_context,
        [this, number, zoom, x, y] {
            if (m_stopping.load())
                return;
            QByteArray tile;
            if (m_tiles && !m_misbehaved.load()) {
                OfflineTiles::Read how = OfflineTiles::Read::None;
                tile = m_tiles->tile(zoom, x, y, &how);
                // The exchange lets only the first overrun emit misbehaves(). An overrun that
                // comes while stopping is the destructor's interrupt, not the file's fault, so it
                // says nothing.
                if (how == OfflineTiles::Read::Overrun && !m_stopping.load() && !m_misbehaved.exchange(true))
                    emit misbehaves(QCoreApplication::translate("OfflineTiles", "Reading a tile of the file does not come to an end."));
            }
            emit read(number, tile);
        },
        Qt::QueuedConnection);
}

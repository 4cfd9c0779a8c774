#include "core/export/GarminDriveSend.h"

#include <QTimer>

#include "core/Library.h"
#include "core/export/ExportQueries.h"
#include "core/export/ExportText.h"
#include "core/export/GgzExportJob.h"
#include "core/export/GpxExportJob.h"

GarminDriveSend::GarminDriveSend(Library &library, const GarminDrive::Device &device, const GpxWriter::Options &options,
                                 const QString &name, Kind kind, const QDateTime &now, QObject *parent)
    : QObject(parent), m_library(library), m_device(device), m_options(options), m_name(name), m_kind(kind), m_now(now)
{
    m_options.stripGC = false;
    const bool ggz = kind == Kind::Ggz;
    m_fileName = ExportText::fileNameWithExtension(name, ggz ? QStringLiteral(".ggz") : QStringLiteral(".gpx"),
                                                   QStringLiteral("Caches"));
    m_folderPath = ggz ? GarminDrive::GgzPath : device.gpxPath;
}

GarminDriveSend::~GarminDriveSend() = default;

bool GarminDriveSend::prepare()
{
    m_running = true;
    m_result = GarminDrive::SendResult();
    m_target = std::make_unique<GarminDrive::Target>(m_device, m_folderPath, m_fileName);
    m_result.file = m_target->file();
    if (!m_target->ok()) {
        m_result.reason = m_target->reason();
        return false;
    }
    if (m_kind == Kind::Ggz)
        m_job = std::make_unique<GgzExportJob>(m_library, m_options, m_target->path(), m_now);
    else
        m_job = std::make_unique<GpxExportJob>(m_library, m_options, m_target->path());
    m_job->setFollowLinks(false);
    // With photos the caches are the first half of the way.
    connect(m_job.get(), &GpxExportJob::progress, this, [this](int percent) { emit progress(m_photos ? percent / 2 : percent); });
    connect(m_job.get(), &CooperativeJob::finished, this, &GarminDriveSend::complete);
    return true;
}

void GarminDriveSend::setPhotos(PhotosOf photosOf, qint64 budget, GarminPhotos::FreeSpace freeSpace)
{
    m_photos = std::move(photosOf);
    m_budget = budget;
    m_freeSpace = std::move(freeSpace);
}

void GarminDriveSend::run()
{
    if (m_running)
        return;
    m_stepping = true;
    if (prepare())
        m_job->run();
    else
        QTimer::singleShot(0, this, &GarminDriveSend::complete);
}

void GarminDriveSend::runToEnd()
{
    if (m_running)
        return;
    m_stepping = false;
    if (prepare())
        m_job->runToEnd();
    else
        complete();
}

void GarminDriveSend::cancel()
{
    if (!m_running)
        return;
    if (m_job && m_job->isRunning()) {
        m_job->cancel();   // finishes at once
        return;
    }
    if (m_writer) {
        m_writer->cancel();   // ends at the next turn, after the photo being written
        return;
    }
    m_result.cancelled = true;
    complete();
}

void GarminDriveSend::complete()
{
    if (!m_running)
        return;
    if (m_job) {
        const GpxExportJob::Result &r = m_job->result();
        m_result.ok = r.ok;
        m_result.cancelled = r.cancelled;
        m_result.reason = r.reason;
        m_result.caches = r.caches;
        m_result.companions = r.companions;
        if (r.ok)
            ExportQueries::markExported(m_library.connection(), r.ids, m_now);
        // A GGZ file holds caches only: their waypoints go beside it, as a GPX file of waypoints.
        if (r.ok && m_kind == Kind::Ggz) {
            const GarminDrive::WaypointsResult w = GarminDrive::sendWaypoints(m_library, m_device, m_options, m_name);
            m_result.companions = w.waypoints;
            m_result.waypointsFile = w.file;
            m_result.waypointsReason = w.reason;
        }
    }
    const QList<qint64> ids = m_job ? m_job->result().ids : QList<qint64>();
    m_target.reset();   // the folder closed
    if (m_result.ok && m_photos && !m_writer) {
        startPhotos(ids);
        return;
    }
    end();
}

void GarminDriveSend::startPhotos(const QList<qint64> &ids)
{
    m_writer = std::make_unique<GarminPhotos::Writer>(m_device, m_fileName,
                                                      m_photos(ExportQueries::codesOf(m_library.connection(), ids)),
                                                      m_budget, m_freeSpace);
    if (!m_stepping) {
        while (m_writer->step()) {
        }
        end();
        return;
    }
    QTimer::singleShot(0, this, &GarminDriveSend::photoStep);
}

void GarminDriveSend::photoStep()
{
    if (!m_writer)
        return;
    if (m_writer->step()) {
        emit progress(50 + m_writer->percent() / 2);
        QTimer::singleShot(0, this, &GarminDriveSend::photoStep);
        return;
    }
    end();
}

void GarminDriveSend::end()
{
    if (m_writer) {
        m_photosResult = m_writer->finish();
        m_writer.reset();
    }
    m_running = false;
    emit finished();
}


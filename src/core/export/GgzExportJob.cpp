/*
 * Plugs the GGZ writer into the GPX export job. The job's factory builds a GgzFileWriter, which
 * passes steps, cancel and counts on to GgzWriter and names the GPX files inside after the target
 * file. writeNow runs a whole job on the caller's stack. finish can add a waypoints file beside
 * the GGZ once the GGZ is written.
 */
#include "core/export/GgzExportJob.h"

#include <QFileInfo>

#include "core/Library.h"
#include "core/export/GarminDrive.h"

namespace {

// The GGZ writer as an export job drives it: the GPX files inside are named
// after the file.
class GgzFileWriter : public ExportFileWriter {
public:
    GgzFileWriter(Library &library, const GpxWriter::Options &options, const QDateTime &now,
                  const GgzWriter::Limits &limits, int threads, const QString &file)
        : m_writer(library, options, now, limits), m_file(file)
    {
        m_writer.setThreads(threads);
    }
    bool begin(QIODevice *out) override
    {
        // completeBaseName drops only the last suffix, so "trip.a.ggz" gives inner files
        // "trip.a_1.gpx", "trip.a_2.gpx". A name such as ".ggz" leaves nothing, which gives
        // "Caches".
        QString stem = QFileInfo(m_file).completeBaseName();
        if (stem.isEmpty())
            stem = QStringLiteral("Caches");
        return m_writer.begin(out, stem);
    }
    bool step() override { return m_writer.step(); }
    bool finish() override { return m_writer.finish(); }
    void cancel() override { m_writer.cancel(); }
    int cacheCount() const override { return m_writer.cacheCount(); }
    int cachesWritten() const override { return m_writer.cachesWritten(); }
    int companionsWritten() const override { return 0; }   // the index has no place for them
    QList<qint64> writtenIds() const override { return m_writer.writtenIds(); }
    QString lostCharactersText() const override { return m_writer.lostCharactersText(); }
    QString reason() const override { return m_writer.reason(); }

private:
    GgzWriter m_writer;
    QString m_file;
};

} // namespace

GgzExportJob::GgzExportJob(Library &library, const GpxWriter::Options &options, const QString &file, const QDateTime &now,
                           QObject *parent)
    : GpxExportJob(
          options, file,
          [this, library = &library, options, now, file] {
              return std::make_unique<GgzFileWriter>(*library, options, now, m_limits, m_threads, file);
          },
          parent),
      m_library(&library)
{
}

GgzExportJob::~GgzExportJob() = default;

GgzExportJob::Result GgzExportJob::writeNow(Library &library, const GpxWriter::Options &options, const QString &file,
                                            const QDateTime &now, bool followLinks, bool waypointsBeside)
{
    GgzExportJob job(library, options, file, now);
    job.setFollowLinks(followLinks);
    job.setWaypointsBeside(waypointsBeside);
    job.runToEnd();
    return job.result();
}


void GgzExportJob::finish()
{
    // The base class fills the result first. The waypoints file is written only after a successful
    // GGZ.
    GpxExportJob::finish();
    Result &r = resultToFill();
    if (!r.ok || !m_waypointsBeside)
        return;
    // A failed waypoints write leaves r.ok true and only fills waypointsReason, so the GGZ still
    // counts as written.
    const GarminDrive::WaypointsResult w = GarminDrive::writeWaypointsBeside(*m_library, options(), r.file);
    r.companions = w.waypoints;
    r.waypointsFile = w.file;
    r.waypointsReason = w.ok ? QString() : w.reason;
}

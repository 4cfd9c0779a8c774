#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

#include "core/export/GgzWriter.h"
#include "core/export/GpxExportJob.h"

// A Garmin GGZ file written as a cooperative job: one cache a step, through
// the checked write, so the file appears whole or not at all. A cancel or a
// failure leaves no file and an earlier file of that name as it was. When
// texts lost characters XML cannot carry, the user is told once, after the
// file is written.
class GgzExportJob : public GpxExportJob {
    Q_OBJECT
public:
    // Writes the caches of `library`.
    GgzExportJob(Library &library, const GpxWriter::Options &options, const QString &file, const QDateTime &now,
                 QObject *parent = nullptr);
    ~GgzExportJob() override;

    // The size limits of the GPX files inside (before run()).
    void setLimits(const GgzWriter::Limits &limits) { m_limits = limits; }
    // How many threads write the caches (before run(); GgzWriter::setThreads).
    void setThreads(int threads) { m_threads = threads; }
    // Whether the companion and own waypoints of the caches go beside the file,
    // as "<name> waypoints.gpx" (GarminDrive::writeWaypointsBeside), once it
    // is written; the result counts them as its companions.
    void setWaypointsBeside(bool beside) { m_waypointsBeside = beside; }

    // The whole file at once, on the caller's stack (no event loop runs).
    static Result writeNow(Library &library, const GpxWriter::Options &options, const QString &file,
                           const QDateTime &now, bool followLinks = true, bool waypointsBeside = false);

protected:
    void finish() override;

private:
    Library *m_library;
    bool m_waypointsBeside = false;
    GgzWriter::Limits m_limits;
    int m_threads = 0;
};

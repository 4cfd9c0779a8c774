#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

#include "core/export/GgzWriter.h"
#include "core/export/GpxExportJob.h"
#include "core/platform/CooperativeJob.h"

class CheckedFile;

// A Garmin GGZ file written as a cooperative job: one cache a step, through
// the checked write, so the file appears whole or not at all. A cancel or a
// failure leaves no file and an earlier file of that name as it was. When
// texts lost characters XML cannot carry, the user is told once, after the
// file is written.
class GgzExportJob : public CooperativeJob {
    Q_OBJECT
public:
    using Result = GpxExportJob::Result;

    GgzExportJob(const GpxWriter::Options &options, const QString &file, const QDateTime &now, QObject *parent = nullptr);
    ~GgzExportJob() override;

    // Stops the job before its next cache and drops the file.
    void cancel();
    const Result &result() const { return m_result; }
    // The size limits of the GPX files inside (before run()).
    void setLimits(const GgzWriter::Limits &limits) { m_limits = limits; }
    // Whether a link at the file's place is written through (the default) or replaced (CheckedFile).
    void setFollowLinks(bool follow) { m_followLinks = follow; }

    // The whole file at once, on the caller's stack (no event loop runs).
    static Result writeNow(const GpxWriter::Options &options, const QString &file, const QDateTime &now,
                           bool followLinks = true);

signals:
    // The share of the caches written, 0 to 100, as it changes.
    void progress(int percent);

protected:
    void begin() override;
    bool step() override;
    void finish() override;

private:
    GpxWriter::Options m_options;
    QDateTime m_now;
    GgzWriter::Limits m_limits;
    std::unique_ptr<GgzWriter> m_writer;
    std::unique_ptr<CheckedFile> m_file;
    Result m_result;
    bool m_begun = false;
    int m_percent = -1;
    bool m_followLinks = true;
};

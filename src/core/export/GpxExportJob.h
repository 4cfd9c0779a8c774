#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "core/export/GpxWriter.h"
#include "core/platform/CooperativeJob.h"

class CheckedFile;

// A GPX file written as a cooperative job: one cache a step, through the
// checked write, so the file appears whole or not at all. A cancel leaves
// no file and an earlier file of that name as it was. When texts lost
// characters XML cannot carry, the user is told once, after the file is written.
class GpxExportJob : public CooperativeJob {
    Q_OBJECT
public:
    struct Result {
        bool ok = false;
        bool cancelled = false;
        QString file;
        QString reason;           // why the file could not be written
        int caches = 0;           // caches written
        int companions = 0;       // their companion waypoints written
        QList<qint64> ids;        // their row ids (waypointid)
        QString lostCharacters;   // what was said about characters left out
    };

    GpxExportJob(const GpxWriter::Options &options, const QString &file, QObject *parent = nullptr);
    ~GpxExportJob() override;

    // Stops the job before its next cache and drops the file.
    void cancel();
    const Result &result() const { return m_result; }
    const GpxWriter::Options &options() const { return m_options; }

    // Whether a link at the file's place is written through (the default) or replaced (CheckedFile).
    void setFollowLinks(bool follow) { m_followLinks = follow; }

    // The whole file at once, on the caller's stack (no event loop runs).
    static Result writeNow(const GpxWriter::Options &options, const QString &file, bool followLinks = true);

signals:
    // The share of the caches written, 0 to 100, as it changes.
    void progress(int percent);

protected:
    void begin() override;
    bool step() override;
    void finish() override;

private:
    GpxWriter::Options m_options;
    std::unique_ptr<GpxWriter> m_writer;
    std::unique_ptr<CheckedFile> m_file;
    Result m_result;
    bool m_begun = false;
    int m_percent = -1;
    bool m_followLinks = true;
};

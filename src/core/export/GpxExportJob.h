#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "core/export/GpxWriter.h"
#include "core/platform/CooperativeJob.h"

class CheckedFile;
class Library;
class QIODevice;

// What an export job writes into its file, one cache a step (a GPX file, a
// GGZ file).
class ExportFileWriter {
public:
    virtual ~ExportFileWriter() = default;
    virtual bool begin(QIODevice *out) = 0;
    virtual bool step() = 0;
    virtual bool finish() = 0;
    virtual int cacheCount() const = 0;
    virtual int cachesWritten() const = 0;
    virtual int companionsWritten() const = 0;
    virtual QList<qint64> writtenIds() const = 0;
    virtual QString lostCharactersText() const = 0;
    // Why the writing failed, when the writer knows better than the file.
    virtual QString reason() const = 0;
    // Stops what the writer runs beside the caller (the job was cancelled).
    virtual void cancel() {}
};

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
        // A GGZ file's waypoints written beside it (GgzExportJob::setWaypointsBeside):
        QString waypointsFile;    // the file written, or that could not be; empty when none was needed
        QString waypointsReason;  // why it could not be written
    };

    // Writes the caches of `library`.
    GpxExportJob(Library &library, const GpxWriter::Options &options, const QString &file, QObject *parent = nullptr);
    ~GpxExportJob() override;

    // Stops the job before its next cache and drops the file.
    void cancel();
    const Result &result() const { return m_result; }
    const GpxWriter::Options &options() const { return m_options; }

    // Whether a link at the file's place is written through (the default) or replaced (CheckedFile).
    void setFollowLinks(bool follow) { m_followLinks = follow; }

    // The whole file at once, on the caller's stack (no event loop runs).
    static Result writeNow(Library &library, const GpxWriter::Options &options, const QString &file,
                           bool followLinks = true);

signals:
    // The share of the caches written, 0 to 100, as it changes.
    void progress(int percent);

protected:
    // A job whose file another writer fills (GgzExportJob).
    GpxExportJob(const GpxWriter::Options &options, const QString &file,
                 std::function<std::unique_ptr<ExportFileWriter>()> makeWriter, QObject *parent);
    void begin() override;
    bool step() override;
    void finish() override;
    Result &resultToFill() { return m_result; }

private:
    GpxWriter::Options m_options;
    std::function<std::unique_ptr<ExportFileWriter>()> m_makeWriter;
    std::unique_ptr<ExportFileWriter> m_writer;
    std::unique_ptr<CheckedFile> m_file;
    Result m_result;
    bool m_begun = false;
    int m_percent = -1;
    bool m_followLinks = true;
};

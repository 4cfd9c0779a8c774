/*
 * Runs a file export as a cooperative job: begin opens a checked file and makes the writer, each
 * step writes one item and emits progress when the whole percentage changes, and finish commits or
 * cancels the file and fills the result with counts, ids and a reason. GpxFileWriter adapts
 * GpxWriter to ExportFileWriter; other writers come in through the protected constructor's
 * factory.
 */
#include "core/export/GpxExportJob.h"

#include <QCoreApplication>

#include "core/Library.h"
#include "core/platform/CheckedFile.h"
#include "core/platform/Notice.h"

namespace {

// The GPX writer as an export job drives it.
class GpxFileWriter : public ExportFileWriter {
public:
    GpxFileWriter(Library &library, const GpxWriter::Options &options) : m_writer(library, options) {}
    bool begin(QIODevice *out) override { return m_writer.begin(out); }
    bool step() override { return m_writer.step(); }
    bool finish() override { return m_writer.finish(); }
    int cacheCount() const override { return m_writer.cacheCount(); }
    int cachesWritten() const override { return m_writer.cachesWritten(); }
    int companionsWritten() const override { return m_writer.companionsWritten(); }
    QList<qint64> writtenIds() const override { return m_writer.writtenIds(); }
    QString lostCharactersText() const override { return m_writer.lostCharactersText(); }
    // GpxWriter gives no reason of its own, so finish falls back to the file's reason or the
    // generic message.
    QString reason() const override { return QString(); }

private:
    GpxWriter m_writer;
};

} // namespace

GpxExportJob::GpxExportJob(Library &library, const GpxWriter::Options &options, const QString &file, QObject *parent)
    : GpxExportJob(
          options, file, [library = &library, options] { return std::make_unique<GpxFileWriter>(*library, options); },
          parent)
{
}

GpxExportJob::GpxExportJob(const GpxWriter::Options &options, const QString &file,
                           std::function<std::unique_ptr<ExportFileWriter>()> makeWriter, QObject *parent)
    : CooperativeJob(parent), m_options(options), m_makeWriter(std::move(makeWriter))
{
    m_result.file = file;
}

GpxExportJob::~GpxExportJob() = default;

void GpxExportJob::begin()
{
    m_file = std::make_unique<CheckedFile>(m_result.file);
    m_file->setFollowLinks(m_followLinks);
    m_writer = m_makeWriter();
    if (!m_file->open()) {
        m_result.reason = m_file->reason();
        return;
    }
    // A failed begin is kept, not acted on here: step then writes nothing and finish still closes
    // the document and reports the failure.
    m_begun = m_writer->begin(m_file.get());
}

bool GpxExportJob::step()
{
    // Stops once begin failed or a write to the file failed, so no more caches go into a file that
    // will be dropped.
    if (!m_begun || m_file->failed())
        return false;
    if (!m_writer->step())
        return false;
    const int count = m_writer->cacheCount();
    // Widened to 64 bits before multiplying by 100 so a large count cannot overflow int; e.g. 37
    // of 400 written gives 3700 / 400 = 9.
    const int percent = count > 0 ? int(qint64(m_writer->cachesWritten()) * 100 / count) : 0;
    if (percent != m_percent) {
        m_percent = percent;
        emit progress(percent);
    }
    return true;
}

void GpxExportJob::finish()
{
    if (!m_file->isOpen()) {
        m_result.ok = false;   // never opened: the reason is known
        return;
    }
    // The writer's finish runs before m_begun is checked, so the document is ended whatever begin
    // returned.
    const bool written = m_writer->finish() && m_begun;
    // The file is committed only after a successful write; otherwise it is cancelled, leaving no
    // partial file.
    m_result.ok = written && m_file->commit();
    if (!written)
        m_file->cancel();
    // Reasons are tried in order (file, writer, generic text), each only while the reason is still
    // empty, so the most specific known cause wins.
    if (!m_result.ok && m_result.reason.isEmpty())
        m_result.reason = m_file->reason();
    if (!m_result.ok && m_result.reason.isEmpty())
        m_result.reason = m_writer->reason();
    if (!m_result.ok && m_result.reason.isEmpty())
        m_result.reason = QCoreApplication::translate("GpxExportJob", "The caches could not be read from the library.");
    m_result.caches = m_writer->cachesWritten();
    m_result.companions = m_writer->companionsWritten();
    m_result.ids = m_writer->writtenIds();
    // Lost characters are told only for a file actually written.
    if (m_result.ok) {
        m_result.lostCharacters = m_writer->lostCharactersText();
        if (!m_result.lostCharacters.isEmpty())
            Notice::tell(m_result.lostCharacters);
    }
}

void GpxExportJob::cancel()
{
    // A job that is not running has nothing to stop, and its result stays as it was.
    if (!isRunning())
        return;
    if (m_writer)
        m_writer->cancel();
    if (m_file)
        m_file->cancel();
    m_result.ok = false;
    m_result.cancelled = true;
    kill();
}

GpxExportJob::Result GpxExportJob::writeNow(Library &library, const GpxWriter::Options &options, const QString &file,
                                            bool followLinks)
{
    GpxExportJob job(library, options, file);
    job.setFollowLinks(followLinks);
    // Runs every step on the caller's stack before returning the result.
    job.runToEnd();
    return job.result();
}


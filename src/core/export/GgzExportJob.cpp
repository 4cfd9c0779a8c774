#include "core/export/GgzExportJob.h"

#include <QFileInfo>

#include "core/platform/CheckedFile.h"
#include "core/platform/Notice.h"

GgzExportJob::GgzExportJob(const GpxWriter::Options &options, const QString &file, const QDateTime &now, QObject *parent)
    : CooperativeJob(parent), m_options(options), m_now(now)
{
    m_result.file = file;
}

GgzExportJob::~GgzExportJob() = default;

void GgzExportJob::begin()
{
    m_file = std::make_unique<CheckedFile>(m_result.file);
    m_file->setFollowLinks(m_followLinks);
    m_writer = std::make_unique<GgzWriter>(m_options, m_now, m_limits);
    if (!m_file->open()) {
        m_result.reason = m_file->reason();
        return;
    }
    // The GPX files inside are named after the file.
    QString stem = QFileInfo(m_result.file).completeBaseName();
    if (stem.isEmpty())
        stem = QStringLiteral("Caches");
    m_begun = m_writer->begin(m_file.get(), stem);
}

bool GgzExportJob::step()
{
    if (!m_begun || m_file->failed())
        return false;
    if (!m_writer->step())
        return false;
    const int count = m_writer->cacheCount();
    const int percent = count > 0 ? int(qint64(m_writer->cachesWritten()) * 100 / count) : 0;
    if (percent != m_percent) {
        m_percent = percent;
        emit progress(percent);
    }
    return true;
}

void GgzExportJob::finish()
{
    if (!m_file->isOpen()) {
        m_result.ok = false;   // never opened: the reason is known
        return;
    }
    const bool written = m_writer->finish() && m_begun;
    m_result.ok = written && m_file->commit();
    if (!written)
        m_file->cancel();
    if (!m_result.ok && m_result.reason.isEmpty())
        m_result.reason = m_file->reason();
    if (!m_result.ok && m_result.reason.isEmpty())
        m_result.reason = m_writer->reason();
    if (!m_result.ok && m_result.reason.isEmpty())
        m_result.reason = QStringLiteral("The caches could not be read from the library.");
    m_result.caches = m_writer->cachesWritten();
    m_result.ids = m_writer->writtenIds();
    if (m_result.ok) {
        m_result.lostCharacters = m_writer->lostCharactersText();
        if (!m_result.lostCharacters.isEmpty())
            Notice::tell(m_result.lostCharacters);
    }
}

void GgzExportJob::cancel()
{
    if (!isRunning())
        return;
    if (m_file)
        m_file->cancel();
    m_result.ok = false;
    m_result.cancelled = true;
    kill();
}

GgzExportJob::Result GgzExportJob::writeNow(const GpxWriter::Options &options, const QString &file, const QDateTime &now,
                                            bool followLinks)
{
    GgzExportJob job(options, file, now);
    job.setFollowLinks(followLinks);
    job.runToEnd();
    return job.result();
}

#include "workspace/ImageFetchJob.h"

#include <QCoreApplication>
#include <QTimer>

#include "core/Library.h"
#include "core/database/CacheQueries.h"
#include "core/images/ImageStore.h"
#include "core/images/ListingImages.h"

ImageFetchJob::ImageFetchJob(Library &library, const QStringList &codes, const QString &listName,
                             const ImageCommands::Options &options, QObject *parent)
    : QObject(parent), m_library(library), m_codes(codes), m_listName(listName), m_options(options)
{
}

ImageFetchJob::~ImageFetchJob()
{
    if (m_fetcher)
        m_fetcher->cancel();
}

QDateTime ImageFetchJob::now() const
{
    return m_options.now ? m_options.now() : QDateTime::currentDateTimeUtc();
}

void ImageFetchJob::start()
{
    if (m_running)
        return;
    m_running = true;
    m_ended = false;
    m_report = ImageCommands::Report();
    m_codeOf.clear();
    m_total = m_done = 0;

    QStringList codes = m_codes;
    if (codes.isEmpty()) {
        if (!Commands::holdsList(m_library, m_listName)) {
            m_report.problem = Commands::noList(m_listName);
            QTimer::singleShot(0, this, &ImageFetchJob::end);
            return;
        }
        const std::optional<QStringList> listed = CacheQueries::listCodes(m_library, m_listName);
        if (!listed) {
            m_report.problem = QCoreApplication::translate("ImageCommands", "The list \"%1\" cannot be read.").arg(m_listName);
            QTimer::singleShot(0, this, &ImageFetchJob::end);
            return;
        }
        codes = *listed;
    }
    m_store = std::make_unique<ImageStore>(ImageStore::folderOf(m_library.path()));
    m_store->setCap(m_options.storeCap);
    QStringList wanted;
    for (const QString &code : codes) {
        const auto images = ListingImages::of(m_library, code);
        if (!images)
            continue;
        ++m_report.caches;
        for (const ListingImages::Image &i : *images) {
            if (i.isFile()) {
                ++m_report.files;
                continue;
            }
            if (m_codeOf.contains(i.address))
                continue;
            m_codeOf.insert(i.address, code);
            ++m_report.images;
            if (m_store->holds(i.address))
                ++m_report.kept;
            else
                wanted << i.address;
        }
    }
    m_total = int(wanted.size());
    if (wanted.isEmpty()) {
        QTimer::singleShot(0, this, &ImageFetchJob::end);
        return;
    }
    m_fetcher = new ImageFetcher(m_options.fetch, this);
    connect(m_fetcher, &ImageFetcher::fetched, this, &ImageFetchJob::fetched);
    connect(m_fetcher, &ImageFetcher::idle, this, &ImageFetchJob::end);
    emit progress(0, m_total);
    for (const QString &address : wanted)
        m_fetcher->fetch(address);
}

void ImageFetchJob::fetched(const ImageFetcher::Result &result)
{
    if (m_ended)
        return;
    if (result.ok) {
        QString problem;
        if (m_store->keep(result.address, result.bytes, result.facts, now(), &problem)) {
            ++m_report.fetched;
            m_report.bytes += result.bytes.size();
            const auto kept = m_store->find(result.address);
            emit imageKept(result.address, kept ? kept->file : QString(), result.facts.width, result.facts.height);
        } else {
            // The store cannot be written (a full disk): nothing more is fetched.
            m_report.failed.push_back({m_codeOf.value(result.address), result.address, problem});
            m_report.problem = problem;
            ++m_done;
            emit progress(m_done, m_total);
            m_fetcher->cancel();
            end();
            return;
        }
    } else {
        m_report.failed.push_back({m_codeOf.value(result.address), result.address, result.why});
    }
    ++m_done;
    emit progress(m_done, m_total);
}

void ImageFetchJob::cancel()
{
    if (!m_running || m_ended)
        return;
    if (m_fetcher)
        m_fetcher->cancel();
    m_report.cancelled = true;
    end();
}

void ImageFetchJob::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_running = false;
    if (m_fetcher) {
        m_fetcher->disconnect(this);
        m_fetcher->deleteLater();
        m_fetcher = nullptr;
    }
    m_store.reset();
    emit finished();
}

#include "workspace/ImageCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include "core/Library.h"
#include "core/platform/EndingSignals.h"
#include "core/images/ImageStore.h"
#include "settings/Preferences.h"
#include "workspace/ImageFetchJob.h"

namespace ImageCommands {

namespace {

QString megabytes(qint64 bytes)
{
    return QLocale::c().toString(double(bytes) / (1024.0 * 1024.0), 'f', bytes < 10 * 1024 * 1024 ? 1 : 0);
}

Q_GLOBAL_STATIC(QThreadPool, looking)

QThreadPool *lookingPool()
{
    QThreadPool *pool = looking();
    pool->setMaxThreadCount(1);
    return pool;
}

} // namespace

Options optionsFrom(const Preferences::Settings &settings)
{
    Options o;
    o.storeCap = Preferences::imageStoreCap(settings);
    // Images of this machine and of the home network are refused unless the user asks for them.
    o.fetch.allowPrivateAddresses =
        qEnvironmentVariable("TROVELLA_IMAGES_PRIVATE_NETWORKS").compare(QLatin1String("allow"), Qt::CaseInsensitive) == 0;
    return o;
}

QString storeFolder(const Library &library)
{
    return ImageStore::folderOf(library.path());
}

std::optional<std::vector<Shown>> listed(Library &library, const QString &code)
{
    const auto images = ListingImages::of(library, code);
    if (!images)
        return std::nullopt;
    std::vector<Shown> out;
    out.reserve(images->size());
    for (const ListingImages::Image &i : *images) {
        Shown s;
        s.image = i;
        if (i.isFile())
            s.keptFile = ListingImages::localPath(i.address);
        out.push_back(s);
    }
    return out;
}

QHash<QString, Kept> lookUp(const QString &folder, const QStringList &addresses, const QDateTime &now)
{
    QHash<QString, Kept> out;
    if (addresses.isEmpty())
        return out;
    ImageStore store(folder);
    QStringList used;
    for (const QString &address : addresses) {
        if (out.contains(address))
            continue;
        if (const auto kept = store.find(address)) {
            out.insert(address, {kept->file, kept->width, kept->height});
            used << address;
        }
    }
    store.used(used, now);
    return out;
}

void lookUpLater(const Library &library, const QStringList &addresses, const QDateTime &now, QObject *context,
                 std::function<void(const QHash<QString, Kept> &kept)> answer)
{
    // One thread of its own: a look is not held up behind the pictures being decoded.
    QThreadPool *looks = lookingPool();
    const QString folder = storeFolder(library);
    QPointer<QObject> to(context);
    looks->start([folder, addresses, now, to, answer = std::move(answer)] {
        const QHash<QString, Kept> kept = lookUp(folder, addresses, now);
        if (to)
            QMetaObject::invokeMethod(to.data(), [to, answer, kept] {
                if (to)
                    answer(kept);
            }, Qt::QueuedConnection);
    });
}

std::optional<std::vector<Shown>> images(Library &library, const QString &code, const QDateTime &now)
{
    auto out = listed(library, code);
    if (!out)
        return std::nullopt;
    QStringList addresses;
    for (const Shown &s : *out)
        if (!s.image.isFile())
            addresses << s.image.address;
    const QHash<QString, Kept> kept = lookUp(storeFolder(library), addresses, now);
    for (Shown &s : *out) {
        const auto k = kept.constFind(s.image.address);
        if (k != kept.constEnd() && !s.image.isFile()) {
            s.keptFile = k->file;
            s.width = k->width;
            s.height = k->height;
        }
    }
    return out;
}

QString keptFile(Library &library, const QString &address)
{
    if (address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QString path = ListingImages::localPath(address);
        return QFileInfo(path).isFile() ? path : QString();
    }
    ImageStore store(storeFolder(library));
    const auto kept = store.find(address);
    return kept ? kept->file : QString();
}

StoreSize storeSize(Library &library)
{
    ImageStore store(storeFolder(library));
    return {store.folder(), store.size(), store.count()};
}

QString sizeText(const StoreSize &size)
{
    if (size.images == 1)
        return QCoreApplication::translate("ImageCommands", "1 image, %1 MB").arg(megabytes(size.bytes));
    return QCoreApplication::translate("ImageCommands", "%1 images, %2 MB").arg(size.images).arg(megabytes(size.bytes));
}

Outcome emptyStore(Library &library)
{
    ImageStore store(storeFolder(library));
    const StoreSize before{store.folder(), store.size(), store.count()};
    QString problem;
    if (!store.empty(&problem))
        return Outcome::failure(problem);
    return Outcome::doneWith(QCoreApplication::translate("ImageCommands", "The image store is empty (%1 dropped).").arg(sizeText(before)));
}

QString notInTheBackup(Library &library)
{
    const StoreSize size = storeSize(library);
    if (size.images == 0)
        return QString();
    return QCoreApplication::translate("ImageCommands", "The images kept beside the library (%1, in %2) are not in the backup: they are fetched again when "
              "needed.")
        .arg(sizeText(size), QDir::toNativeSeparators(size.folder));
}

QString notCopied(Library &library)
{
    if (storeSize(library).images == 0)
        return QString();
    return QCoreApplication::translate("ImageCommands", "Their kept images stay with this library: fetch them there when needed.");
}

std::unique_ptr<ImageFetchJob> fetchCache(Library &library, const QString &code, const Options &options, QObject *parent)
{
    return std::make_unique<ImageFetchJob>(library, QStringList{code}, QString(), options, parent);
}

std::unique_ptr<ImageFetchJob> fetchList(Library &library, const QString &listName, const Options &options,
                                         QObject *parent)
{
    return std::make_unique<ImageFetchJob>(library, QStringList(), listName, options, parent);
}

Outcome printed(const Report &report, bool json)
{
    Outcome out;
    out.done = report.problem.isEmpty() && !report.cancelled;
    if (!report.problem.isEmpty())
        out.messages << report.problem;
    if (json) {
        QJsonArray failed;
        for (const Failure &f : report.failed)
            failed.append(QJsonObject{{QStringLiteral("code"), f.code},
                                      {QStringLiteral("address"), f.address},
                                      {QStringLiteral("why"), f.why}});
        const QJsonObject o{{QStringLiteral("caches"), report.caches},
                            {QStringLiteral("images"), report.images},
                            {QStringLiteral("fetched"), report.fetched},
                            {QStringLiteral("kept"), report.kept},
                            {QStringLiteral("files"), report.files},
                            {QStringLiteral("bytes"), double(report.bytes)},
                            {QStringLiteral("cancelled"), report.cancelled},
                            {QStringLiteral("failed"), failed}};
        out.summary = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)).trimmed();
        return out;
    }
    if (!report.problem.isEmpty() && report.caches == 0)
        return out;
    QStringList lines;
    lines << QCoreApplication::translate("ImageCommands", "Caches: %1, the images they name: %2").arg(report.caches).arg(report.images);
    lines << QCoreApplication::translate("ImageCommands", "Fetched: %1 (%2 MB)").arg(report.fetched).arg(megabytes(report.bytes));
    lines << QCoreApplication::translate("ImageCommands", "Kept before: %1").arg(report.kept);
    if (report.files > 0)
        lines << QCoreApplication::translate("ImageCommands", "Files of this machine: %1").arg(report.files);
    lines << QCoreApplication::translate("ImageCommands", "Failed: %1").arg(report.failed.size());
    for (const Failure &f : report.failed)
        lines << QStringLiteral("  %1 %2: %3").arg(f.code, f.address, f.why);
    if (report.cancelled)
        lines << QCoreApplication::translate("ImageCommands", "Cancelled: what was fetched is kept; run it again to go on.");
    out.summary = lines.join(QLatin1Char('\n'));
    return out;
}

Outcome images(Library &library, const QString &listName, bool json, const Options &options)
{
    const auto job = fetchList(library, listName, options);
    QEventLoop loop;
    QObject::connect(job.get(), &ImageFetchJob::finished, &loop, &QEventLoop::quit);
    // A session ending (SIGTERM, SIGHUP) cancels the fetch: what came is kept.
    QTimer ending;
    QObject::connect(&ending, &QTimer::timeout, job.get(), [&job] {
        if (EndingSignals::arrived() != 0)
            job->cancel();
    });
    ending.start(200);
    job->start();
    if (job->isRunning() || !job->report().problem.isEmpty())
        loop.exec();
    return printed(job->report(), json);
}

} // namespace ImageCommands

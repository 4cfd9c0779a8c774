#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/images/ImageFetcher.h"
#include "core/images/ListingImages.h"
#include "workspace/Commands.h"

class Library;
class ImageFetchJob;
namespace Preferences {
class Settings;
}

// The images of a library's listings: what a cache's listing names, what the
// library's image store keeps of them, fetching them (a cache's, a list's) and
// emptying the store. The store is a cache beside the library file, never
// the library itself (ImageStore): none of these writes the library.
namespace ImageCommands {

struct Options {
    qint64 storeCap = 0;              // the most bytes the store keeps; 0: no cap
    ImageFetcher::Options fetch;      // connections, timeout, size cap, ...
    std::function<QDateTime()> now;   // the clock of the store's dates (empty: the system's)
};
// The options the user's settings give (the store's cap); addresses of this
// machine and of private networks are fetched only when the environment's
// TROVELLA_IMAGES_PRIVATE_NETWORKS is "allow".
Options optionsFrom(const Preferences::Settings &settings);

// The folder of the library's image store ("<library file>.images").
QString storeFolder(const Library &library);

// A listing's image as the pane shows it: the image, and its kept file when
// the store holds it (a file:/// image: its own file).
struct Shown {
    ListingImages::Image image;
    QString keptFile;            // empty: not kept (yet)
    int width = 0, height = 0;   // as kept (0: not known)
};
// The listing's images of the cache `code`, in the order they stand;
// nothing when there is no such cache. Those shown are marked used at `now`
// (the store's cap drops the least recently shown first).
std::optional<std::vector<Shown>> images(Library &library, const QString &code, const QDateTime &now);
// The same without the store: only a file:/// image has its kept file (its
// own file); the store is asked apart (lookUp), so a window need not wait on it.
std::optional<std::vector<Shown>> listed(Library &library, const QString &code);

// What the store keeps of an address: its file and its size as kept.
struct Kept {
    QString file;
    int width = 0, height = 0;
};
// The kept images of `addresses` in the store at `folder` (those it does not
// keep are absent), marked used at `now`. It reads and writes only the store,
// never a library, so it may run on any thread.
QHash<QString, Kept> lookUp(const QString &folder, const QStringList &addresses, const QDateTime &now);
// lookUp on a thread of its own; `answer` is called with its answer on the
// thread of `context`, unless `context` is gone by then. One look at a time
// runs; those asked meanwhile wait their turn.
void lookUpLater(const Library &library, const QStringList &addresses, const QDateTime &now, QObject *context,
                 std::function<void(const QHash<QString, Kept> &kept)> answer);
// The kept file of one address (empty when the store does not hold it).
QString keptFile(Library &library, const QString &address);

struct StoreSize {
    QString folder;
    qint64 bytes = 0;
    int images = 0;
};
StoreSize storeSize(Library &library);
// "12 images, 3.4 MB" (the store's size as the Tools item says it).
QString sizeText(const StoreSize &size);
// Drops every kept image of the library's store; the library stays as it is.
Outcome emptyStore(Library &library);

// The store is a cache of the web beside the library, not the library: a
// backup copies the library alone, and Copy to Library copies caches, not
// their kept images (both are fetched again from the listings when needed);
// the exchange carries none of it. What a backup's or a copy's outcome adds
// when the library's store holds images (empty when it holds none).
QString notInTheBackup(Library &library);
QString notCopied(Library &library);

// What a fetch did.
struct Failure {
    QString code;      // the first cache whose listing names it
    QString address;
    QString why;
};
struct Report {
    int caches = 0;        // caches looked at
    int images = 0;        // distinct web addresses their listings name
    int fetched = 0;       // fetched and kept now
    int kept = 0;          // kept before: skipped
    int files = 0;         // file:/// images on this machine: not fetched
    qint64 bytes = 0;      // the bytes fetched now
    std::vector<Failure> failed;
    bool cancelled = false;
    QString problem;       // why nothing was fetched (no such list, the store cannot be written)
};

// The fetch of the images of one cache, or of a list's caches, as a job the
// caller starts (ImageFetchJob::start); kept images are skipped, so a job
// run again after a cancel resumes where it stopped.
std::unique_ptr<ImageFetchJob> fetchCache(Library &library, const QString &code, const Options &options,
                                          QObject *parent = nullptr);
std::unique_ptr<ImageFetchJob> fetchList(Library &library, const QString &listName, const Options &options,
                                         QObject *parent = nullptr);

// A fetch's report said: text lines, or a JSON object (fetched, kept, failed
// with why); not done when it was cancelled or could not start.
Outcome printed(const Report &report, bool json);
// trovella-cli images: the list's images fetched to the end (waits on its own
// event loop), said as printed() says it.
Outcome images(Library &library, const QString &listName, bool json, const Options &options);

} // namespace ImageCommands

// A list's images fetched through the workspace as both front ends fetch
// them: kept in the store beside the library, shown again with the server
// gone, resumed after a cancel without asking for a kept one twice, and the
// library's own file never touched by fetching or emptying.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "CoreTest.h"
#include "ImageServer.h"
#include "TestImages.h"
#include "core/Library.h"
#include "workspace/BackupCommands.h"
#include "workspace/ImageCommands.h"
#include "workspace/ImageFetchJob.h"

namespace {

// Gives a file's bytes, or an empty array when the file cannot be opened, so a kept file that is
// not there never equals an image's bytes.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test has its own local image server beside the library the base fixture opens; the server
// counts the requests for each path, which is how the tests prove an image is never asked for
// twice.
struct ImageCommandsTest : CoreLibraryTest {
    ImageServer server;

    // The server listens on a local address, so the fetch must be let reach private addresses, and
    // the server's own certificate is the one accepted; the clock is fixed, so every run fetches
    // at the same moment.
    ImageCommands::Options options() const
    {
        ImageCommands::Options o;
        o.fetch.allowPrivateAddresses = true;
        o.fetch.trusted = ImageServer::certificate();
        o.now = [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC); };
        return o;
    }
    // The library's file and its log, as they are on the disk.
    QByteArray libraryBytes() const { return readAll(lib().path()) + "|" + readAll(lib().path() + "-wal"); }
    // An img tag for a path on the server, its alt text being the caption; with no alt given it is
    // alt="".
    QString img(const QString &path, const QString &alt = QString()) const
    {
        return QStringLiteral("<img src=\"%1\" alt=\"%2\">").arg(server.url(path), alt);
    }
};

} // namespace

TEST_F(ImageCommandsTest, AListsImagesAreKeptAndShownAgainWithTheServerGone)
{
    // Three formats and sizes, kept here so the store's files can be compared with them byte for
    // byte.
    const QByteArray bridge = TestImages::png(40, 30), spoiler = TestImages::jpeg(320, 240), log = TestImages::gif(9, 9);
    server.image("/bridge.png", bridge);
    server.image("/spoiler.jpg", spoiler);
    server.image("/log.gif", log);
    import(writeFile("Walk.gpx", TestImages::listingGpx({
                                     {"GCIMG1", img("/bridge.png", "The bridge") + img("/spoiler.jpg", "Spoiler")
                                                    + img("/log.gif", "Stage 2"), "Found it"},
                                     {"GCIMG2", img("/bridge.png") + img("/gone.png"), "no picture"},
                                 })));
    // The list is named after the imported file in lower case: Walk.gpx gives the list walk.gpx.
    ASSERT_EQ(members("walk.gpx"), (QStringList{"GCIMG1", "GCIMG2"}));
    // Taken before the fetch, to prove it writes neither the library's file nor its write-ahead
    // log.
    const QByteArray before = libraryBytes();

    // With true the summary is JSON; with false, as further down, it is text.
    const Outcome fetched = ImageCommands::images(lib(), "walk.gpx", true, options());
    const QJsonObject o = QJsonDocument::fromJson(fetched.summary.toUtf8()).object();
    EXPECT_EQ(o["caches"].toInt(), 2);
    // Four distinct addresses: GCIMG1's three and /gone.png. The bridge is in both caches and
    // counts once, so three are fetched and one fails.
    EXPECT_EQ(o["images"].toInt(), 4);   // the bridge once
    EXPECT_EQ(o["fetched"].toInt(), 3);
    EXPECT_EQ(o["kept"].toInt(), 0);
    const QJsonArray failed = o["failed"].toArray();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].toObject()["code"].toString(), "GCIMG2");
    EXPECT_EQ(failed[0].toObject()["address"].toString(), server.url("/gone.png"));
    EXPECT_EQ(failed[0].toObject()["why"].toString(), "the server answered 404 Not Found");
    // Asked for once although two caches show it.
    EXPECT_EQ(server.requests("/bridge.png"), 1);
    EXPECT_EQ(libraryBytes(), before);
    EXPECT_TRUE(QFileInfo(ImageCommands::storeFolder(lib())).isDir());

    // From here on, whatever is shown can come only from the store.
    server.stop();
    // The overload taking a time gives one cache's images without fetching, in the order of its
    // listing (bridge, spoiler, log), each with its kept file and size.
    const auto shown = ImageCommands::images(lib(), "GCIMG1", QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC));
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->size(), 3u);
    EXPECT_EQ(readAll((*shown)[0].keptFile), bridge);
    EXPECT_EQ((*shown)[0].image.caption, "The bridge");
    EXPECT_EQ((*shown)[0].width, 40);
    EXPECT_TRUE((*shown)[1].image.spoiler);
    EXPECT_EQ(readAll((*shown)[1].keptFile), spoiler);
    EXPECT_EQ((*shown)[2].image.caption, "Stage 2");
    // An address alone, with no cache, finds its file in the store.
    EXPECT_EQ(readAll(ImageCommands::keptFile(lib(), server.url("/log.gif"))), log);

    // Again with the server gone: what is kept is skipped, the rest fails once more.
    const Outcome again = ImageCommands::images(lib(), "walk.gpx", false, options());
    // Text summary: the three kept images are not asked for again and /gone.png fails again with
    // the server stopped.
    EXPECT_TRUE(again.summary.contains("Kept before: 3")) << again.summary.toStdString();
    EXPECT_TRUE(again.summary.contains("Failed: 1")) << again.summary.toStdString();

    // A backup and a copy to another library say that the kept images stay behind.
    const Outcome backup = BackupCommands::backUp(lib(), home() + "/backup.rsd");
    // No store folder is made beside the backup under its name, nor beside the other library after
    // the copy.
    EXPECT_TRUE(backup.summary.contains("are not in the backup")) << backup.summary.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home() + "/backup.rsd.images"));
    LibrarySettings travelSettings = testSettings();
    travelSettings.name = "Travel";
    Library::Opened travel = Library::open(home() + "/Travel.rsd", travelSettings);
    ASSERT_TRUE(travel) << travel.text.toStdString();
    const Outcome copied = Commands::copyToLibrary(lib(), *travel.library, {"GCIMG1"});
    EXPECT_TRUE(copied.summary.endsWith("Their kept images stay with this library: fetch them there when needed."))
        << copied.summary.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home() + "/Travel.rsd.images"));

    const QByteArray beforeEmptying = libraryBytes();   // (a backup may have moved the log into the file)
    // The store's size is the sum of the three images' bytes, so it holds them exactly as they
    // were served.
    const ImageCommands::StoreSize size = ImageCommands::storeSize(lib());
    EXPECT_EQ(size.images, 3);
    EXPECT_EQ(size.bytes, bridge.size() + spoiler.size() + log.size());
    // Emptying removes the folder itself, after which no address finds a kept file.
    const Outcome emptied = ImageCommands::emptyStore(lib());
    EXPECT_TRUE(emptied.done) << emptied.messages.join(" ").toStdString();
    EXPECT_EQ(ImageCommands::storeSize(lib()).bytes, 0);
    EXPECT_TRUE(ImageCommands::keptFile(lib(), server.url("/bridge.png")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ImageCommands::storeFolder(lib())));
    EXPECT_EQ(libraryBytes(), beforeEmptying);
}

TEST_F(ImageCommandsTest, TheListFetchResumesAfterCancelWithoutFetchingAKeptImageAgain)
{
    // Eight caches with one image each; every image takes 100 ms to serve, so the cancel after the
    // third comes while the rest are still unfetched.
    QList<TestImages::Listing> listings;
    for (int i = 0; i < 8; ++i) {
        ImageServer::Route slow;
        // Each body differs in width, so no two images have the same bytes.
        slow.body = TestImages::png(10 + i, 10);
        slow.delayMs = 100;
        server.route(QStringLiteral("/%1.png").arg(i), slow);
        listings.push_back({QStringLiteral("GCRES%1").arg(i), img(QStringLiteral("/%1.png").arg(i)), QString()});
    }
    import(writeFile("Resume.gpx", TestImages::listingGpx(listings)));

    QStringList kept;
    {
        // The job runs on the event loop: it is started, and the loop runs until it signals
        // finished.
        const auto job = ImageCommands::fetchList(lib(), "resume.gpx", options());
        QEventLoop loop;
        QObject::connect(job.get(), &ImageFetchJob::imageKept, [&](const QString &address) {
            kept << address;
            // The cancel is asked for from inside the third imageKept signal, so exactly three are
            // fetched.
            if (kept.size() == 3)
                job->cancel();
        });
        QObject::connect(job.get(), &ImageFetchJob::finished, &loop, &QEventLoop::quit);
        job->start();
        loop.exec();
        EXPECT_TRUE(job->report().cancelled);
        EXPECT_EQ(job->report().fetched, 3);
        // A cancelled fetch prints as not done.
        EXPECT_FALSE(ImageCommands::printed(job->report(), false).done);
    }
    ASSERT_EQ(kept.size(), 3);

    // The first job is gone at the end of its block before this one starts on the same list.
    const auto job = ImageCommands::fetchList(lib(), "resume.gpx", options());
    QEventLoop loop;
    int lastDone = -1, total = -1;
    // The progress counts only the five images still to fetch; the three kept ones are left out of
    // the total.
    QObject::connect(job.get(), &ImageFetchJob::progress, [&](int done, int all) { lastDone = done; total = all; });
    QObject::connect(job.get(), &ImageFetchJob::finished, &loop, &QEventLoop::quit);
    job->start();
    loop.exec();
    EXPECT_FALSE(job->report().cancelled);
    EXPECT_EQ(job->report().kept, 3);
    EXPECT_EQ(job->report().fetched, 5);
    EXPECT_TRUE(job->report().failed.empty());
    EXPECT_EQ(total, 5);
    EXPECT_EQ(lastDone, 5);
    // Each image kept in the first run was asked for only in that run.
    for (const QString &address : kept)
        EXPECT_EQ(server.requests(QUrl(address).path()), 1) << address.toStdString();
    EXPECT_EQ(ImageCommands::storeSize(lib()).images, 8);
}

TEST_F(ImageCommandsTest, AListThatIsNotThereIsSaid)
{
    // An unknown list is said with the workspace's usual text, and the store folder is not made
    // for it.
    const Outcome out = ImageCommands::images(lib(), "Nowhere", false, options());
    EXPECT_FALSE(out.done);
    EXPECT_EQ(out.messages, QStringList{Commands::noList("Nowhere")});
    EXPECT_FALSE(QFileInfo::exists(ImageCommands::storeFolder(lib())));
}

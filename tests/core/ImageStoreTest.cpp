// The image store beside a library: kept images found again by their
// address, each content once, nothing made before the first image, a cap
// that drops the least recently shown first, and emptying that leaves only
// what is not the store's.
#include "CoreTest.h"
#include "TestImages.h"
#include "core/images/ImageStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

struct ImageStoreTest : CoreTest {
    QString folder() const { return home() + "/lib.sqlite.images"; }
    static QDateTime at(int minute) { return QDateTime(QDate(2026, 1, 1), QTime(10, minute), Qt::UTC); }
    static bool keep(ImageStore &store, const QString &address, const QByteArray &bytes, int minute)
    {
        QString why;
        const auto facts = ImageCheck::check(bytes, &why);
        EXPECT_TRUE(facts) << why.toStdString();
        const bool kept = facts && store.keep(address, bytes, *facts, at(minute), &why);
        EXPECT_TRUE(kept) << why.toStdString();
        return kept;
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(ImageStoreTest, KeptImagesAreFoundAgainEachContentOnce)
{
    EXPECT_EQ(ImageStore::folderOf(home() + "/lib.sqlite"), folder());
    const QByteArray a = TestImages::png(30, 20), b = TestImages::jpeg(64, 48);
    {
        ImageStore store(folder());
        // Looking and marking make nothing.
        EXPECT_FALSE(store.find("https://x.example/a.png"));
        store.used({"https://x.example/a.png"}, at(0));
        EXPECT_EQ(store.size(), 0);
        EXPECT_FALSE(QFileInfo::exists(folder()));

        ASSERT_TRUE(keep(store, "https://x.example/a.png", a, 1));
        ASSERT_TRUE(keep(store, "https://mirror.example/a.png", a, 2));   // the same picture elsewhere
        ASSERT_TRUE(keep(store, "https://x.example/b.jpg", b, 3));
        EXPECT_EQ(store.count(), 3);
        EXPECT_EQ(store.size(), a.size() + b.size());
    }
    ImageStore again(folder());
    const auto found = again.find("https://x.example/a.png");
    ASSERT_TRUE(found);
    EXPECT_EQ(read(found->file), a);
    EXPECT_EQ(found->type, "png");
    EXPECT_EQ(found->width, 30);
    EXPECT_EQ(found->height, 20);
    EXPECT_EQ(found->fetched, at(1));
    EXPECT_EQ(again.find("https://mirror.example/a.png")->file, found->file);
    EXPECT_TRUE(found->file.startsWith(folder() + "/"));
    // No file of a name not its content's, nothing half written beside them.
    QStringList files;
    for (const QString &sub : QDir(folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        files += QDir(folder() + "/" + sub).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files.size(), 2) << files.join(", ").toStdString();

    // A file removed by hand is not found any more.
    ASSERT_TRUE(QFile::remove(again.find("https://x.example/b.jpg")->file));
    EXPECT_FALSE(again.find("https://x.example/b.jpg"));
}

TEST_F(ImageStoreTest, TheCapDropsTheLeastRecentlyShownFirst)
{
    const QByteArray one = TestImages::pngOfSize(30000), two = TestImages::pngOfSize(31000),
                     three = TestImages::pngOfSize(32000), four = TestImages::pngOfSize(33000);
    ImageStore store(folder());
    store.setCap(one.size() + two.size() + three.size() + 100);
    ASSERT_TRUE(keep(store, "https://x.example/1", one, 1));
    ASSERT_TRUE(keep(store, "https://x.example/2", two, 2));
    ASSERT_TRUE(keep(store, "https://x.example/3", three, 3));
    store.used({"https://x.example/1"}, at(10));   // shown again: now the newest
    const QString twoFile = store.find("https://x.example/2")->file;

    ASSERT_TRUE(keep(store, "https://x.example/4", four, 11));
    EXPECT_TRUE(store.holds("https://x.example/1"));
    EXPECT_FALSE(store.holds("https://x.example/2"));
    EXPECT_FALSE(QFileInfo::exists(twoFile));
    EXPECT_TRUE(store.holds("https://x.example/4"));
    EXPECT_LE(store.size(), store.cap());

    // An image larger than the whole cap is kept alone (the one just fetched stays).
    store.setCap(1000);
    ASSERT_TRUE(keep(store, "https://x.example/5", one, 12));
    EXPECT_EQ(store.count(), 1);
    EXPECT_TRUE(store.holds("https://x.example/5"));
}

TEST_F(ImageStoreTest, EmptyingRemovesTheStoreAndLeavesWhatIsNotItsOwn)
{
    ImageStore store(folder());
    ASSERT_TRUE(keep(store, "https://x.example/a.png", TestImages::png(8, 8), 1));
    ASSERT_TRUE(keep(store, "https://x.example/b.gif", TestImages::gif(8, 8), 1));
    QString why;
    ASSERT_TRUE(store.empty(&why)) << why.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder()));
    EXPECT_EQ(store.size(), 0);
    EXPECT_FALSE(store.find("https://x.example/a.png"));

    // A file the user put in the folder stays, and so does the folder.
    ASSERT_TRUE(keep(store, "https://x.example/a.png", TestImages::png(8, 8), 2));
    QFile mine(folder() + "/readme.txt");
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();
    ASSERT_TRUE(store.empty(&why)) << why.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder() + "/readme.txt"));
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"readme.txt"});
}

TEST_F(ImageStoreTest, AStoreThatCannotBeWrittenKeepsNothingAndSaysWhy)
{
    // A file where the folder would be.
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ImageStore store(folder());
    const QByteArray png = TestImages::png(4, 4);
    QString why;
    EXPECT_FALSE(store.keep("https://x.example/a.png", png, *ImageCheck::check(png, nullptr), at(1), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(store.find("https://x.example/a.png"));
}

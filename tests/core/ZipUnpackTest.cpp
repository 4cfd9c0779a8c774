// Unpacking zip archives for the import: zip bombs and members that do not
// fit are left out with a message that names them, the other members are
// unpacked and imported, and neither memory nor disk fills up on the way.
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "../converter/ZipBomb.h"
#include "CoreTest.h"
#include "FileSizeLimit.h"
#include "core/library/ZipUnpack.h"
#include "core/platform/SpecialFolders.h"

namespace {

constexpr qint64 kMB = qint64(1) << 20;

// A member of `megabytes` MB of one letter inside a GPX description.
zipbomb::Member bomb(const std::string &name, uint64_t megabytes, int64_t stated = -1)
{
    zipbomb::Member m;
    m.name = name;
    m.head = "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/0\">"
             "<wpt lat=\"1\" lon=\"2\"><name>GCBOMB</name><desc>";
    m.unit = std::string(size_t(kMB), 'a');
    m.count = megabytes;
    m.tail = "</desc></wpt></gpx>\n";
    m.statedSize = stated;
    return m;
}

zipbomb::Member plain(const std::string &name, const QByteArray &bytes)
{
    zipbomb::Member m;
    m.name = name;
    m.head = bytes.toStdString();
    return m;
}

QByteArray realData(const QString &name)
{
    QFile f(realDataPath(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

long peakMemoryKb()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct ZipUnpackTest : CoreLibraryTest {
    QString archive(const QString &name, const std::vector<zipbomb::Member> &members) const
    {
        const std::string bytes = zipbomb::Make(members);
        return writeFile(name, QByteArray(bytes.data(), int(bytes.size())));
    }
    QString folder() const { return home() + QStringLiteral("/unpacked"); }
    QStringList unpacked() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

TEST_F(ZipUnpackTest, ABombIsRefusedBeforeItExpandsAndTheOtherMembersAreUnpacked)
{
    const QByteArray cache = realData(QStringLiteral("GCGCA8.gpx"));
    const QString zip = archive(QStringLiteral("pq.zip"), {bomb("bomb.gpx", 1024), plain("GCGCA8.gpx", cache)});
    ASSERT_LT(QFileInfo(zip).size(), 2 * kMB);
    const long memoryBefore = peakMemoryKb();

    const ZipUnpack::Result r = ZipUnpack::unpack(zip, folder());
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(r.written, QStringList{"GCGCA8.gpx"});
    EXPECT_EQ(r.refused, QStringList{"\"bomb.gpx\" was not unpacked: it expands to more than 100 times its compressed "
                                     "size, far more than a geocache file does."});
    EXPECT_EQ(r.error, r.refused.first());
    EXPECT_EQ(unpacked(), QStringList{"GCGCA8.gpx"});
    QFile out(folder() + QStringLiteral("/GCGCA8.gpx"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), cache);
    EXPECT_LT(peakMemoryKb() - memoryBefore, 64 * 1024);
}

TEST_F(ZipUnpackTest, MembersAreMeasuredAgainstTheLimitsAndTheFreeSpace)
{
    ZipUnpack::Limits roomFor20MB;
    roomFor20MB.freeSpace = 20 * kMB + roomFor20MB.reserve;
    struct Case {
        const char *what;
        std::vector<zipbomb::Member> members;
        ZipUnpack::Limits limits;
        QStringList written;
        QStringList refused;
    } cases[] = {
        {"states more than the cap", {bomb("big.gpx", 1, qint64(3) << 30)}, {}, {},
         {"\"big.gpx\" was not unpacked: it expands to more than 2048 MB, more than any geocache file holds."}},
        {"below the ratio's floor", {bomb("dense.gpx", 15)}, {}, {"dense.gpx"}, {}},
        {"more than the free space", {bomb("a.gpx", 12), bomb("b.gpx", 12)}, roomFor20MB, {"a.gpx"},
         {"\"b.gpx\" was not unpacked: it needs 13 MB and only 7 MB can be spared in the temporary folder."}},
        {"a later member of the same name that is refused", {bomb("a.gpx", 1), bomb("a.gpx", 1024)}, {}, {"a.gpx"},
         {"\"a.gpx\" was not unpacked: it expands to more than 100 times its compressed size, far more than a "
          "geocache file does."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder()).removeRecursively();
        const ZipUnpack::Result r = ZipUnpack::unpack(archive(QStringLiteral("t.zip"), c.members), folder(), c.limits);
        EXPECT_EQ(r.written, c.written);
        EXPECT_EQ(r.refused, c.refused);
        EXPECT_EQ(unpacked(), c.written);
    }
}

// zziplib expands a member only as far as the archive states; a bomb that
// states less than it holds therefore gives only that much.
TEST_F(ZipUnpackTest, AMemberThatStatesLessThanItHoldsExpandsNoFurther)
{
    const ZipUnpack::Result r = ZipUnpack::unpack(archive(QStringLiteral("lie.zip"), {bomb("lie.gpx", 1024, 4096)}), folder());
    EXPECT_EQ(r.refused, QStringList());
    ASSERT_EQ(r.written, QStringList{"lie.gpx"});
    EXPECT_LE(QFileInfo(folder() + QStringLiteral("/lie.gpx")).size(), 4096);
}

// A disk that fills while a member is written: the part written is removed,
// the message says why, and the members after it still come out.
TEST_F(ZipUnpackTest, AWriteFailureRemovesThePartialFileAndSaysWhy)
{
    const QString zip = archive(QStringLiteral("t.zip"), {plain("small.gpx", QByteArray(1000, 's')),
                                                          plain("large.gpx", QByteArray(3 * kMB, 'l')),
                                                          plain("after.gpx", QByteArray(1000, 'a'))});
    const ZipUnpack::Result r = [&] {
        const FileSizeLimit limit{rlim_t(kMB)};
        return ZipUnpack::unpack(zip, folder());
    }();

    EXPECT_EQ(r.written, QStringList({"small.gpx", "after.gpx"}));
    ASSERT_EQ(r.refused.size(), 1);
    EXPECT_TRUE(r.refused[0].startsWith("\"large.gpx\" could not be unpacked: File too large")) << r.refused[0].toStdString();
    EXPECT_EQ(unpacked(), QStringList({"after.gpx", "small.gpx"}));
}

TEST_F(ZipUnpackTest, TheImportSaysWhichMemberWasLeftOutAndImportsTheRest)
{
    import(archive(QStringLiteral("pq.zip"),
                   {bomb("bomb.gpx", 1024), plain("GCGCA8.gpx", realData(QStringLiteral("GCGCA8.gpx")))}));
    QStringList told = recorder.texts();
    ASSERT_EQ(told.size(), 1) << told.join("; ").toStdString();
    EXPECT_TRUE(told[0].startsWith("Unable to load: pq.zip\n"));
    EXPECT_TRUE(told[0].endsWith(
        "\n\"bomb.gpx\" was not unpacked: it expands to more than 100 times its compressed size, far more than a "
        "geocache file does."))
        << told[0].toStdString();
    EXPECT_EQ(lists(), QStringList{"GCGCA8.gpx"});
    EXPECT_EQ(codes(), QStringList{"GCGCA8"});

    // An archive of nothing but a bomb imports nothing and says why.
    const QString before = snapshot();
    recorder.clear();
    import(archive(QStringLiteral("only.zip"), {bomb("only.gpx", 1024)}));
    EXPECT_EQ(snapshot(), before);
    told = recorder.texts();
    ASSERT_EQ(told.size(), 1) << told.join("; ").toStdString();
    EXPECT_TRUE(told[0].startsWith("Unable to load: only.zip\n"));
    EXPECT_TRUE(told[0].contains("\"only.gpx\" was not unpacked: it expands to more than 100 times"));
    EXPECT_TRUE(QDir(SpecialFolders::temporary()).entryList({QStringLiteral("tv*")}, QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace

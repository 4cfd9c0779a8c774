// Unpacking zip archives for the import: zip bombs and members that do not
// fit are left out with a message that names them, the other members are
// unpacked and imported, and neither memory nor disk fills up on the way.
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "../converter/ZipBomb.h"
#include "CoreTest.h"
#include "RealData.h"
#include "FileSizeLimit.h"
#include "ManyCaches.h"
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
    SKIP_WITHOUT_REAL_DATA("GCGCA8.gpx");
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
         {"\"b.gpx\" was not unpacked: it needs 13 MB and there is room for only 7 MB in the temporary folder "
          "<folder>."}},
        {"a later member of the same name that is refused", {bomb("a.gpx", 1), bomb("a.gpx", 1024)}, {}, {"a.gpx"},
         {"\"a.gpx\" was not unpacked: it expands to more than 100 times its compressed size, far more than a "
          "geocache file does."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder()).removeRecursively();
        const ZipUnpack::Result r = ZipUnpack::unpack(archive(QStringLiteral("t.zip"), c.members), folder(), c.limits);
        EXPECT_EQ(r.written, c.written);
        EXPECT_EQ(r.refused, QStringList(c.refused).replaceInStrings("<folder>", folder()));
        EXPECT_EQ(unpacked(), c.written);
    }
}

// zziplib expands a member only as far as the archive states; a bomb that
// states less than it holds gives only that much, which then does not match
// its checksum: it is refused as damaged.
TEST_F(ZipUnpackTest, AMemberThatStatesLessThanItHoldsExpandsNoFurther)
{
    const ZipUnpack::Result r = ZipUnpack::unpack(archive(QStringLiteral("lie.zip"), {bomb("lie.gpx", 1024, 4096)}), folder());
    EXPECT_EQ(r.refused, QStringList{"\"lie.gpx\" was not unpacked: its data does not match its checksum, so the archive "
                                     "is damaged."});
    EXPECT_TRUE(r.written.isEmpty());
    EXPECT_TRUE(unpacked().isEmpty());
}

// A member whose data does not match the checksum the archive gives for it
// is refused with a message; the others are unpacked and imported.
TEST_F(ZipUnpackTest, AMemberWhoseChecksumDoesNotMatchIsRefused)
{
    SKIP_WITHOUT_REAL_DATA("GCGCA8.gpx", "GC7FA4.gpx");
    const QByteArray cache = realData(QStringLiteral("GCGCA8.gpx"));
    std::string bytes = zipbomb::Make({plain("GC7FA4.gpx", realData(QStringLiteral("GC7FA4.gpx"))), plain("GCGCA8.gpx", cache)});
    // The second member's checksum, in its local header and in the central directory.
    const size_t local = bytes.find("PK\x03\x04", 4);
    const size_t central = bytes.find("PK\x01\x02", bytes.find("PK\x01\x02") + 4);
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    bytes[local + 14] = char(bytes[local + 14] ^ 0x5a);
    bytes[central + 16] = char(bytes[central + 16] ^ 0x5a);
    const QString zip = writeFile(QStringLiteral("crc.zip"), QByteArray(bytes.data(), int(bytes.size())));

    const ZipUnpack::Result r = ZipUnpack::unpack(zip, folder());
    EXPECT_EQ(r.written, QStringList{"GC7FA4.gpx"});
    EXPECT_EQ(r.refused, QStringList{"\"GCGCA8.gpx\" was not unpacked: its data does not match its checksum, so the "
                                     "archive is damaged."});
    EXPECT_EQ(unpacked(), QStringList{"GC7FA4.gpx"});

    import(zip);
    ASSERT_EQ(recorder.texts().size(), 1) << recorder.texts().join("; ").toStdString();
    EXPECT_TRUE(recorder.texts()[0].startsWith("Unable to load: crc.zip\n"));
    EXPECT_TRUE(recorder.texts()[0].endsWith("\"GCGCA8.gpx\" was not unpacked: its data does not match its checksum, "
                                              "so the archive is damaged."));
    EXPECT_EQ(codes(), QStringList{"GC7FA4"});
}

// Members that are each small enough cannot add up to a bomb: the archive as
// a whole is held to the same limits, and what is over them is said once.
TEST_F(ZipUnpackTest, TheWholeArchivesExpansionIsCapped)
{
    ZipUnpack::Limits limits;   // the defaults, scaled down to megabytes
    limits.ratioFloor = kMB;
    limits.maxExpanded = qint64(2) << 30;
    std::vector<zipbomb::Member> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(bomb("m" + std::to_string(100 + i) + ".gpx", 0));
    for (zipbomb::Member &m : many) {   // 0.9 MB each, below the ratio's floor alone
        m.unit = std::string(size_t(kMB / 10 * 9), 'a');
        m.count = 1;
    }
    const QString zip = archive(QStringLiteral("many.zip"), many);
    const qint64 size = QFileInfo(zip).size();
    ZipUnpack::Result r = ZipUnpack::unpack(zip, folder(), limits);
    qint64 written = 0;
    for (const QString &name : r.written)
        written += QFileInfo(folder() + "/" + name).size();
    EXPECT_LE(written, limits.maxRatio * size);
    EXPECT_GT(r.written.size(), 0);
    EXPECT_LT(r.written.size(), 40);
    ASSERT_EQ(r.refused.size(), 1) << r.refused.join("\n").toStdString();
    EXPECT_EQ(r.refused[0], QStringLiteral("\"m%1.gpx\" and %2 more members were not unpacked: the archive as a whole "
                                           "expands to more than 100 times its size, far more than geocache files do.")
                                .arg(100 + r.written.size())
                                .arg(39 - r.written.size()));

    // The absolute cap, likewise.
    QDir(folder()).removeRecursively();
    limits.ratioFloor = qint64(1) << 40;
    limits.maxExpanded = 3 * kMB;
    r = ZipUnpack::unpack(zip, folder(), limits);
    EXPECT_EQ(r.written.size(), 3);
    ASSERT_EQ(r.refused.size(), 1);
    EXPECT_EQ(r.refused[0], "\"m103.gpx\" and 36 more members were not unpacked: the archive as a whole expands to more "
                            "than 3 MB, more than geocache files ever hold.");
}

// Two weeks' pocket queries of one name in one archive: both are imported.
TEST_F(ZipUnpackTest, MembersOfOneNameInTwoFoldersAreEachImported)
{
    const QByteArray wpts = "<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/0\"><wpt lat=\"1\" "
                            "lon=\"2\"><name>PKW20000</name><desc>Parking Area</desc></wpt></gpx>";
    import(archive(QStringLiteral("weeks.zip"), {plain("week1/pq.gpx", manyCaches(2, "GCW1")),
                                                 plain("week2/pq.gpx", manyCaches(2, "GCW2")),
                                                 plain("week2/pq-wpts.gpx", wpts)}));
    EXPECT_TRUE(recorder.notices.isEmpty()) << recorder.texts().join("; ").toStdString();
    EXPECT_EQ(lists(), QStringList({"pq.gpx", "pq-1.gpx"}));
    EXPECT_EQ(members("pq.gpx"), QStringList({"GCW10000", "GCW10001"}));
    EXPECT_EQ(members("pq-1.gpx"), QStringList({"GCW20000", "GCW20001"}));
    EXPECT_EQ(column("select parent from childwaypoints"), QStringList{"GCW20000"});
    EXPECT_TRUE(QDir(SpecialFolders::temporary()).entryList({QStringLiteral("tv*")}, QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// Members of one path in one archive (a tool that appends to a zip, three
// days' queries under one name): each member is read from its own place, not
// the first of its name again, and written beside the first; the file keeps
// its name, and no later member's path is taken by a repeat.
TEST_F(ZipUnpackTest, MembersOfOnePathAreEachUnpackedFromTheirOwnPlace)
{
    const QString zip = archive(QStringLiteral("same.zip"),
                                {plain("pq.gpx", "one"), plain("./pq.gpx", "two"), plain("week/pq-wpts.gpx", "w1"),
                                 plain("../pq.gpx", "three"), plain("week/pq-wpts.gpx", "w2"),
                                 plain("pq.gpx 2/pq.gpx", "taken")});
    const ZipUnpack::Result r = ZipUnpack::unpack(zip, folder());
    EXPECT_TRUE(r.refused.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.written, QStringList({"pq.gpx", "pq.gpx 3/pq.gpx", "week/pq-wpts.gpx", "pq.gpx 4/pq.gpx",
                                      "week/pq-wpts.gpx 2/pq-wpts.gpx", "pq.gpx 2/pq.gpx"}));
    const char *contents[] = {"one", "two", "w1", "three", "w2", "taken"};
    for (int i = 0; i < r.written.size(); ++i) {
        QFile f(folder() + "/" + r.written[i]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << r.written[i].toStdString();
        EXPECT_EQ(f.readAll(), QByteArray(contents[i])) << r.written[i].toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(home() + "/pq.gpx"));

    // A repeat that is refused leaves no folder behind.
    QDir(folder()).removeRecursively();
    const ZipUnpack::Result bombed =
        ZipUnpack::unpack(archive(QStringLiteral("b.zip"), {plain("a.gpx", "a"), bomb("a.gpx", 1024)}), folder());
    EXPECT_EQ(bombed.written, QStringList{"a.gpx"});
    EXPECT_EQ(bombed.refused.size(), 1);
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"a.gpx"});
}

// Three pocket queries of one name in one archive: every one's caches arrive,
// each in a list of its own, in the archive's order.
TEST_F(ZipUnpackTest, MembersOfOneNameInOneFolderAreEachImported)
{
    import(archive(QStringLiteral("days.zip"), {plain("pq.gpx", manyCaches(2, "GCD1")),
                                                plain("pq.gpx", manyCaches(2, "GCD2")),
                                                plain("pq.gpx", manyCaches(2, "GCD3"))}));
    EXPECT_TRUE(recorder.notices.isEmpty()) << recorder.texts().join("; ").toStdString();
    EXPECT_EQ(lists(), QStringList({"pq.gpx", "pq-1.gpx", "pq-2.gpx"}));
    EXPECT_EQ(members("pq.gpx"), QStringList({"GCD10000", "GCD10001"}));
    EXPECT_EQ(members("pq-1.gpx"), QStringList({"GCD20000", "GCD20001"}));
    EXPECT_EQ(members("pq-2.gpx"), QStringList({"GCD30000", "GCD30001"}));
    EXPECT_TRUE(QDir(SpecialFolders::temporary()).entryList({QStringLiteral("tv*")}, QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// Members keep their folders inside the folder, and nothing leaves it.
TEST_F(ZipUnpackTest, MembersKeepTheirFoldersAndStayInside)
{
    const QString zip = archive(QStringLiteral("paths.zip"),
                                {plain("week1/pq.gpx", "one"), plain("week2/pq.gpx", "two"), plain("../../up.gpx", "up"),
                                 plain("/abs/olute.gpx", "abs"), plain("win\\dows.gpx", "win"), plain("a/./b/../c.gpx", "c")});
    const ZipUnpack::Result r = ZipUnpack::unpack(zip, folder());
    EXPECT_EQ(r.written, QStringList({"week1/pq.gpx", "week2/pq.gpx", "up.gpx", "abs/olute.gpx", "win/dows.gpx", "a/b/c.gpx"}));
    EXPECT_TRUE(r.refused.isEmpty());
    QFile two(folder() + "/week2/pq.gpx");
    ASSERT_TRUE(two.open(QIODevice::ReadOnly));
    EXPECT_EQ(two.readAll(), "two");
    EXPECT_FALSE(QFileInfo::exists(home() + "/up.gpx"));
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
    // It says that there is no room, and where.
    EXPECT_EQ(r.refused[0], "\"large.gpx\" could not be unpacked: there is no room left in the temporary folder "
                                + folder() + " (File too large).");
    EXPECT_EQ(unpacked(), QStringList({"after.gpx", "small.gpx"}));
}

TEST_F(ZipUnpackTest, TheImportSaysWhichMemberWasLeftOutAndImportsTheRest)
{
    SKIP_WITHOUT_REAL_DATA("GCGCA8.gpx");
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

// Garmin GGZ files: read back with a zip reader of the test's own (the
// central directory, each local header, the bytes inflated with zlib), every
// index entry's CRC and every cache's offset and length checked against the
// <wpt> element in its file, the files' bounds kept, and a cancelled or failed
// export leaving no file.
#include <QBuffer>
#include <algorithm>
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QXmlStreamReader>
#include <QtEndian>

#include <zlib.h>

#include "CoreTest.h"
#include "FileSizeLimit.h"
#include "core/database/tvDatabase.h"
#include "core/export/GgzExportJob.h"
#include "core/export/GgzWriter.h"
#include "core/export/GpxDocument.h"
#include "core/export/ZipWriter.h"
#include "core/library/GPXhelper.h"
#include "core/library/LibraryManager.h"
#include "core/platform/SqlDatabase.h"
#include "core/solver/SolverStore.h"

namespace {

// Reads the whole file, or gives an empty array when it cannot be opened, so a missing file fails
// the checks that follow instead of stopping the test.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---- the test's own zip reader

struct Entry {
    // One central-directory entry as readZip reads it: the name, the general-purpose flags, the
    // method (0 stored, 8 deflated, the only two accepted), the CRC the directory records, and the
    // entry's bytes after inflating.
    QByteArray name;
    quint16 flags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    QByteArray data;   // inflated
};

// Little-endian reads at a byte offset; callers pass only offsets inside a record they have
// already located.
quint16 le16(const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 le32(const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }

// Inflates a raw deflate stream (negative window bits: no zlib header or trailer, as zip entries
// hold it) into a buffer of exactly the size the directory gives, in one Z_FINISH call.
QByteArray inflateRaw(const QByteArray &in, quint32 size)
{
    QByteArray out(qsizetype(size), '\0');
    z_stream z {};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return "inflate could not start";
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    // The stream counts as whole only if it ended, filled the buffer to the last byte and used all
    // its input, so a stream one byte short or with bytes left over fails.
    const bool whole = rc == Z_STREAM_END && z.avail_out == 0 && z.avail_in == 0;
    inflateEnd(&z);
    // On failure a message comes back in place of the data, so the caller's size and CRC checks
    // report the entry instead of the reader stopping.
    return whole ? out : QByteArray("not a whole deflate stream of its size");
}

// The entries in the central directory's order; every local header is checked
// against its directory entry, the entries lie end to end from the start with
// the directory right after them, and each entry's bytes have its CRC.
QList<Entry> readZip(const QByteArray &zip)
{
    QList<Entry> out;
    // The end record is found from the back, as the last place its signature occurs; 22 is its
    // fixed size without an archive comment, so it must end the file exactly, which is checked
    // next.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > zip.size()) {
        ADD_FAILURE() << "no end of central directory";
        return out;
    }
    EXPECT_EQ(end + 22, zip.size()) << "bytes after the end record";
    // The entry count at offset 10 must equal the one at offset 8, and the directory's size
    // (offset 12) and start (offset 16) must place it right before the end record.
    const int count = le16(zip, end + 10);
    EXPECT_EQ(le16(zip, end + 8), count);
    const quint32 directorySize = le32(zip, end + 12);
    const quint32 directory = le32(zip, end + 16);
    EXPECT_EQ(qsizetype(directory) + qsizetype(directorySize), end);
    qsizetype at = directory;
    // Entries must lie end to end from byte 0: each local header's offset is where the previous
    // entry's data stopped.
    quint32 expectedOffset = 0;
    for (int i = 0; i < count; ++i) {
        // A central header is 46 fixed bytes followed by name, extra field and comment; the fields
        // read are flags (8), method (10), CRC (16), compressed and uncompressed size (20, 24),
        // the three lengths (28, 30, 32) and the local header's offset (42).
        if (le32(zip, at) != 0x02014b50) {
            ADD_FAILURE() << "central entry " << i << " has no signature";
            return out;
        }
        Entry e;
        e.flags = le16(zip, at + 8);
        e.method = le16(zip, at + 10);
        e.crc = le32(zip, at + 16);
        const quint32 compressed = le32(zip, at + 20), size = le32(zip, at + 24);
        const int nameLength = le16(zip, at + 28), extra = le16(zip, at + 30), comment = le16(zip, at + 32);
        const quint32 offset = le32(zip, at + 42);
        e.name = zip.mid(at + 46, nameLength);
        at += 46 + nameLength + extra + comment;
        // Names the entry in every failure reported from here to the end of this pass of the loop.
        SCOPED_TRACE(e.name.toStdString());

        EXPECT_EQ(offset, expectedOffset);
        // The local header repeats flags, method, CRC and both sizes at offsets two less than the
        // central header's (6, 8, 14, 18, 22), and its name must match.
        EXPECT_EQ(le32(zip, offset), 0x04034b50u);
        EXPECT_EQ(le16(zip, offset + 6), e.flags);
        EXPECT_EQ(le16(zip, offset + 8), e.method);
        EXPECT_EQ(le32(zip, offset + 14), e.crc);
        EXPECT_EQ(le32(zip, offset + 18), compressed);
        EXPECT_EQ(le32(zip, offset + 22), size);
        const int localName = le16(zip, offset + 26), localExtra = le16(zip, offset + 28);
        EXPECT_EQ(zip.mid(offset + 30, localName), e.name);
        // Data starts after the local header's 30 bytes, name and extra field, taking the local
        // extra length, which may differ from the central one; a 20-byte name with no extra puts
        // the data at offset + 50 and the next entry at offset + 50 + compressed.
        const QByteArray stored = zip.mid(offset + 30 + localName + localExtra, compressed);
        expectedOffset = offset + 30 + localName + localExtra + compressed;
        EXPECT_TRUE(e.method == 0 || e.method == 8) << e.method;
        e.data = e.method == 8 ? inflateRaw(stored, size) : stored;
        EXPECT_EQ(quint32(e.data.size()), size);
        // The CRC is recomputed over the inflated bytes, so one check covers both the writer's CRC
        // and its deflate stream.
        EXPECT_EQ(quint32(crc32(0, reinterpret_cast<const Bytef *>(e.data.constData()), uInt(e.data.size()))), e.crc);
        out << e;
    }
    // The last entry's end must be the directory's start, and the walk through the directory must
    // land exactly on the end record.
    EXPECT_EQ(expectedOffset, directory) << "the directory follows the last entry";
    EXPECT_EQ(at, end);
    return out;
}

// ---- the index as read

struct IndexedCache {
    // The text of each element below one gch, keyed by its path under gch joined with '/', so
    // ratings > difficulty gives "ratings/difficulty".
    QMap<QString, QString> values;   // code, name, type, lat, lon, file_pos, file_len, found, ratings/...
};
struct IndexedFile {
    QString name, crc, time;
    QList<IndexedCache> caches;
};
struct Index {
    QString time;
    QList<IndexedFile> files;
    // The XML reader's error text, empty when the index parsed.
    QString error;
};

// Parses the index while keeping the stack of open element names: a file element starts a new
// IndexedFile, a gch inside it a new IndexedCache, and text is stored by the path it sits at.
Index readIndex(const QByteArray &xml)
{
    Index index;
    QXmlStreamReader r(xml);
    QStringList path;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            // Every element must be in the GGZ namespace; the path holds local names only, so a
            // wrong namespace shows here and not in the lookups.
            EXPECT_EQ(r.namespaceUri().toString(), GgzWriter::Namespace) << r.name().toString().toStdString();
            path << r.name().toString();
            if (path == QStringList{"ggz", "file"})
                index.files << IndexedFile();
            else if (path == QStringList{"ggz", "file", "gch"})
                index.files.last().caches << IndexedCache();
        } else if (r.isCharacters() && !r.isWhitespace()) {
            // Cache values are appended with +=, so character data the reader hands over in
            // several pieces joins into one value; whitespace-only text is skipped.
            const QString text = r.text().toString();
            if (path == QStringList{"ggz", "time"})
                index.time = text;
            else if (path == QStringList{"ggz", "file", "name"})
                index.files.last().name = text;
            else if (path == QStringList{"ggz", "file", "crc"})
                index.files.last().crc = text;
            else if (path == QStringList{"ggz", "file", "time"})
                index.files.last().time = text;
            else if (path.size() >= 4 && path.mid(0, 3) == QStringList{"ggz", "file", "gch"})
                index.files.last().caches.last().values[path.mid(3).join('/')] += text;
        } else if (r.isEndElement()) {
            // Pops the element being closed, so the path always names the innermost open element.
            path.removeLast();
        }
    }
    if (r.hasError())
        index.error = r.errorString();
    return index;
}

// Fixture over the library test base: helpers that fill the library with numbered caches and write
// the GGZ file at one fixed path and time.
struct GgzExport : CoreLibraryTest {
    // Runs the job in the event loop until its progress says `percent`:
    // whether it is still running then.
    static bool runTo(GgzExportJob &job, int percent)
    {
        int said = 0;
        // Progress values are kept as they arrive; the loop ends once one reaches `percent`, the
        // job stops or 20 seconds pass, so a job that hangs cannot hang the test.
        const QMetaObject::Connection heard =
            QObject::connect(&job, &GgzExportJob::progress, [&said](int p) { said = p; });
        job.run();
        QElapsedTimer clock;
        clock.start();
        while (said < percent && job.isRunning() && clock.elapsed() < 20000)
            QCoreApplication::processEvents();
        // Disconnected before `said`, which the lambda captures by reference, goes out of scope.
        QObject::disconnect(heard);
        return job.isRunning();
    }
    // A fixed export time, so the index's times and the recorded bytes do not depend on the clock.
    const QDateTime now{QDate(2024, 6, 1), QTime(9, 30, 10)};

    // n caches GCG000.. in the library: descriptions of differing lengths,
    // every kind of container, some found, two logs each.
    void addCaches(int n, int descriptionBase = 100, int descriptionSpread = 900)
    {
        // Eight container kinds, the last one empty, taken in turn by i % 8.
        const char *const sizes[] = {"Micro", "Small", "Regular", "Large", "Other", "Virtual", "Not chosen", ""};
        auto wpt = lib().connection().prepare(
            "insert into waypoints (waypointid,gcid,name,latitude,longitude,type,size,difficulty,terrain,foundstatus,"
            "longdesc) values (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)");
        auto log = lib().connection().prepare(
            "insert into logs (logid,gcid,foundType,FoundBy,FoundDate,FoundNote) values (?1,?2,?3,?4,?5,?6)");
        // For i = 1: GCG001, name Cache & "1" <here>, 45.001000 / 8.999000, a Small Multi-cache,
        // difficulty 1.5, terrain 4.5, not found, and a description of 137 'b's (100 + 37 % 900);
        // names carry &, quotes and < that the writer must escape.
        for (int i = 0; i < n; ++i) {
            const QString code = QString("GCG%1").arg(i, 3, 10, QChar('0'));
            const QVariant values[] = {i + 1, code, QString("Cache & \"%1\" <here>").arg(i),
                                       QString::number(45 + i * 0.001, 'f', 6), QString::number(9 - i * 0.001, 'f', 6),
                                       i % 2 ? "Multi-cache" : "Traditional Cache", sizes[i % 8],
                                       QString::number(1 + (i % 9) * 0.5), QString::number(5 - (i % 9) * 0.5),
                                       i % 3 == 0 ? "Found" : "Not Found",
                                       QString(descriptionBase + (i * 37) % descriptionSpread, QChar('a' + i % 26))};
            for (int c = 0; c < 11; ++c)
                wpt->bind(c + 1, values[c]);
            ASSERT_TRUE(wpt->exec());
            for (int l = 0; l < 2; ++l) {
                // Log ids i * 2 + l + 1 stay unique: cache 0 gets 1 and 2, cache 1 gets 3 and 4.
                log->bindInt(1, i * 2 + l + 1);
                log->bindText(2, code);
                log->bindText(3, "Found it");
                log->bindText(4, "Finder");
                log->bindText(5, "2024-05-01 00:00:00");
                log->bindText(6, QString("Log %1 of %2").arg(l).arg(code));
                ASSERT_TRUE(log->exec());
            }
        }
        // Both statements are released before the commit, so none stays open on the connection
        // across it.
        wpt.reset();
        log.reset();
        lib().connection().commit();
    }
    // Export options with only the list name set.
    static GpxWriter::Options list(const QString &name)
    {
        GpxWriter::Options o;
        o.listName = name;
        return o;
    }
    // Every write goes to this one path, so each case replaces the file the one before it wrote.
    QString ggzPath() const { return home() + "/out/Caches.ggz"; }
    // Runs a whole export to its end with the given bounds and returns the outcome; the out
    // directory is made first because the path lies inside it.
    GgzExportJob::Result write(const GpxWriter::Options &options, const GgzWriter::Limits &limits)
    {
        QDir().mkpath(home() + "/out");
        GgzExportJob job(lib(), options, ggzPath(), now);
        job.setLimits(limits);
        job.runToEnd();
        return job.result();
    }
};

// Everything the index says holds for the zip's files; returns the codes in the index's order.
QStringList checkIndex(const QList<Entry> &entries, const QDateTime &now, const GgzWriter::Limits &limits)
{
    // Entries by name; the index lists its files without the data/ prefix, so lookups add it.
    QMap<QString, Entry> byName;
    for (const Entry &e : entries)
        byName[QString::fromUtf8(e.name)] = e;
    // The index must be the last zip entry, and there must be as many listed files as other
    // entries.
    EXPECT_EQ(QString::fromUtf8(entries.last().name), GgzWriter::IndexPath);
    const Index index = readIndex(byName.value(GgzWriter::IndexPath).data);
    EXPECT_TRUE(index.error.isEmpty()) << index.error.toStdString();
    // Index times are the export time in UTC in ISO format, for the index and for each file.
    const QString time = now.toUTC().toString(Qt::ISODate);
    EXPECT_EQ(index.time, time);
    EXPECT_EQ(index.files.size(), entries.size() - 1);
    QStringList codes;
    for (const IndexedFile &f : index.files) {
        SCOPED_TRACE(f.name.toStdString());
        const QString path = "data/" + f.name;
        EXPECT_TRUE(byName.contains(path));
        const QByteArray bytes = byName.value(path).data;
        // The index's CRC is the zip entry's CRC as eight uppercase hex digits: 0x1a2b3c gives
        // 001A2B3C.
        EXPECT_EQ(f.crc, QString("%1").arg(byName.value(path).crc, 8, 16, QChar('0')).toUpper());
        EXPECT_EQ(f.time, time);
        EXPECT_LE(f.caches.size(), limits.caches);
        // The byte bound is checked only for files of more than one cache, so a file holding a
        // single cache may be larger.
        if (f.caches.size() > 1) {
            EXPECT_LE(bytes.size(), limits.bytes);
        }
        // The count of "<wpt" in the file must equal the index's caches, so no cache in a file
        // goes unlisted.
        EXPECT_EQ(bytes.count("<wpt"), f.caches.size());
        QDomDocument doc;
        EXPECT_TRUE(doc.setContent(bytes, true)) << "the file is well-formed XML";
        for (const IndexedCache &c : f.caches) {
            const QString code = c.values.value("code");
            SCOPED_TRACE(code.toStdString());
            // file_pos and file_len cut the cache's wpt element out of the file's bytes: it must
            // open with lat and lon exactly as the index gives them, close with </wpt> and hold
            // one wpt and the cache's code.
            const QByteArray wpt = bytes.mid(c.values.value("file_pos").toLongLong(), c.values.value("file_len").toLongLong());
            EXPECT_TRUE(wpt.startsWith("<wpt lat=\"" + c.values.value("lat").toUtf8() + "\" lon=\""
                                       + c.values.value("lon").toUtf8() + "\">"));
            EXPECT_TRUE(wpt.endsWith("</wpt>"));
            EXPECT_EQ(wpt.count("<wpt"), 1);
            EXPECT_TRUE(wpt.contains("<name>" + code.toUtf8() + "</name>"));
            // Codes in file order and, within a file, in index order, for the caller to compare
            // with the library's order.
            codes << code;
        }
    }
    return codes;
}

TEST_F(GgzExport, EveryFileHasItsCrcAndEveryCacheItsPlaceInItsFile)
{
    // 60 caches give the counts below: at most 7 a file means ceil(60 / 7) = 9 files; the
    // 6,000-byte case has no fixed count (0) and only needs at least three files; a large bound
    // puts all 60 in one.
    addCaches(60);
    struct Case {
        const char *what;
        GgzWriter::Limits limits;
        int files;
    };
    const Case cases[] = {
        {"files of at most 7 caches", {7, 1000 * 1000}, 9},
        {"files of at most 6,000 bytes", {400, 6000}, 0},
        {"everything in one file", {400, 1500 * 1000}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const GgzExportJob::Result r = write(list("All"), c.limits);
        ASSERT_TRUE(r.ok) << r.reason.toStdString();
        EXPECT_EQ(r.caches, 60);
        const QList<Entry> entries = readZip(bytesOf(ggzPath()));
        ASSERT_FALSE(entries.isEmpty());
        if (c.files > 0)
            EXPECT_EQ(entries.size(), c.files + 1);
        else
            EXPECT_GT(entries.size(), 3);
        // Data files are named Caches_1.gpx, Caches_2.gpx and so on in zip order, with the index
        // after them.
        for (int i = 0; i + 1 < entries.size(); ++i)
            EXPECT_EQ(entries[i].name, "data/Caches_" + QByteArray::number(i + 1) + ".gpx");
        EXPECT_EQ(checkIndex(entries, now, c.limits), codes());
    }
    // After three exports to the same path only the GGZ file is left: nothing written on the way
    // stays behind.
    EXPECT_EQ(QDir(home() + "/out").entryList(QDir::Files | QDir::Hidden), QStringList{"Caches.ggz"});
}

TEST_F(GgzExport, TheIndexSaysWhatEachCacheIs)
{
    addCaches(9);
    // GCG008 loses its difficulty, so an empty rating must come through as an empty value.
    lib().connection().execute("update waypoints set difficulty='' where gcid='GCG008'");
    lib().connection().commit();
    ASSERT_TRUE(write(list("All"), {}).ok);
    const QList<Entry> entries = readZip(bytesOf(ggzPath()));
    // The default bounds fit nine caches in one data file, followed by the index.
    ASSERT_EQ(entries.size(), 2);
    const Index index = readIndex(entries.last().data);
    ASSERT_EQ(index.files.size(), 1);
    const QList<IndexedCache> &caches = index.files[0].caches;
    ASSERT_EQ(caches.size(), 9);
    // code, name, type, lat, lon (as the library holds them), difficulty, terrain, size, found
    const QStringList expected[] = {
        {"GCG000", "Cache & \"0\" <here>", "Traditional Cache", "45", "9", "1.0", "5.0", "2.0", "true"},
        {"GCG001", "Cache & \"1\" <here>", "Multi-cache", "45.001", "8.999", "1.5", "4.5", "3.0", "false"},
        {"GCG002", "Cache & \"2\" <here>", "Traditional Cache", "45.002", "8.998", "2.0", "4.0", "4.0", "false"},
        {"GCG003", "Cache & \"3\" <here>", "Multi-cache", "45.003", "8.997", "2.5", "3.5", "5.0", "true"},
        {"GCG004", "Cache & \"4\" <here>", "Traditional Cache", "45.004", "8.996", "3.0", "3.0", "2.0", "false"},
        {"GCG008", "Cache & \"8\" <here>", "Traditional Cache", "45.008", "8.992", "", "1.0", "2.0", "false"},
    };
    // Caches are looked up by code, so the check does not depend on the index's order; six of the
    // nine are compared.
    for (const QStringList &e : expected) {
        SCOPED_TRACE(e[0].toStdString());
        const auto c = std::find_if(caches.begin(), caches.end(), [&](const IndexedCache &c) { return c.values["code"] == e[0]; });
        ASSERT_NE(c, caches.end());
        const QStringList got = {c->values["code"], c->values["name"], c->values["type"], c->values["lat"],
                                 c->values["lon"], c->values["ratings/difficulty"], c->values["ratings/terrain"],
                                 c->values["ratings/size"], c->values["found"]};
        EXPECT_EQ(got, e);
        // Every checked cache carries an awesomeness of 3.0, though addCaches sets none.
        EXPECT_EQ(c->values["ratings/awesomeness"], "3.0");
    }
}

// The GPX inside is the GPX export's own file (a list without companion
// waypoints); "Strip GC" does not reach it, as the index names caches by code.
TEST_F(GgzExport, AFileInsideIsTheGpxExportsFile)
{
    addCaches(5);
    ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "Walk"));
    for (const char *code : {"GCG001", "GCG003", "GCG004"})
        LibraryManager::AddWaypointToPlaylist(lib(), code, "Walk");
    lib().connection().commit();
    GpxWriter::Options options = list("Walk");
    options.stripGC = true;
    const GgzExportJob::Result r = write(options, {});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.caches, 3);
    const QList<Entry> entries = readZip(bytesOf(ggzPath()));
    ASSERT_EQ(entries.size(), 2);
    QBuffer gpx;
    gpx.open(QIODevice::WriteOnly);
    // The same list written into memory by GPXhelper::WriteGPX must be byte for byte the GGZ's one
    // data file.
    ASSERT_TRUE(GPXhelper::WriteGPX(lib(), &gpx, "Walk", 0, false, false, true));
    EXPECT_EQ(entries[0].data, gpx.data());
    EXPECT_EQ(checkIndex(entries, now, {}), QStringList({"GCG001", "GCG003", "GCG004"}));
}

// Files of the default bounds: a few hundred caches, about 1.5 MB.
TEST_F(GgzExport, TheDefaultBoundsKeepEachFileSmall)
{
    // 1200 caches with descriptions of 3,000 to 4,999 characters, so the default bounds must
    // spread them over several files.
    addCaches(1200, 3000, 2000);
    const GgzExportJob::Result r = write(list("All"), {});
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    const QList<Entry> entries = readZip(bytesOf(ggzPath()));
    ASSERT_GT(entries.size(), 4);
    EXPECT_EQ(checkIndex(entries, now, {}).size(), 1200);
    for (const Entry &e : entries.mid(0, entries.size() - 1)) {
        // Each data file stays within 1,500,000 bytes and is deflated, since this repetitive text
        // shrinks.
        EXPECT_LE(e.data.size(), 1500 * 1000);
        EXPECT_EQ(e.method, 8);
    }
}

TEST_F(GgzExport, ZipEntriesAreStoredWhereDeflateWouldNotShrinkThem)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ZipWriter zip(&out, now);
    const QByteArray text = QByteArray("caches and more caches ").repeated(400);
    QByteArray noise;
    // Pseudo-random bytes from a linear congruential sequence, one per step from the state's upper
    // bits; deflate cannot shrink them, so the entry must be stored.
    quint32 x = 12345;
    for (int i = 0; i < 3000; ++i) {
        x = x * 1103515245u + 12345u;
        noise += char(x >> 23);
    }
    ASSERT_TRUE(zip.add("small.txt", QByteArray("ab")));
    ASSERT_TRUE(zip.add("text.txt", text));
    ASSERT_TRUE(zip.add("noise.bin", noise));
    ASSERT_TRUE(zip.add(QString::fromUtf8("data/Zürich.gpx"), QByteArray("<gpx/>")));
    // An empty entry, stored and read back as empty bytes.
    ASSERT_TRUE(zip.add("empty", QByteArray()));
    ASSERT_TRUE(zip.finish());
    const QList<Entry> entries = readZip(out.data());
    ASSERT_EQ(entries.size(), 5);
    // Entries come back in the order added; deflate (8) only where it shrinks the data, so the two
    // bytes and the noise are stored; 0x0800 is the zip UTF-8 name bit, set only on the name with
    // a non-ASCII character.
    const std::tuple<QByteArray, QByteArray, int, int> expected[] = {
        {"small.txt", "ab", 0, 0},
        {"text.txt", text, 8, 0},
        {"noise.bin", noise, 0, 0},
        {QString::fromUtf8("data/Zürich.gpx").toUtf8(), "<gpx/>", 0, 0x0800},
        {"empty", "", 0, 0},
    };
    for (int i = 0; i < 5; ++i) {
        const auto &[name, data, method, flags] = expected[i];
        EXPECT_EQ(entries[i].name, name);
        EXPECT_EQ(entries[i].data, data) << name.toStdString();
        EXPECT_EQ(entries[i].method, method) << name.toStdString();
        EXPECT_EQ(entries[i].flags, flags) << name.toStdString();
    }
}

TEST_F(GgzExport, ACancelledOrFailedExportLeavesNoFile)
{
    // 1500 caches with short descriptions give the job enough work to be stopped part way.
    addCaches(1500, 400, 10);
    QDir().mkpath(home() + "/out");
    // Where no file was, none is.
    GgzExportJob job(lib(), list("All"), ggzPath(), now);
    // One-millisecond slices, so the job returns to the event loop often and progress moves in
    // small steps.
    job.setSliceMs(1);
    // The job must still be running at 20%, so the cancel lands in the middle of the export.
    ASSERT_TRUE(runTo(job, 20));
    job.cancel();
    EXPECT_FALSE(job.isRunning());
    EXPECT_TRUE(job.result().cancelled);
    // The cancelled export left nothing behind, no partial or other file.
    EXPECT_EQ(QDir(home() + "/out").entryList(QDir::Files | QDir::Hidden), QStringList());

    // An earlier file stays as it was when the disk fills up.
    QFile earlier(ggzPath());
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("the earlier file");
    earlier.close();
    GgzExportJob::Result full;
    {
        // The scoped FileSizeLimit of 20,000 bytes makes the export fail with EFBIG, as the reason
        // below shows; the block ends it before the file is read back.
        const FileSizeLimit limit(20 * 1000);
        full = GgzExportJob::writeNow(lib(), list("All"), ggzPath(), now);
    }
    EXPECT_FALSE(full.ok);
    EXPECT_EQ(full.reason, QString::fromLocal8Bit(strerror(EFBIG)));
    // The earlier file keeps its bytes, and no other file is left beside it.
    EXPECT_EQ(bytesOf(ggzPath()), "the earlier file");
    EXPECT_EQ(QDir(home() + "/out").entryList(QDir::Files | QDir::Hidden), QStringList{"Caches.ggz"});
}

// Caches as the import keeps them from the test files (attributes, trackables,
// logs with finders' numbers, descriptions as written, characters a GPX file
// cannot carry), one corrected with a note, one with a solver sheet.
void importRichCaches()
{
    const QString data = QStringLiteral(TROVELLA_TEST_DATA);
    for (const char *file : {"/library/caches.gpx", "/library/reader-edges.gpx", "/library/badchars.gpx",
                             "/library/windows1252.gpx", "/library/fidelity/attributes.gpx",
                             "/library/fidelity/roundtrip.gpx", "/library/fidelity/othersites.gpx",
                             "/library/pocketquery/9876543.gpx"})
        CoreLibraryTest::import(data + QLatin1String(file));
    SqlDatabase &db = lib().connection();
    // The first waypoint becomes corrected: its coordinates move to the old columns, latitude
    // becomes 47.5, and the note carries CR LF, & and < to escape.
    db.execute("update waypoints set corrected='1',oldlatitude=latitude,oldlongitude=longitude,latitude='47.5',"
               "usernote='Final at the oak.\r\nBring a pen & <tape>.' where waypointid=(select min(waypointid) from waypoints)");
    // Characters XML cannot carry, in several caches (told in the order first met), a carriage return in a name.
    db.execute("update waypoints set name=name||char(1)||char(13)||'x' where waypointid in (select waypointid from "
               "waypoints order by waypointid limit 3 offset 4)");
    // The newest log gains char(65534), U+FFFE, a character XML cannot carry.
    db.execute("update logs set FoundNote=FoundNote||char(65534) where logid in (select max(logid) from logs)");
    // The last waypoint's hint starts with char(2), another character the writer has to drop.
    db.execute("update waypoints set hint=char(2)||hint where waypointid=(select max(waypointid) from waypoints)");
    ASSERT_TRUE(db.commit());
    // A solver sheet for the second waypoint by waypointid, so one exported cache has a sheet.
    SolverSheet sheet;
    sheet.set(QStringLiteral("A"), QStringLiteral("0..9"));
    sheet.coordinates = QString::fromUtf8("N 47° 2A.000 E 008° 30.000");
    ASSERT_TRUE(SolverStore::save(db, CoreLibraryTest::column("select gcid from waypoints order by waypointid").value(1), sheet));
}

// The GPX export and the GGZ files of those caches are the bytes recorded in
// tests/data/export/golden (TROVELLA_WRITE_GOLDEN=1 writes them instead),
// files of a few caches and of a few kilobytes each.
TEST_F(GgzExport, TheFilesAreTheBytesRecorded)
{
    importRichCaches();
    ASSERT_GT(count("select count(*) from waypoints"), 20);
    // With TROVELLA_WRITE_GOLDEN=1 each file is written into the golden folder instead of
    // compared.
    const bool record = qEnvironmentVariableIntValue("TROVELLA_WRITE_GOLDEN") == 1;
    const QString golden = QStringLiteral(TROVELLA_TEST_DATA) + "/export/golden/";
    // In record mode writes and returns; otherwise compares sizes and bytes, reporting the offset
    // of the first byte that differs.
    const auto expectRecorded = [&](const QString &name, const QByteArray &bytes) {
        SCOPED_TRACE(name.toStdString());
        QFile f(golden + name);
        if (record) {
            QDir().mkpath(golden);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            return;
        }
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray expected = f.readAll();
        EXPECT_EQ(bytes.size(), expected.size());
        EXPECT_TRUE(bytes == expected) << "first difference at byte "
                                       << std::mismatch(bytes.begin(), bytes.end(), expected.begin(), expected.end()).first - bytes.begin();
    };
    QDir().mkpath(home() + "/out");
    // The GPX export of the same caches, also golden, gives the lost characters every GGZ run must
    // report.
    const GpxExportJob::Result gpx = GpxExportJob::writeNow(lib(), list("All"), home() + "/out/All.gpx");
    ASSERT_TRUE(gpx.ok) << gpx.reason.toStdString();
    // The control characters and U+FFFE set by importRichCaches must be reported as lost.
    EXPECT_FALSE(gpx.lostCharacters.isEmpty());
    expectRecorded("rich.gpx", bytesOf(home() + "/out/All.gpx"));
    // Bounds of five caches a file, of 4,000 bytes a file, and the defaults.
    const struct {
        const char *name;
        GgzWriter::Limits limits;
    } cases[] = {{"rich-5.ggz", {5, 1000 * 1000}}, {"rich-4000.ggz", {400, 4000}}, {"rich.ggz", {}}};
    for (const auto &c : cases) {
        // Written on one thread and on three.
        for (const int threads : {1, 3}) {
            // Both thread counts are checked against one golden file, so the bytes must not depend
            // on the thread count.
            SCOPED_TRACE(threads);
            QDir().mkpath(home() + "/out");
            GgzExportJob job(lib(), list("All"), ggzPath(), now);
            job.setLimits(c.limits);
            job.setThreads(threads);
            job.runToEnd();
            const GgzExportJob::Result &r = job.result();
            ASSERT_TRUE(r.ok) << r.reason.toStdString();
            EXPECT_EQ(r.lostCharacters, gpx.lostCharacters);
            expectRecorded(c.name, bytesOf(ggzPath()));
        }
    }
}

// The caches written on several threads, each reading through a connection of
// its own, make the file one thread writes, byte for byte: "All" and a list
// (in its own order), files of a few caches and of a few kilobytes, texts
// that lose characters spread over the threads. A cancel in the middle stops
// the threads and leaves no file.
TEST_F(GgzExport, AFileWrittenOnSeveralThreadsIsTheFileOneThreadWrites)
{
    // 700 generated caches plus the imported ones: enough to share among threads, with characters
    // lost in some caches.
    addCaches(700, 100, 3000);
    importRichCaches();
    ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "Walk"));
    // Walk holds every third waypoint, added by descending code, so the list's order differs from
    // the library's.
    for (const QString &code : column("select gcid from waypoints where waypointid % 3 = 0 order by gcid desc"))
        LibraryManager::AddWaypointToPlaylist(lib(), code, "Walk");
    lib().connection().commit();
    // Writes to memory through GgzWriter itself: begin, step until it returns false, then finish;
    // the thread count must be used as asked and every cache written.
    const auto ggz = [&](const GpxWriter::Options &options, const GgzWriter::Limits &limits, int threads) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        GgzWriter writer(lib(), options, now, limits);
        writer.setThreads(threads);
        EXPECT_TRUE(writer.begin(&out, "Caches"));
        EXPECT_EQ(writer.threadsUsed(), threads);
        while (writer.step()) {
        }
        EXPECT_TRUE(writer.finish());
        EXPECT_EQ(writer.cachesWritten(), writer.cacheCount());
        // Bytes, lost-character text, written ids and file count, each compared with the
        // one-thread run.
        return std::make_tuple(out.data(), writer.lostCharactersText(), writer.writtenIds(), writer.filesWritten());
    };
    const struct {
        const char *list;
        GgzWriter::Limits limits;
    } cases[] = {{"All", {7, 1000 * 1000}}, {"All", {400, 6000}}, {"All", {}}, {"Walk", {3, 1000 * 1000}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + std::to_string(c.limits.caches) + " " + std::to_string(c.limits.bytes));
        const auto [oneBytes, oneLost, oneIds, oneFiles] = ggz(list(c.list), c.limits, 1);
        // The one-thread run must lose characters, so the runs with more threads are checked on
        // the same losses.
        EXPECT_FALSE(oneLost.isEmpty());
        for (const int threads : {2, 4}) {
            const auto [bytes, lost, ids, files] = ggz(list(c.list), c.limits, threads);
            EXPECT_EQ(files, oneFiles);
            EXPECT_TRUE(bytes == oneBytes) << threads << " threads: first difference at byte "
                                           << std::mismatch(bytes.begin(), bytes.end(), oneBytes.begin(), oneBytes.end()).first
                                                  - bytes.begin();
            EXPECT_EQ(lost, oneLost);
            EXPECT_EQ(ids, oneIds);
        }
    }

    QDir().mkpath(home() + "/out");
    GgzExportJob job(lib(), list("All"), ggzPath(), now);
    // Four threads, files of five caches and 1 ms slices, stopped at 30%: the cancel must stop the
    // threads and leave no file.
    job.setThreads(4);
    job.setLimits({5, 1000 * 1000});
    job.setSliceMs(1);
    ASSERT_TRUE(runTo(job, 30));
    job.cancel();
    EXPECT_TRUE(job.result().cancelled);
    EXPECT_EQ(QDir(home() + "/out").entryList(QDir::Files | QDir::Hidden), QStringList());
}

} // namespace

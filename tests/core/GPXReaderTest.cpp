/*
 * Drives GPXReader over GPX documents written to a temporary file. Each test opens the file, pulls
 * waypoints with next() until it returns false, then reads hasError() and errorString(). The cases
 * cover which node gives a field its text, how the cache extension is known by its namespace,
 * which elements count as waypoints, and errors that name their line. They also cover characters
 * XML forbids, which are dropped even when a reference is cut at a chunk boundary or the document
 * is UTF-16. The last tests drive GPXReadAhead, which prepares waypoints on worker threads behind
 * the same open, next, hasError and close calls.
 */
#include <QFile>
#include <QStringEncoder>
#include <cstring>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/library/GPXReadAhead.h"
#include "core/library/GPXReader.h"
#include "core/library/GPXhelper.h"

namespace {

// What one full read yields: every waypoint next() returned, then the error state once it stopped.
struct Read {
    std::vector<GPXWaypoint> wpts;
    bool error = false;
    QString message;
};

Read readAll(const QByteArray &xml)
{
    // One temporary directory serves every call, and the same file name is truncated and rewritten
    // each time, so calls must not overlap.
    static QTemporaryDir dir;
    const QString path = dir.path() + "/doc.gpx";
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(xml);
    f.close();
    GPXReader reader;
    Read r;
    // The open must succeed even for text that is not XML; the errors under test surface from
    // next() instead.
    EXPECT_TRUE(reader.open(path));
    // One waypoint object is refilled by each call to next, and push_back copies it into the
    // vector each time.
    GPXWaypoint w;
    while (reader.next(w))
        r.wpts.push_back(w);
    r.error = reader.hasError();
    r.message = reader.errorString();
    return r;
}

QByteArray gpx(const QByteArray &body)
{
    // Wraps the body in a GPX 1.0 root with a default namespace. The closing "</gpx>" is the last
    // six bytes, which the chunk test chops off.
    return "<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/0\">" + body + "</gpx>";
}

TEST(GPXReader, FieldValueIsTheFirstChildNode)
{
    const struct {
        QByteArray desc;
        const char *value;
    } cases[] = {
        {"<desc>plain &amp; simple</desc>", "plain & simple"},
        {"<desc>text<b>inner</b> after</desc>", "text"},
        {"<desc><b>inner</b>after</desc>", ""},
        {"<desc><![CDATA[<p>raw</p>]]></desc>", "<p>raw</p>"},
        {"<desc>  \n  </desc><desc>second</desc>", "second"},
        {"<desc/><desc>later</desc>", "later"},
        {"<desc>  spaced  </desc>", "  spaced  "},
        {"<DESC>capital</DESC>", "capital"},
        {"<gpx:desc xmlns:gpx=\"http://www.topografix.com/GPX/1/0\">prefixed</gpx:desc>", ""},
    };
    // A desc takes the text of its first child node. Text before an inner element is kept, while
    // an inner element first gives "". CDATA comes through raw and blanks are kept. A blank or
    // empty desc gives way to a later one. Names match in any case, but a prefixed name is not
    // read, even in the GPX namespace.
    for (const auto &c : cases) {
        const Read r = readAll(gpx("<wpt lat=\"1\" lon=\"2\"><name>GC1</name>" + c.desc + "</wpt>"));
        ASSERT_EQ(r.wpts.size(), 1u) << c.desc.constData();
        EXPECT_EQ(r.wpts[0].desc, QString::fromUtf8(c.value)) << c.desc.constData();
    }
}

TEST(GPXReader, CacheExtensionIsFoundByItsNamespace)
{
    const struct {
        const char *uri;
        const char *prefix;
        bool found;
    } cases[] = {
        {"http://www.groundspeak.com/cache/1/0", "groundspeak", true},
        {"http://www.groundspeak.com/cache/1/0/1", "groundspeak", true},
        {"http://www.groundspeak.com/cache/1/0/2", "gs", true},
        {"https://www.groundspeak.com/cache/1/0/1/", "x", true},
        {"http://www.example.com/cache/1/0", "groundspeak", false},
        {"http://www.groundspeak.com/cache/1/1", "groundspeak", false},
    };
    // The extension is known by its namespace, whatever its prefix. Any URI under
    // groundspeak.com/cache/1/0 counts, over http or https and with a trailing slash, but another
    // host or version 1/1 does not. When it is not known, cache[2] (the owner) stays empty and no
    // log is read.
    for (const auto &c : cases) {
        const QByteArray p = c.prefix;
        const QByteArray body = "<wpt lat=\"1\" lon=\"2\"><name>GC1</name><" + p + ":cache xmlns:" + p + "=\"" + c.uri
                                + "\"><" + p + ":owner>Bob</" + p + ":owner><" + p + ":logs><" + p + ":log id=\"9\"><"
                                + p + ":finder>Al</" + p + ":finder></" + p + ":log></" + p + ":logs></" + p
                                + ":cache></wpt>";
        const Read r = readAll(gpx(body));
        ASSERT_EQ(r.wpts.size(), 1u) << c.uri;
        EXPECT_EQ(r.wpts[0].hasCache, c.found) << c.uri;
        EXPECT_EQ(r.wpts[0].cache[2], c.found ? "Bob" : "") << c.uri;
        EXPECT_EQ(r.wpts[0].logs.logs.size(), c.found ? 1u : 0u) << c.uri;
    }
}

TEST(GPXReader, WaypointsAreTheRootsChildren)
{
    // Only wpt elements directly under the root count, matched in any case, such as "Wpt". The one
    // inside rte is skipped, and comments or processing instructions around the root do no harm. A
    // missing lat attribute reads as empty.
    const Read r = readAll("<?xml version=\"1.0\"?>\n<!-- a comment first -->\n<?pi data?>\n"
                           "<gpx><wpt lat=\"1\" lon=\"2\"><name>A</name></wpt>"
                           "<rte><wpt lat=\"3\" lon=\"4\"><name>nested</name></wpt></rte>"
                           "<Wpt lon=\"6\"><name>B</name><sym>Geocache Found</sym><url>u</url></Wpt></gpx>\n<!-- after -->");
    EXPECT_FALSE(r.error) << r.message.toStdString();
    ASSERT_EQ(r.wpts.size(), 2u);
    EXPECT_EQ(r.wpts[0].name, "A");
    EXPECT_EQ(r.wpts[1].name, "B");
    EXPECT_EQ(r.wpts[1].lat, "");
    EXPECT_EQ(r.wpts[1].lon, "6");
    EXPECT_EQ(r.wpts[1].sym, "Geocache Found");
}

TEST(GPXReader, ErrorsCarryTheirLine)
{
    // The document breaks on its fourth line. The waypoint before the break is still returned, and
    // the message begins with that line number.
    const Read truncated = readAll("<?xml version=\"1.0\"?>\n<gpx>\n<wpt lat=\"1\" lon=\"2\"><name>A</name></wpt>\n<wpt>");
    EXPECT_EQ(truncated.wpts.size(), 1u);
    EXPECT_TRUE(truncated.error);
    EXPECT_TRUE(truncated.message.startsWith("line 4: ")) << truncated.message.toStdString();

    EXPECT_TRUE(readAll("not xml at all").error);
    // Bytes that are not UTF-8 end the read with an error.
    EXPECT_TRUE(readAll("<gpx><wpt><name>\xff\xfe</name></wpt></gpx>").error);
    // External entities are never fetched.
    const Read external = readAll("<!DOCTYPE gpx [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                                  "<gpx><wpt><name>&e;</name></wpt></gpx>");
    // Whether the entity is refused with an error or left out, no name may hold text from the file
    // it points to.
    for (const GPXWaypoint &w : external.wpts)
        EXPECT_FALSE(w.name.contains("root")) << w.name.toStdString();
}

// Real pocket queries carry characters XML forbids; each is dropped and the
// rest of the document read.
TEST(GPXReader, CharactersXmlForbidsAreDropped)
{
    // Dropped: references to U+FFFF, U+FFFE, surrogates, values past U+10FFFF, zero and control
    // characters, however many leading zeros they carry, and the raw bytes 01, 0B and 1F. Kept:
    // DEL, tab, and references to allowed characters, which decode. Each case is followed by a
    // desc and a second waypoint, to show the read goes on.
    const struct {
        QByteArray name;
        const char *value;
    } cases[] = {
        {"GC&#xFFFF;1", "GC1"},
        {"GC&#x1;1", "GC1"},
        {"GC&#1;1", "GC1"},
        {"GC&#xFFFE;&#xD800;&#x110000;&#0;1", "GC1"},
        {"GC&#x0000000000001;1", "GC1"},
        {"GC\x01\x0B\x1F\x7F" "1", "GC\x7F" "1"},   // DEL is a character XML allows
        {"GC&#x41;&#65;&#x9;&#xe9;1", "GCAA\t\u00e9" "1"},   // allowed references stay what they stand for
        {"GC&amp;#x1;1", "GC&#x1;1"},                     // an escaped ampersand is text
        {"<![CDATA[GC&#x1;\x01]]>", "GC&#x1;"},           // no reference inside CDATA; the control byte still goes
    };
    for (const auto &c : cases) {
        const Read r = readAll(gpx("<wpt lat=\"1\" lon=\"2\"><name>" + c.name + "</name><desc>after</desc></wpt>"
                                   "<wpt lat=\"3\" lon=\"4\"><name>GC2</name></wpt>"));
        EXPECT_FALSE(r.error) << c.name.constData() << ": " << r.message.toStdString();
        ASSERT_EQ(r.wpts.size(), 2u) << c.name.constData();
        EXPECT_EQ(r.wpts[0].name, QString::fromUtf8(c.value)) << c.name.constData();
        EXPECT_EQ(r.wpts[0].desc, "after");
    }
    // A stray control byte in markup goes as well.
    const Read markup = readAll(gpx("<wpt\x02 lat=\"1\" lon=\"2\"><name>GC1</name></wpt>"));
    EXPECT_FALSE(markup.error) << markup.message.toStdString();
    ASSERT_EQ(markup.wpts.size(), 1u);

    // What is not XML at all still fails, with its line.
    for (const QByteArray &bad : {QByteArray("not xml at all"), gpx("<wpt><name>GC&#xZZ;</name></wpt>"),
                                 gpx("<wpt><name>GC&#x41</name></wpt>")}) {
        const Read r = readAll(bad);
        EXPECT_TRUE(r.error) << bad.constData();
        EXPECT_TRUE(r.message.startsWith("line ")) << r.message.toStdString();
    }
}

// The file is read in chunks: a reference or a CDATA marker cut by the end of
// a chunk is still recognised, wherever the cut falls.
TEST(GPXReader, ForbiddenReferencesAreFoundAcrossTheReadersChunks)
{
    // The chunk size the cut is aimed at.
    constexpr int kChunk = 256 * 1024;
    // chopped(6) removes "</gpx>" so the waypoint can be continued.
    const QByteArray head = gpx("<wpt lat=\"1\" lon=\"2\"><name>GCPAD</name><cmt>").chopped(6);
    const struct {
        QByteArray inner;
        const char *desc;
    } cases[] = {{"&#xFFFF;tail", "tail"}, {"<![CDATA[&#x1;]]>tail", "&#x1;"}, {"&#x0041;tail", "Atail"}};
    for (const auto &c : cases) {
        for (int shift = 0; shift <= c.inner.size() - 4; ++shift) {
            // The chunk ends `shift` bytes into the inner text.
            const int pad = kChunk - int(head.size()) - int(strlen("</cmt><desc>")) - shift;
            const QByteArray body = head + QByteArray(pad, 'p') + "</cmt><desc>" + c.inner
                                    + "</desc></wpt><wpt lat=\"3\" lon=\"4\"><name>GC2</name></wpt></gpx>";
            const Read r = readAll(body);
            ASSERT_FALSE(r.error) << c.inner.constData() << " cut at " << shift << ": " << r.message.toStdString();
            ASSERT_EQ(r.wpts.size(), 2u);
            EXPECT_EQ(r.wpts[0].desc, c.desc) << c.inner.constData() << " cut at " << shift;
            // The pad bytes make up the whole cmt, so its length proves nothing was lost or
            // repeated at the cut.
            EXPECT_EQ(r.wpts[0].cmt.size(), pad);
        }
    }
}

TEST(GPXReader, Utf16DocumentsWithAndWithoutByteOrderMark)
{
    // The declaration names UTF-16 without a byte order, which must be found with or without a
    // mark. The desc also holds a forbidden reference and a raw U+0001, both dropped to leave
    // "abc".
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<gpx><wpt lat=\"1\" lon=\"2\">"
                                        "<name>GCZ\u00fcrich</name><desc>a&#xFFFF;b\u0001c</desc></wpt></gpx>");
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"little-endian with mark", QByteArray("\xFF\xFE", 2) + QStringEncoder(QStringEncoder::Utf16LE).encode(text)},
        {"big-endian with mark", QByteArray("\xFE\xFF", 2) + QStringEncoder(QStringEncoder::Utf16BE).encode(text)},
        {"little-endian without mark", QStringEncoder(QStringEncoder::Utf16LE).encode(text)},
        {"big-endian without mark", QStringEncoder(QStringEncoder::Utf16BE).encode(text)},
    };
    for (const auto &c : cases) {
        const Read r = readAll(c.bytes);
        EXPECT_FALSE(r.error) << c.what << ": " << r.message.toStdString();
        ASSERT_EQ(r.wpts.size(), 1u) << c.what;
        EXPECT_EQ(r.wpts[0].name, QStringLiteral("GCZ\u00fcrich")) << c.what;
        EXPECT_EQ(r.wpts[0].desc, "abc") << c.what;
    }
}

} // namespace

// ---------------------------------------------------------------- read ahead on worker threads

namespace {

QString writeDoc(const QTemporaryDir &dir, const QByteArray &xml)
{
    // The QFile closes as it leaves scope, so the document is complete on disk before anything
    // opens the path.
    const QString path = dir.path() + "/ahead.gpx";
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(xml);
    return path;
}

// The names run from GC0 to GC(n-1). The tail goes inside the root, just before its closing tag.
QByteArray manyWaypoints(int n, const QByteArray &tail = QByteArray())
{
    QByteArray body;
    for (int i = 0; i < n; ++i)
        body += "<wpt lat=\"1\" lon=\"2\"><name>GC" + QByteArray::number(i) + "</name></wpt>";
    return gpx(body + tail);
}

} // namespace

TEST(GPXReadAhead, EveryWaypointComesOnceInOrderAndPreparedAndAnErrorAfterThem)
{
    QTemporaryDir dir;
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken);
        // 1000 waypoints span many batches; a broken end comes after all of them.
        const QString path = writeDoc(dir, manyWaypoints(1000, broken ? "<wpt><name>GCX</name>" : ""));
        GPXReadAhead ahead;
        // The callback has run on each waypoint before next hands it over, so desc is already set
        // when it arrives.
        ASSERT_TRUE(ahead.open(path, [](GPXWaypoint &w) { w.desc = "prepared " + w.name; }));
        GPXWaypoint w;
        int n = 0;
        while (ahead.next(w)) {
            ASSERT_EQ(w.name, QString("GC%1").arg(n));
            ASSERT_EQ(w.desc, "prepared " + w.name);
            ++n;
        }
        EXPECT_EQ(n, 1000);
        // The error shows only after every good waypoint has been handed out.
        EXPECT_EQ(ahead.hasError(), broken);
        ahead.close();
    }
}

TEST(GPXReadAhead, ClosingHalfWayStopsBothWorkersAndTheReaderOpensAgain)
{
    QTemporaryDir dir;
    const QString path = writeDoc(dir, manyWaypoints(5000));
    GPXReadAhead ahead;
    // Each round opens the same object again, reads 0, 7 and so on up to 133 of the 5000
    // waypoints, and closes while the workers still hold more. A close that waited on a stuck
    // worker would hang the test.
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(ahead.open(path, [](GPXWaypoint &w) { w.desc = w.name; }));
        GPXWaypoint w;
        for (int i = 0; i < round * 7; ++i)   // the workers are ahead, waiting for room
            ASSERT_TRUE(ahead.next(w));
        ahead.close();   // returns: neither worker is left waiting
    }
    // Opened without a callback after twenty early closes, the reader still yields all 5000
    // waypoints from the start.
    ASSERT_TRUE(ahead.open(path));
    GPXWaypoint w;
    int n = 0;
    while (ahead.next(w))
        ++n;
    EXPECT_EQ(n, 5000);
}

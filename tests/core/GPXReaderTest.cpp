#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/library/GPXReader.h"
#include "core/library/GPXhelper.h"

namespace {

struct Read {
    std::vector<GPXWaypoint> wpts;
    bool error = false;
    QString message;
};

Read readAll(const QByteArray &xml)
{
    static QTemporaryDir dir;
    const QString path = dir.path() + "/doc.gpx";
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(xml);
    f.close();
    GPXReader reader;
    Read r;
    EXPECT_TRUE(reader.open(path));
    GPXWaypoint w;
    while (reader.next(w))
        r.wpts.push_back(w);
    r.error = reader.hasError();
    r.message = reader.errorString();
    return r;
}

QByteArray gpx(const QByteArray &body)
{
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
    const Read truncated = readAll("<?xml version=\"1.0\"?>\n<gpx>\n<wpt lat=\"1\" lon=\"2\"><name>A</name></wpt>\n<wpt>");
    EXPECT_EQ(truncated.wpts.size(), 1u);
    EXPECT_TRUE(truncated.error);
    EXPECT_TRUE(truncated.message.startsWith("line 4: ")) << truncated.message.toStdString();

    EXPECT_TRUE(readAll("not xml at all").error);
    EXPECT_TRUE(readAll("<gpx><wpt><name>\xff\xfe</name></wpt></gpx>").error);
    // External entities are never fetched.
    const Read external = readAll("<!DOCTYPE gpx [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                                  "<gpx><wpt><name>&e;</name></wpt></gpx>");
    for (const GPXWaypoint &w : external.wpts)
        EXPECT_FALSE(w.name.contains("root")) << w.name.toStdString();
}

} // namespace

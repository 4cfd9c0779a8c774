// Images fetched from a local HTTP and HTTPS server: every kind comes back
// checked, and every hostile answer (an error, a page, a bomb, a truncated
// file, a 2 GB answer, a redirect loop or one to file:, a server that never
// answers, an address of this machine) ends in a clear reason, with the
// politeness kept: at most 4 connections, 2 a host, no cookie.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QHostAddress>
#include <QTimer>

#include "ImageServer.h"
#include "TestImages.h"
#include "core/images/ImageFetcher.h"

namespace {

ImageFetcher::Options local()
{
    ImageFetcher::Options o;
    o.allowPrivateAddresses = true;   // the server is on 127.0.0.1
    o.trusted = ImageServer::certificate();
    return o;
}

// Fetches the addresses to their ends; the results by address. (The guard
// only ends a test that hangs; nothing here waits on it.)
QMap<QString, ImageFetcher::Result> fetchAll(const QStringList &addresses, const ImageFetcher::Options &options)
{
    ImageFetcher fetcher(options);
    QMap<QString, ImageFetcher::Result> out;
    QEventLoop loop;
    QObject::connect(&fetcher, &ImageFetcher::fetched, [&](const ImageFetcher::Result &r) { out.insert(r.address, r); });
    QObject::connect(&fetcher, &ImageFetcher::idle, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    for (const QString &a : addresses)
        fetcher.fetch(a);
    loop.exec();
    EXPECT_EQ(fetcher.pending(), 0);
    return out;
}

} // namespace

TEST(ImageFetcher, EveryKindOverHttpAndHttps)
{
    for (const bool tls : {false, true}) {
        ImageServer server(tls);
        const QList<QPair<QString, QByteArray>> images{{"/a.png", TestImages::png(20, 10)},
                                                       {"/b.jpg", TestImages::jpeg(64, 32)},
                                                       {"/c.gif", TestImages::gif(3, 3)},
                                                       {"/d.bmp", TestImages::bmp(5, 4)},
                                                       {"/e.webp", TestImages::webp(70, 60)},
                                                       {"/f.svg", TestImages::svg(30, 20)}};
        QStringList addresses;
        for (const auto &[path, bytes] : images) {
            server.image(path, bytes);
            addresses << server.url(path);
        }
        const auto got = fetchAll(addresses, local());
        ASSERT_EQ(got.size(), images.size());
        for (const auto &[path, bytes] : images) {
            const ImageFetcher::Result &r = got.value(server.url(path));
            EXPECT_TRUE(r.ok) << path.toStdString() << ": " << r.why.toStdString();
            EXPECT_EQ(r.bytes, bytes) << path.toStdString();
        }
        EXPECT_EQ(got.value(server.url("/b.jpg")).facts.width, 64);
        // The server set a cookie with every answer; none came back.
        EXPECT_TRUE(server.cookiesSeen().isEmpty());
    }
}

TEST(ImageFetcher, AServerWhoseCertificateIsNotTrustedIsRefused)
{
    ImageServer server(true);
    server.image("/a.png", TestImages::png(2, 2));
    ImageFetcher::Options o = local();
    o.trusted.clear();
    const auto r = fetchAll({server.url("/a.png")}, o).value(server.url("/a.png"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.why.isEmpty());
}

TEST(ImageFetcher, HostileAnswersEndWithTheirReason)
{
    ImageServer server;
    const QByteArray jpeg = TestImages::jpeg(400, 300);
    server.image("/truncated.jpg", jpeg.left(jpeg.size() * 2 / 3));
    server.image("/bomb.png", TestImages::pngBomb(30000, 30000));
    server.image("/fine.png", TestImages::png(4, 4));
    ImageServer::Route r;
    r.status = 500;
    r.type = "text/plain";
    r.body = "oops";
    server.route("/error", r);
    r = {};
    r.type = "text/html";
    r.body = QByteArray("<html><body>") + QByteArray(8000, 'x') + "</body></html>";
    server.route("/page", r);
    r = {};
    r.endless = 2LL * 1024 * 1024 * 1024;   // 2 GB, made as it is sent
    r.body = TestImages::png(4, 4).left(33);
    r.headers = {{"Content-Length-Note", "huge"}};
    server.route("/huge.png", r);
    r = {};
    r.status = 302;
    r.location = "/loop-b";
    server.route("/loop-a", r);
    r.location = "/loop-a";
    server.route("/loop-b", r);
    r.location = "file:///etc/passwd";
    server.route("/to-file", r);
    r.location = server.url("/fine.png").toUtf8();
    server.route("/moved", r);
    r = {};
    r.never = true;
    server.route("/silent.png", r);

    ImageFetcher::Options o = local();
    o.timeoutMs = 1500;
    const QStringList paths{"/truncated.jpg", "/bomb.png", "/error", "/page", "/huge.png", "/loop-a", "/to-file",
                            "/moved", "/silent.png", "/missing.png"};
    QStringList addresses;
    for (const QString &p : paths)
        addresses << server.url(p);
    addresses << "file:///etc/hostname" << "data:image/png;base64,iVBORw0KGgo=" << "ftp://example.com/a.png";
    const auto got = fetchAll(addresses, o);
    const auto why = [&](const QString &address) { return got.value(address).why; };

    EXPECT_EQ(why(server.url("/truncated.jpg")), "the image is cut short");
    EXPECT_EQ(why(server.url("/bomb.png")), "the image is too large to show (30000 x 30000 pixels)");
    EXPECT_EQ(why(server.url("/error")), "the server answered 500 Failed");
    EXPECT_EQ(why(server.url("/page")), "this is no image");
    EXPECT_EQ(why(server.url("/huge.png")), "the image is larger than 20 MB");
    EXPECT_EQ(why(server.url("/loop-a")), "more than 5 redirects");
    EXPECT_EQ(why(server.url("/to-file")), "a redirect to file:///etc/passwd is refused: file: addresses are not fetched");
    EXPECT_TRUE(got.value(server.url("/moved")).ok) << why(server.url("/moved")).toStdString();
    EXPECT_EQ(why(server.url("/silent.png")), "no answer within 1 second");
    EXPECT_EQ(why(server.url("/missing.png")), "the server answered 404 Not Found");
    EXPECT_EQ(why("file:///etc/hostname"), "file: addresses are not fetched");
    EXPECT_EQ(why("data:image/png;base64,iVBORw0KGgo="), "data: addresses are not fetched");
    EXPECT_EQ(why("ftp://example.com/a.png"), "only http and https addresses are fetched");
    for (const QString &a : addresses)
        EXPECT_TRUE(got.contains(a)) << a.toStdString();
    // The 2 GB answer was cut off near its 20 MB, never read whole.
    EXPECT_LT(server.bodyBytesSent(), 200LL * 1024 * 1024);
    EXPECT_EQ(server.requests("/loop-a") + server.requests("/loop-b"), 6);
}

TEST(ImageFetcher, AddressesOfThisMachineAndPrivateNetworksAreRefusedByDefault)
{
    ImageServer server;
    server.image("/a.png", TestImages::png(2, 2));
    const QStringList addresses{server.url("/a.png"), server.url("/a.png", "localhost"),
                                "http://10.1.2.3/a.png", "http://192.168.1.1/a.png", "http://169.254.169.254/latest",
                                "http://[::1]/a.png", "http://[fe80::1]/a.png", "http://0.0.0.0/a.png"};
    const auto got = fetchAll(addresses, ImageFetcher::Options());
    for (const QString &a : addresses) {
        EXPECT_FALSE(got.value(a).ok) << a.toStdString();
        EXPECT_TRUE(got.value(a).why.contains("lies in a private network")) << got.value(a).why.toStdString();
    }
    EXPECT_EQ(server.requests(), 0);
    EXPECT_FALSE(ImageFetcher::isPrivate(QHostAddress("93.184.216.34")));
    EXPECT_FALSE(ImageFetcher::isPrivate(QHostAddress("2606:2800:220:1::1")));
}

// A name is looked up once, checked, and reached at the address checked: a
// name that answers otherwise when the connection is made (DNS rebinding)
// leads nowhere else. The tests' lookup says where "localhost" is.
TEST(ImageFetcher, AHostIsReachedAtTheAddressItWasCheckedAt)
{
    ImageServer server(true);
    server.image("/a.png", TestImages::png(4, 4));
    const QString address = server.url("/a.png", "localhost");
    const struct {
        const char *lookedUp;
        bool allowPrivate;
        bool ok;
    } cases[] = {
        {"127.0.0.2", true, true},       // reached there, its certificate checked for the name
        {"203.0.113.7", false, false},   // checked as public: never the machine's own server
    };
    for (const auto &c : cases) {
        const int before = server.requests();
        ImageFetcher::Options o = local();
        o.allowPrivateAddresses = c.allowPrivate;
        o.timeoutMs = 3000;
        o.resolve = [&c](const QString &host) {
            return host == QLatin1String("localhost") ? QList<QHostAddress>{QHostAddress(QLatin1String(c.lookedUp))}
                                                      : QList<QHostAddress>();
        };
        const ImageFetcher::Result r = fetchAll({address}, o).value(address);
        EXPECT_EQ(r.ok, c.ok) << c.lookedUp << ": " << r.why.toStdString();
        EXPECT_EQ(server.requestsAt(QLatin1String(c.lookedUp)), c.ok ? 1 : 0) << c.lookedUp;
        EXPECT_EQ(server.requests() - before, c.ok ? 1 : 0) << c.lookedUp << ": not at what the system says of the name";
    }
    EXPECT_EQ(server.requestsAt(QLatin1String("127.0.0.1")), 0);
}

TEST(ImageFetcher, AtMostFourConnectionsAndTwoToAHost)
{
    ImageServer server;
    ImageServer::Route slow;
    slow.body = TestImages::png(8, 8);
    slow.delayMs = 300;
    QStringList addresses;
    for (int i = 0; i < 6; ++i) {
        server.route(QStringLiteral("/%1.png").arg(i), slow);
        for (const char *host : {"127.0.0.1", "localhost", "127.0.0.2"})
            addresses << server.url(QStringLiteral("/%1.png").arg(i), host);
    }
    const auto got = fetchAll(addresses, local());
    for (const QString &a : addresses)
        EXPECT_TRUE(got.value(a).ok) << a.toStdString() << got.value(a).why.toStdString();
    EXPECT_LE(server.peakConnections(), 4);
    EXPECT_GE(server.peakConnections(), 2);
    for (const char *host : {"127.0.0.1", "localhost", "127.0.0.2"})
        EXPECT_LE(server.peakConnectionsTo(host), 2) << host;
}

TEST(ImageFetcher, AHostAskingForRestIsAskedOnceMore)
{
    ImageServer server;
    ImageServer::Route busy;
    busy.status = 503;
    busy.type = "text/plain";
    busy.body = "busy";
    busy.headers = {{"Retry-After", "1"}};
    server.route("/busy.png", busy);
    const auto r = fetchAll({server.url("/busy.png")}, local()).value(server.url("/busy.png"));
    EXPECT_EQ(r.why, "the server answered 503 Failed");
    EXPECT_EQ(server.requests("/busy.png"), 2);
}

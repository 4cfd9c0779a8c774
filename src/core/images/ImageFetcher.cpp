#include "core/images/ImageFetcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

namespace {

// The first bytes an answer must have before it is judged an image or not.
constexpr qsizetype kSniffBytes = 4096;

QElapsedTimer &monotonic()
{
    static QElapsedTimer c = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return c;
}

QString megabytes(qint64 bytes) { return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 0); }

} // namespace

struct ImageFetcher::Running {
    QString address;
    QUrl url;
    QString host;
    int redirects = 0;
    int tries = 0;
    QNetworkReply *reply = nullptr;
    QByteArray body;
    QTimer timer;
    bool done = false;
    QString abortWhy;   // why the fetcher itself ended the answer
};

ImageFetcher::ImageFetcher(const Options &options, QObject *parent)
    : QObject(parent), m_options(options), m_manager(new QNetworkAccessManager(this)), m_wake(new QTimer(this))
{
    qRegisterMetaType<ImageFetcher::Result>();
    // No cookie jar is read or written (each request says so too).
    m_manager->setCookieJar(nullptr);
    m_wake->setSingleShot(true);
    connect(m_wake, &QTimer::timeout, this, &ImageFetcher::pump);
    monotonic();
}

ImageFetcher::~ImageFetcher()
{
    cancel();
}

int ImageFetcher::pending() const
{
    return m_waitingCount + int(m_running.size());
}

bool ImageFetcher::isPrivate(const QHostAddress &address)
{
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped || address.protocol() == QAbstractSocket::IPv4Protocol) {
        const QHostAddress a(v4);
        static const std::pair<const char *, int> ranges[] = {
            {"0.0.0.0", 8},    {"10.0.0.0", 8},     {"100.64.0.0", 10}, {"127.0.0.0", 8},   {"169.254.0.0", 16},
            {"172.16.0.0", 12}, {"192.0.0.0", 24},  {"192.168.0.0", 16}, {"198.18.0.0", 15}, {"224.0.0.0", 4},
            {"240.0.0.0", 4}};
        for (const auto &[net, bits] : ranges)
            if (a.isInSubnet(QHostAddress(QLatin1String(net)), bits))
                return true;
        return false;
    }
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return true;   // nothing known: not taken
    return address.isLoopback() || address.isLinkLocal() || address.isUniqueLocalUnicast() || address.isSiteLocal()
        || address.isMulticast() || address == QHostAddress(QHostAddress::AnyIPv6);
}

QString ImageFetcher::refusedScheme(const QUrl &url) const
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.host().isEmpty() ? tr("the address names no host") : QString();
    if (scheme == QLatin1String("file") || scheme == QLatin1String("data"))
        return tr("%1: addresses are not fetched").arg(scheme);
    return tr("only http and https addresses are fetched");
}

void ImageFetcher::fetch(const QString &address)
{
    const QUrl url(address.trimmed());
    const QString refused = url.isValid() ? refusedScheme(url) : tr("the address is not valid");
    if (!refused.isEmpty()) {
        Result r;
        r.address = address;
        r.why = refused;
        const quint64 generation = m_generation;
        QTimer::singleShot(0, this, [this, r, generation] {
            if (generation == m_generation)
                emit fetched(r);
            if (pending() == 0)
                emit idle();
        });
        return;
    }
    wait({address, url, 0, 0}, false);
    pump();
}

void ImageFetcher::wait(const Waiting &w, bool first)
{
    const QString host = w.url.host().toLower();
    std::deque<Waiting> &queue = m_waiting[host];
    if (queue.empty() && !m_hosts.contains(host))
        m_hosts << host;
    if (first)
        queue.push_front(w);
    else
        queue.push_back(w);
    ++m_waitingCount;
}

void ImageFetcher::cancel()
{
    ++m_generation;
    m_waiting.clear();
    m_hosts.clear();
    m_waitingCount = 0;
    const auto running = m_running;
    m_running.clear();
    for (const auto &run : running) {
        run->done = true;
        run->timer.stop();
        if (run->reply) {
            run->reply->disconnect(this);
            run->reply->abort();
            run->reply->deleteLater();
            run->reply = nullptr;
        }
    }
    m_perHost.clear();
    m_wake->stop();
}

void ImageFetcher::pump()
{
    const qint64 now = monotonic().elapsed();
    qint64 nextWake = -1;
    // The hosts in turn, one request each round, while connections are free.
    bool started = true;
    while (started && int(m_running.size()) < m_options.connections && m_waitingCount > 0) {
        started = false;
        for (int i = 0; i < m_hosts.size() && int(m_running.size()) < m_options.connections; ++i) {
            const QString host = m_hosts.at(i);
            auto queue = m_waiting.find(host);
            if (queue == m_waiting.end() || queue->empty()) {
                m_waiting.remove(host);
                m_hosts.removeAt(i--);
                continue;
            }
            const qint64 rest = m_restUntil.value(host, 0);
            if (rest > now) {
                nextWake = nextWake < 0 ? rest : std::min(nextWake, rest);
                continue;
            }
            if (m_perHost.value(host, 0) >= m_options.perHost)
                continue;
            const Waiting w = queue->front();
            queue->pop_front();
            --m_waitingCount;
            begin(w.address, w.url, w.redirects, w.tries);
            started = true;
        }
    }
    if (nextWake >= 0 && m_waitingCount > 0)
        m_wake->start(int(std::max<qint64>(1, nextWake - now)));
}

void ImageFetcher::begin(const QString &address, const QUrl &url, int redirects, int tries)
{
    auto run = std::make_shared<Running>();
    run->address = address;
    run->url = url;
    run->host = url.host().toLower();
    run->redirects = redirects;
    run->tries = tries;
    m_running.push_back(run);
    m_perHost[run->host] += 1;
    run->timer.setSingleShot(true);
    connect(&run->timer, &QTimer::timeout, this, [this, run] {
        if (run->done)
            return;
        const int seconds = std::max(1, m_options.timeoutMs / 1000);
        const QString why = seconds == 1 ? tr("no answer within 1 second")
                                         : tr("no answer within %1 seconds").arg(seconds);
        if (run->reply) {
            run->abortWhy = why;
            run->reply->abort();   // finished() follows and says so
        } else {
            Result r;
            r.address = run->address;
            r.why = why;
            finish(run, r);
        }
    });
    run->timer.start(m_options.timeoutMs);

    const QHostAddress literal(run->host);
    if (!literal.isNull()) {
        if (!m_options.allowPrivateAddresses && isPrivate(literal)) {
            Result r;
            r.address = address;
            r.why = tr("%1 lies in a private network").arg(run->host);
            QTimer::singleShot(0, this, [this, run, r] {
                if (!run->done)
                    finish(run, r);
            });
        } else {
            request(run);
        }
        return;
    }
    const quint64 generation = m_generation;
    if (m_options.resolve) {
        const QList<QHostAddress> addresses = m_options.resolve(run->host);
        QTimer::singleShot(0, this, [this, run, addresses, generation] {
            if (generation == m_generation)
                lookedUp(run, addresses);
        });
        return;
    }
    QHostInfo::lookupHost(run->host, this, [this, run](const QHostInfo &info) {
        lookedUp(run, info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>());
    });
}

void ImageFetcher::lookedUp(const std::shared_ptr<Running> &run, const QList<QHostAddress> &addresses)
{
    if (run->done)
        return;
    Result r;
    r.address = run->address;
    if (addresses.isEmpty()) {
        r.why = tr("the host %1 is not known").arg(run->host);
        finish(run, r);
        return;
    }
    for (const QHostAddress &a : addresses)
        if (!m_options.allowPrivateAddresses && isPrivate(a)) {
            r.why = tr("%1 lies in a private network (%2)").arg(run->host, a.toString());
            finish(run, r);
            return;
        }
    // Reached at an address checked here, never at what the name answers Qt's own lookup later.
    QHostAddress at = addresses.first();
    for (const QHostAddress &a : addresses)
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            at = a;
            break;
        }
    request(run, at);
}

void ImageFetcher::request(std::shared_ptr<Running> run, const QHostAddress &at)
{
    QNetworkRequest req(run->url);
    if (!at.isNull()) {
        // The connection goes to the checked address; the name goes along as the Host the server answers
        // for and as the name its certificate must bear (and is said in the TLS greeting). HTTP/2 would
        // take the authority from the address, so the request stays HTTP/1.1.
        QUrl pinned = run->url;
        pinned.setHost(at.toString());
        req.setUrl(pinned);
        const QByteArray host = QUrl::toAce(run->host);
        req.setRawHeader("Host", run->url.port() >= 0 ? host + ':' + QByteArray::number(run->url.port()) : host);
        req.setPeerVerifyName(run->host);
        req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    }
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    req.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Trovella"));
    req.setRawHeader("Accept", "image/*");
    if (!m_options.trusted.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(m_options.trusted);
        req.setSslConfiguration(ssl);
    }
    QNetworkReply *reply = m_manager->get(req);
    run->reply = reply;
    reply->setReadBufferSize(64 * 1024);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, run] {
        if (run->done || !run->reply)
            return;
        const qint64 promised = run->reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        const int status = run->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 200 && status < 300 && promised > m_options.mostBytes) {
            run->abortWhy = tr("the image is larger than %1 MB").arg(megabytes(m_options.mostBytes));
            run->reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, run] {
        if (run->done || !run->reply)
            return;
        const int status = run->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status >= 300) {
            run->reply->readAll();   // an error page or a redirect's body: not kept
            return;
        }
        run->body += run->reply->readAll();
        if (run->body.size() > m_options.mostBytes) {
            run->body.clear();
            run->abortWhy = tr("the image is larger than %1 MB").arg(megabytes(m_options.mostBytes));
            run->reply->abort();
        } else if (run->body.size() >= kSniffBytes && ImageCheck::kindOf(run->body).isEmpty()) {
            run->body.clear();
            run->abortWhy = tr("this is no image");
            run->reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, run] { replied(run); });
}

void ImageFetcher::replied(const std::shared_ptr<Running> &run)
{
    if (run->done || !run->reply)
        return;
    QNetworkReply *reply = run->reply;
    Result r;
    r.address = run->address;
    if (!run->abortWhy.isEmpty()) {
        r.why = run->abortWhy;
        finish(run, r);
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400 && reply->hasRawHeader("Location")) {
        const QUrl target = run->url.resolved(QUrl(QString::fromUtf8(reply->rawHeader("Location"))));
        if (run->redirects >= m_options.mostRedirects) {
            r.why = tr("more than %1 redirects").arg(m_options.mostRedirects);
        } else if (const QString refused = refusedScheme(target); !refused.isEmpty()) {
            r.why = tr("a redirect to %1 is refused: %2").arg(target.toDisplayString(), refused);
        } else {
            // No result yet: the address goes on at its new place.
            wait({run->address, target, run->redirects + 1, run->tries}, true);
            finish(run, Result());
            return;
        }
        finish(run, r);
        return;
    }
    if ((status == 429 || status == 503) && run->tries == 0) {
        const int asked = reply->rawHeader("Retry-After").trimmed().toInt();
        const qint64 rest = std::min<qint64>(m_options.mostRestMs, asked > 0 ? qint64(asked) * 1000 : 5000);
        m_restUntil.insert(run->host, monotonic().elapsed() + rest);
        wait({run->address, run->url, run->redirects, 1}, false);
        finish(run, Result());
        return;
    }
    if (status != 0 && (status < 200 || status >= 300)) {
        const QString phrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        r.why = tr("the server answered %1 %2").arg(status).arg(phrase).trimmed();
        finish(run, r);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        r.why = reply->errorString();
        finish(run, r);
        return;
    }
    run->body += reply->readAll();
    if (run->body.size() > m_options.mostBytes) {
        r.why = tr("the image is larger than %1 MB").arg(megabytes(m_options.mostBytes));
        finish(run, r);
        return;
    }
    QString why;
    if (const auto facts = ImageCheck::check(run->body, &why, m_options.mostPixels)) {
        r.ok = true;
        r.facts = *facts;
        r.bytes = std::move(run->body);
    } else {
        r.why = why;
    }
    finish(run, r);
}

void ImageFetcher::finish(const std::shared_ptr<Running> &run, Result result)
{
    if (run->done)
        return;
    run->done = true;
    run->timer.stop();
    if (run->reply) {
        run->reply->disconnect(this);
        if (run->reply->isRunning())
            run->reply->abort();
        run->reply->deleteLater();
        run->reply = nullptr;
    }
    run->body.clear();
    m_running.removeOne(run);
    if (--m_perHost[run->host] <= 0)
        m_perHost.remove(run->host);
    const quint64 generation = m_generation;
    if (!result.address.isEmpty())
        emit fetched(result);
    if (generation != m_generation)
        return;   // cancelled while the result was taken
    pump();
    if (pending() == 0)
        emit idle();
}

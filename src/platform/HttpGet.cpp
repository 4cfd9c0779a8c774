#include "platform/HttpGet.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace HttpGet {
namespace {

// A version page is a few bytes; anything this large is not one.
constexpr qint64 kMaxResponse = 1024 * 1024;

// One request: its own network client, the reply and the deadline timer. It
// is a child of the caller's context object and deletes itself once done.
class Request : public QObject {
public:
    Request(QObject *context, std::function<void(const Result &)> done)
        : QObject(context), m_done(std::move(done))
    {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] {
            // The interval is shown in seconds, so 2500 ms reads "2.5 seconds".
            m_failure = QStringLiteral("No answer arrived within %1 seconds.")
                            .arg(QString::number(m_deadline.interval() / 1000.0));
            // Aborting makes the reply finish, and finish then reports this message instead of the
            // network error.
            if (m_reply)
                m_reply->abort();
        });
    }

    void begin(const QUrl &url, int deadlineMs)
    {
        QNetworkRequest request(url);
        // Redirects are not followed; finish reports a 3xx answer as a status error.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Trovella"));
        // The reply belongs to the member manager, so it goes when this request goes.
        m_reply = m_manager.get(request);
        connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
            // Either the bytes so far or the announced total above 1 MiB aborts the transfer; an
            // unknown total is -1 and never trips the check.
            if (received > kMaxResponse || total > kMaxResponse) {
                m_failure = QStringLiteral("The answer is too large.");
                m_reply->abort();
            }
        });
        connect(m_reply, &QNetworkReply::finished, this, &Request::finish);
        // A negative deadline is treated as 0, so the timer fires on the next pass of the event
        // loop.
        m_deadline.start(std::max(0, deadlineMs));
    }

    ~Request() override
    {
        // Ended with its context: the reply must not report to a half-destroyed request.
        if (m_reply)
            m_reply->disconnect(this);
    }

    // Reports a failure that happened before any request was made, from the event loop.
    void failLater(const QString &why)
    {
        m_failure = why;
        // Reporting from a zero timer means the callback never runs inside start itself.
        QTimer::singleShot(0, this, &Request::finish);
    }

private:
    void finish()
    {
        m_deadline.stop();
        Result r;
        if (m_reply) {
            // The status is 0 when no HTTP answer arrived.
            r.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const bool complete = m_reply->error() == QNetworkReply::NoError;
            const QByteArray body = m_reply->readAll();
            // The checks go in order: a deadline or size failure, a non-2xx status, a network
            // error, then a missing status. A 404 reports its status even though the reply also
            // carries an error.
            if (!m_failure.isEmpty())
                r.error = m_failure;
            else if (r.status != 0 && (r.status < 200 || r.status > 299))
                r.error = QStringLiteral("The server answered with status ") + QString::number(r.status) + QLatin1Char('.');
            else if (!complete)
                r.error = m_reply->errorString();
            else if (r.status == 0)
                r.error = QStringLiteral("Not an HTTP answer.");
            else {
                r.ok = true;
                r.body = body;
            }
            // Disconnecting first stops any further signal from the reply reaching this object.
            m_reply->disconnect(this);
            m_reply->deleteLater();
            m_reply = nullptr;
        } else {
            // Only failLater reaches this branch, so m_failure holds the reason.
            r.error = m_failure;
        }
        // The callback may run a modal window (its own event loop); this
        // object goes once control is back in the loop, not before.
        auto done = std::move(m_done);
        m_done = nullptr;
        deleteLater();
        if (done)
            done(r);
    }

    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    QTimer m_deadline;
    QString m_failure;
    std::function<void(const Result &)> m_done;
};

} // namespace

void start(const QString &address, int deadlineMs, QObject *context, std::function<void(const Result &)> done)
{
    // The request exists before the address is checked, so even a bad address reaches the
    // callback, through failLater.
    auto *request = new Request(context, std::move(done));
    QString text = address.trimmed();
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("http://"));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.scheme() != QLatin1String("http")) {
        request->failLater(QStringLiteral("Not an HTTP address: ") + address);
        return;
    }
    request->begin(url, deadlineMs);
}

} // namespace HttpGet

namespace HttpGet {
namespace {

constexpr qsizetype kMaxSyncResponse = 1024 * 1024;

// Decodes a chunked body. Each chunk is a hex size line with an optional ";" extension, CRLF, the
// data, then CRLF, and a size of zero ends the body. "4\r\nWiki\r\n0\r\n\r\n" gives "Wiki" with
// complete set. A malformed or cut-off part returns what was decoded so far, with complete false.
QByteArray decodeChunked(const QByteArray &data, bool *complete)
{
    QByteArray out;
    qsizetype pos = 0;
    *complete = false;
    while (pos < data.size()) {
        const qsizetype eol = data.indexOf("\r\n", pos);
        if (eol < 0)
            return out;
        QByteArray sizeText = data.mid(pos, eol - pos);
        const qsizetype semi = sizeText.indexOf(';');
        if (semi >= 0)
            sizeText.truncate(semi);
        bool ok = false;
        const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return out;
        pos = eol + 2;
        if (size == 0) {
            *complete = true;
            return out;
        }
        if (pos + size > data.size())
            return out;
        out += data.mid(pos, size);
        // The CRLF after each chunk's data is skipped without being checked.
        pos += size + 2;
    }
    return out;
}

} // namespace

Result fetch(const QString &address, int timeoutMs)
{
    Result r;
    QString text = address.trimmed();
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("http://"));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.scheme() != QLatin1String("http")) {
        r.error = QStringLiteral("Not an HTTP address: ") + address;
        return r;
    }
    const int port = url.port(80);
    // An empty path becomes "/", and a query is appended after "?".
    QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty())
        path = "/";
    if (url.hasQuery())
        path += '?' + url.query(QUrl::FullyEncoded).toLatin1();

    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(port));
    // Each wait gets the full timeout, so the whole call can take several timeouts.
    if (!socket.waitForConnected(timeoutMs)) {
        r.error = socket.errorString();
        return r;
    }
    QByteArray hostHeader = url.host(QUrl::FullyEncoded).toLatin1();
    // An IPv6 host is bracketed in the Host header, and a port other than 80 is added:
    // "[::1]:8080".
    if (url.host().contains(QLatin1Char(':')))
        hostHeader = '[' + hostHeader + ']';
    if (port != 80)
        hostHeader += ':' + QByteArray::number(port);
    // HTTP/1.0 with Connection: close makes the server end the answer by closing the connection,
    // which the read loop waits for.
    const QByteArray request = "GET " + path + " HTTP/1.0\r\nHost: " + hostHeader
        + "\r\nUser-Agent: Trovella\r\nAccept: */*\r\nConnection: close\r\n\r\n";
    socket.write(request);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs)) {
            r.error = socket.errorString();
            return r;
        }
    }

    QByteArray data;
    for (;;) {
        data += socket.readAll();
        // The cap counts the headers too, so a body just under 1 MiB can already be refused.
        if (data.size() > kMaxSyncResponse) {
            r.error = QStringLiteral("The answer is too large.");
            return r;
        }
        if (socket.state() != QAbstractSocket::ConnectedState)
            break;
        // A failed wait is normal once the server has closed; any other failure is taken as the
        // time-out.
        if (!socket.waitForReadyRead(timeoutMs)) {
            data += socket.readAll();
            if (socket.error() == QAbstractSocket::RemoteHostClosedError
                || socket.state() != QAbstractSocket::ConnectedState)
                break;
            r.error = QStringLiteral("No answer within the time-out.");
            return r;
        }
    }

    const qsizetype headerEnd = data.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        r.error = QStringLiteral("No complete answer arrived.");
        return r;
    }
    const QList<QByteArray> lines = data.left(headerEnd).split('\n');
    // "HTTP/1.1 200 OK" splits into three parts, giving status 200.
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    if (statusLine.size() < 2 || !statusLine.at(0).startsWith("HTTP/")) {
        r.error = QStringLiteral("Not an HTTP answer.");
        return r;
    }
    r.status = statusLine.at(1).toInt();
    qlonglong contentLength = -1;
    bool chunked = false;
    // Header names compare without regard to case, and lines without a colon are skipped.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length")
            contentLength = value.toLongLong();
        else if (name == "transfer-encoding" && value.toLower().contains("chunked"))
            chunked = true;
    }
    QByteArray body = data.mid(headerEnd + 4);
    // A chunked body takes precedence over any Content-Length.
    if (chunked) {
        bool complete = false;
        body = decodeChunked(body, &complete);
        if (!complete) {
            r.error = QStringLiteral("The answer ended early.");
            return r;
        }
    } else if (contentLength >= 0) {
        if (body.size() < contentLength) {
            r.error = QStringLiteral("The answer ended early.");
            return r;
        }
        // Bytes past Content-Length are dropped; with neither header, the body is everything that
        // arrived.
        body.truncate(contentLength);
    }
    // A non-2xx status is an error even with a complete body, and r.status keeps the code.
    if (r.status < 200 || r.status > 299) {
        r.error = QStringLiteral("The server answered with status ") + QString::number(r.status);
        return r;
    }
    r.ok = true;
    r.body = body;
    return r;
}

QByteArray get(const QString &address, int timeoutMs)
{
    // The body is only set on success, so any failure gives an empty array.
    return fetch(address, timeoutMs).body;
}

} // namespace HttpGet

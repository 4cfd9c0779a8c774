#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSslCertificate>
#include <QString>
#include <functional>
#include <memory>

// An HTTP (or HTTPS) server on 127.0.0.1 for the tests of image fetching,
// answering on a thread of its own, so a test may wait on a child process or
// a blocking call while it serves. Each path answers as its route says:
// an image, an error, a redirect, a slow answer, none at all, or an answer of
// any length made as it is sent (a 2 GB answer is never held). The HTTPS
// server shows the certificate of tests/data/images, which certificate()
// gives for the fetcher to trust. Any host name leading to 127.0.0.1 (and the
// rest of 127/8) reaches it; each request's Host is counted.
class ImageServer {
public:
    struct Route {
        int status = 200;
        QByteArray type = "image/png";
        QByteArray body;
        int delayMs = 0;          // the answer waits so long
        bool never = false;       // the request is read and never answered
        qint64 endless = 0;       // a body of this many bytes: `body`, then zeros, made as it is sent
        QByteArray location;      // a redirect's target (with a 3xx status)
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    explicit ImageServer(bool tls = false);
    ~ImageServer();
    ImageServer(const ImageServer &) = delete;
    ImageServer &operator=(const ImageServer &) = delete;

    quint16 port() const;
    // "http://127.0.0.1:PORT/path" (https for the HTTPS server), of `host` when given.
    QString url(const QString &path, const QString &host = QStringLiteral("127.0.0.1")) const;
    // What the path answers from now on (an unknown path answers 404).
    void route(const QString &path, const Route &route);
    // An image served at the path (200, its type from its first bytes).
    void image(const QString &path, const QByteArray &bytes);
    // The answer of a path no route names, made when it is asked for (on the
    // server's thread); without it such a path answers 404.
    void otherwise(std::function<Route(const QString &path)> make);

    // Requests of the path so far, of all paths.
    int requests(const QString &path) const;
    int requests() const;
    // Requests that came in at an address of this machine ("127.0.0.2"): where the client connected to.
    int requestsAt(const QString &address) const;
    // The most connections open at once, in all and to one Host.
    int peakConnections() const;
    int peakConnectionsTo(const QString &host) const;
    // The Cookie headers the requests carried (none is expected).
    QList<QByteArray> cookiesSeen() const;
    // The bytes sent of bodies so far.
    qint64 bodyBytesSent() const;

    // Closes the server: connections end, no new one is taken.
    void stop();

    static QList<QSslCertificate> certificate();

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    class QThread *m_thread = nullptr;
    class Listener *m_listener = nullptr;
    quint16 m_port = 0;
    bool m_tls;
};

#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>

#include "core/images/ImageCheck.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Fetches images over HTTP and HTTPS while the event loop goes on, never
// blocking its caller, and hands each back checked (ImageCheck) or with the
// reason it was refused. It is polite and careful with what it is given:
//   - at most `connections` requests at once, at most `perHost` to one host,
//     and a host that answers "too many requests" or "unavailable" rests for
//     the time it asks (at most a minute) and is asked once more;
//   - each request ends after `timeoutMs` in all, however slowly the server
//     trickles its bytes;
//   - reading stops past `mostBytes` (a 2 GB answer is never held), and an
//     answer whose first bytes are no image is dropped at once;
//   - no cookie is sent or kept; a redirect is followed only to http(s), at
//     most `mostRedirects` times (a loop ends);
//   - file:, data: and any other scheme are refused, and so is a host whose
//     addresses (as looked up, not as written) lie in a private, loopback,
//     link-local or unspecified range, unless `allowPrivateAddresses`;
//   - a host named is reached at the address that was looked up and checked
//     (its name goes along as the Host and as the name its certificate must
//     bear), so a name that answers otherwise a moment later (DNS rebinding)
//     cannot lead the request into the private network.
class ImageFetcher : public QObject {
    Q_OBJECT
public:
    struct Options {
        int connections = 4;
        int perHost = 2;
        int timeoutMs = 30000;
        qint64 mostBytes = 20LL * 1024 * 1024;
        int mostRedirects = 5;
        qint64 mostPixels = ImageCheck::kMostPixels;
        // Lets addresses of this machine and of private networks through (the tests' server on 127.0.0.1).
        bool allowPrivateAddresses = false;
        // Looks a host's name up (empty: the system's resolver; the tests hand their own). No address: not known.
        std::function<QList<QHostAddress>(const QString &host)> resolve;
        // Certificates trusted beside the system's (the tests' own server).
        QList<QSslCertificate> trusted;
        // The longest a host asking for rest is given (Retry-After is taken up to this).
        int mostRestMs = 60000;
    };

    struct Result {
        QString address;     // as it was asked for
        bool ok = false;
        QByteArray bytes;    // the image (ok only)
        ImageCheck::Facts facts;
        QString why;         // why there is no image (not ok)
    };

    explicit ImageFetcher(const Options &options, QObject *parent = nullptr);
    ~ImageFetcher() override;

    // Queues the address; its result comes through fetched(), once.
    void fetch(const QString &address);
    // Drops what waits and ends what runs; no result comes for them.
    void cancel();
    // Requests queued or under way.
    int pending() const;

    // Whether an address of this host is one a listing from a file may not lead to.
    static bool isPrivate(const class QHostAddress &address);

signals:
    void fetched(const ImageFetcher::Result &result);
    // Nothing waits or runs any more.
    void idle();

private:
    struct Running;
    void pump();
    void begin(const QString &address, const QUrl &url, int redirects, int tries);
    // The request of `run`, to `at` when that is given (the address its host was checked at).
    void request(std::shared_ptr<Running> run, const QHostAddress &at = QHostAddress());
    // The host's addresses looked up: refused, or requested at the one chosen.
    void lookedUp(const std::shared_ptr<Running> &run, const QList<QHostAddress> &addresses);
    void finish(const std::shared_ptr<Running> &run, Result result);
    void replied(const std::shared_ptr<Running> &run);
    QString refusedScheme(const QUrl &url) const;

    struct Waiting {
        QString address;
        QUrl url;
        int redirects = 0;
        int tries = 0;
    };
    void wait(const Waiting &w, bool first);

    Options m_options;
    QNetworkAccessManager *m_manager;
    QHash<QString, std::deque<Waiting>> m_waiting;   // by host
    QStringList m_hosts;                             // the hosts waiting, taken in turn
    int m_waitingCount = 0;
    QHash<QString, int> m_perHost;            // requests under way to a host
    QHash<QString, qint64> m_restUntil;       // a host resting, until (ms of m_clock)
    QList<std::shared_ptr<Running>> m_running;
    QTimer *m_wake;
    quint64 m_generation = 0;                 // a cancel makes earlier lookups stale
};

Q_DECLARE_METATYPE(ImageFetcher::Result)

#include "core/platform/HttpGet.h"

#include <QCoreApplication>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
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
            m_failure = QCoreApplication::translate("HttpGet", "No answer arrived within %1 seconds.")
                            .arg(QString::number(m_deadline.interval() / 1000.0));
            if (m_reply)
                m_reply->abort();
        });
    }

    void begin(const QUrl &url, int deadlineMs)
    {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Trovella"));
        m_reply = m_manager.get(request);
        connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
            if (received > kMaxResponse || total > kMaxResponse) {
                m_failure = QCoreApplication::translate("HttpGet", "The answer is too large.");
                m_reply->abort();
            }
        });
        connect(m_reply, &QNetworkReply::finished, this, &Request::finish);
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
        QTimer::singleShot(0, this, &Request::finish);
    }

private:
    void finish()
    {
        m_deadline.stop();
        Result r;
        if (m_reply) {
            r.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const bool complete = m_reply->error() == QNetworkReply::NoError;
            const QByteArray body = m_reply->readAll();
            if (!m_failure.isEmpty())
                r.error = m_failure;
            else if (r.status != 0 && (r.status < 200 || r.status > 299))
                r.error = QCoreApplication::translate("HttpGet", "The server answered with status %1.").arg(r.status);
            else if (!complete)
                r.error = m_reply->errorString();
            else if (r.status == 0)
                r.error = QCoreApplication::translate("HttpGet", "Not an HTTP answer.");
            else {
                r.ok = true;
                r.body = body;
            }
            m_reply->disconnect(this);
            m_reply->deleteLater();
            m_reply = nullptr;
        } else {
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
    auto *request = new Request(context, std::move(done));
    QString text = address.trimmed();
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("http://"));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.scheme() != QLatin1String("http")) {
        request->failLater(QCoreApplication::translate("HttpGet", "Not an HTTP address: ") + address);
        return;
    }
    request->begin(url, deadlineMs);
}

} // namespace HttpGet

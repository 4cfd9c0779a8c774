#include "ImageServer.h"

#include <QFile>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

struct ImageServer::Shared {
    mutable QMutex mutex;
    QHash<QString, Route> routes;
    std::function<Route(const QString &path)> otherwise;
    QHash<QString, int> requests;
    QHash<QString, int> at;   // by the address the connection came in at
    int total = 0;
    int open = 0, peak = 0;
    QHash<QString, int> openTo, peakTo;
    QList<QByteArray> cookies;
    qint64 sent = 0;
};

namespace {

QString dataFile(const char *name) { return QStringLiteral(TROVELLA_TEST_DATA "/images/") + QLatin1String(name); }

QByteArray typeOf(const QByteArray &b)
{
    if (b.startsWith("\x89PNG"))
        return "image/png";
    if (b.startsWith("\xFF\xD8"))
        return "image/jpeg";
    if (b.startsWith("GIF8"))
        return "image/gif";
    if (b.startsWith("RIFF"))
        return "image/webp";
    if (b.startsWith("BM"))
        return "image/bmp";
    if (b.contains("<svg"))
        return "image/svg+xml";
    return "application/octet-stream";
}

// One connection: reads a request, answers it as its route says, closes.
class Connection : public QObject {
public:
    Connection(QTcpSocket *socket, std::shared_ptr<ImageServer::Shared> shared)
        : QObject(socket), m_socket(socket), m_shared(std::move(shared))
    {
        connect(socket, &QTcpSocket::readyRead, this, &Connection::read);
        connect(socket, &QTcpSocket::bytesWritten, this, &Connection::pump);
        if (auto *ssl = qobject_cast<QSslSocket *>(socket))
            connect(ssl, &QSslSocket::encryptedBytesWritten, this, &Connection::pump);
        connect(socket, &QTcpSocket::disconnected, this, &Connection::gone);
        QMutexLocker lock(&m_shared->mutex);
        m_shared->open += 1;
        m_shared->peak = std::max(m_shared->peak, m_shared->open);
    }

private:
    void read()
    {
        if (m_answered)
            return;
        m_request += m_socket->readAll();
        const qsizetype end = m_request.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        m_answered = true;
        const QList<QByteArray> lines = m_request.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        QString path = QString::fromUtf8(first.value(1));
        path = path.left(path.indexOf(QLatin1Char('?')) < 0 ? path.size() : path.indexOf(QLatin1Char('?')));
        ImageServer::Route route;
        route.status = 404;
        route.type = "text/html";
        route.body = "<html><body>not here</body></html>";
        {
            QMutexLocker lock(&m_shared->mutex);
            for (const QByteArray &line : lines.mid(1)) {
                const qsizetype colon = line.indexOf(':');
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                if (name == "host") {
                    m_host = QString::fromUtf8(value.left(value.lastIndexOf(':') > 0 ? value.lastIndexOf(':') : value.size()));
                    m_shared->openTo[m_host] += 1;
                    m_shared->peakTo[m_host] = std::max(m_shared->peakTo[m_host], m_shared->openTo[m_host]);
                } else if (name == "cookie") {
                    m_shared->cookies << value;
                }
            }
            m_shared->requests[path] += 1;
            m_shared->at[m_socket->localAddress().toString()] += 1;
            m_shared->total += 1;
            if (m_shared->routes.contains(path))
                route = m_shared->routes.value(path);
            else if (m_shared->otherwise)
                route = m_shared->otherwise(path);
        }
        if (route.never)
            return;
        if (route.delayMs > 0)
            QTimer::singleShot(route.delayMs, this, [this, route] { answer(route); });
        else
            answer(route);
    }

    void answer(const ImageServer::Route &route)
    {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        const qint64 length = route.endless > 0 ? route.endless : route.body.size();
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + ' '
            + (route.status == 200 ? "OK" : route.status == 404 ? "Not Found" : route.status < 400 ? "Moved" : "Failed")
            + "\r\nContent-Type: " + route.type + "\r\nContent-Length: " + QByteArray::number(length)
            + "\r\nConnection: close\r\nSet-Cookie: session=planted; Path=/\r\n";
        if (!route.location.isEmpty())
            head += "Location: " + route.location + "\r\n";
        for (const auto &[name, value] : route.headers)
            head += name + ": " + value + "\r\n";
        head += "\r\n";
        m_socket->write(head);
        m_body = route.body;
        m_left = length;
        pump();
    }

    // Writes the body a piece at a time while the socket takes it.
    void pump()
    {
        while (m_left > 0 && m_socket->bytesToWrite() < 256 * 1024
               && m_socket->state() == QAbstractSocket::ConnectedState) {
            QByteArray piece;
            if (!m_body.isEmpty()) {
                piece = m_body.left(int(std::min<qint64>(m_left, 256 * 1024)));
                m_body.remove(0, piece.size());
            } else {
                piece = QByteArray(int(std::min<qint64>(m_left, 64 * 1024)), '\0');
            }
            m_socket->write(piece);
            m_left -= piece.size();
            QMutexLocker lock(&m_shared->mutex);
            m_shared->sent += piece.size();
        }
        if (m_left == 0 && !m_closing) {   // all written: the close sends what waits first
            m_closing = true;
            m_socket->disconnectFromHost();
        }
    }

    void gone()
    {
        {
            QMutexLocker lock(&m_shared->mutex);
            m_shared->open -= 1;
            if (!m_host.isEmpty())
                m_shared->openTo[m_host] -= 1;
        }
        m_left = 0;
        m_socket->deleteLater();
    }

    QTcpSocket *m_socket;
    std::shared_ptr<ImageServer::Shared> m_shared;
    QByteArray m_request, m_body;
    QString m_host;
    qint64 m_left = -1;   // body bytes still to send; -1 before the answer
    bool m_answered = false, m_closing = false;
};

} // namespace

class Listener : public QTcpServer {
public:
    Listener(std::shared_ptr<ImageServer::Shared> shared, bool tls) : m_shared(std::move(shared)), m_tls(tls)
    {
        if (tls) {
            QFile crt(dataFile("server.crt")), key(dataFile("server.key"));
            if (crt.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)) {
                m_certificate = QSslCertificate(crt.readAll(), QSsl::Pem);
                m_key = QSslKey(key.readAll(), QSsl::Rsa, QSsl::Pem);
            }
        }
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket *socket;
        if (m_tls) {
            auto *ssl = new QSslSocket(this);
            ssl->setSocketDescriptor(descriptor);
            ssl->setLocalCertificate(m_certificate);
            ssl->setPrivateKey(m_key);
            ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
            ssl->startServerEncryption();
            socket = ssl;
        } else {
            socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
        }
        new Connection(socket, m_shared);
    }

private:
    std::shared_ptr<ImageServer::Shared> m_shared;
    bool m_tls;
    QSslCertificate m_certificate;
    QSslKey m_key;
};

ImageServer::ImageServer(bool tls) : m_shared(std::make_shared<Shared>()), m_tls(tls)
{
    m_thread = new QThread;
    m_thread->start();
    m_listener = new Listener(m_shared, tls);
    m_listener->moveToThread(m_thread);
    QMetaObject::invokeMethod(
        m_listener, [this] { m_listener->listen(QHostAddress::AnyIPv4, 0); m_port = m_listener->serverPort(); },
        Qt::BlockingQueuedConnection);
}

ImageServer::~ImageServer()
{
    stop();
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void ImageServer::stop()
{
    if (!m_listener)
        return;
    Listener *listener = m_listener;
    m_listener = nullptr;
    QMetaObject::invokeMethod(listener, [listener] { delete listener; }, Qt::BlockingQueuedConnection);
}

quint16 ImageServer::port() const { return m_port; }

QString ImageServer::url(const QString &path, const QString &host) const
{
    return QStringLiteral("%1://%2:%3%4").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"), host).arg(m_port).arg(path);
}

void ImageServer::route(const QString &path, const Route &route)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->routes.insert(path, route);
}

void ImageServer::image(const QString &path, const QByteArray &bytes)
{
    Route r;
    r.body = bytes;
    r.type = typeOf(bytes);
    route(path, r);
}

void ImageServer::otherwise(std::function<Route(const QString &path)> make)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->otherwise = std::move(make);
}

int ImageServer::requests(const QString &path) const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->requests.value(path);
}

int ImageServer::requests() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->total;
}

int ImageServer::requestsAt(const QString &address) const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->at.value(address);
}

int ImageServer::peakConnections() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->peak;
}

int ImageServer::peakConnectionsTo(const QString &host) const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->peakTo.value(host);
}

QList<QByteArray> ImageServer::cookiesSeen() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->cookies;
}

qint64 ImageServer::bodyBytesSent() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->sent;
}

QList<QSslCertificate> ImageServer::certificate()
{
    QFile crt(dataFile("server.crt"));
    if (!crt.open(QIODevice::ReadOnly))
        return {};
    return QSslCertificate::fromData(crt.readAll(), QSsl::Pem);
}

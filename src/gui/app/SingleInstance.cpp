#include "gui/app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include "core/platform/SpecialFolders.h"
#include "gui/app/InstanceMessage.h"

namespace {

// The library's path as every start names it: links resolved where the file exists.
QString samePath(const QString &libraryPath)
{
    const QFileInfo info(libraryPath);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath(const QString &libraryPath)
{
    const QString folder = SpecialFolders::temporary();
    if (folder.isEmpty() || libraryPath.isEmpty())
        return QString();
    // A short name: a socket's path has little room.
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(samePath(libraryPath)), QCryptographicHash::Sha256);
    return folder + QStringLiteral("/instance-") + QString::fromLatin1(hash.toHex().left(24));
}

SingleInstance::HandOver SingleInstance::handOver(const QString &libraryPath, const QStringList &documents, int timeoutMs)
{
    const QString path = socketPath(libraryPath);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return HandOver::NoneRunning;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) {
        const QLocalSocket::LocalSocketError error = socket.error();
        return error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError
                   ? HandOver::NoneRunning
                   : HandOver::NoAnswer;
    }
    const QByteArray message = InstanceMessage::encode(documents);
    if (message.isEmpty())
        return HandOver::NoAnswer;
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return HandOver::NoAnswer;
    QByteArray answer;
    while (answer.size() < qsizetype(sizeof InstanceMessage::kTaken) - 1 && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    return answer == InstanceMessage::kTaken ? HandOver::Taken : HandOver::NoAnswer;
}

bool SingleInstance::listen(const QString &libraryPath)
{
    delete m_server.data();
    const QString path = socketPath(libraryPath);
    if (path.isEmpty())
        return false;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path) && m_server->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (!probe.waitForConnected(1000) && probe.error() == QLocalSocket::ConnectionRefusedError) {
            QLocalServer::removeServer(path);
            m_server->listen(path);
        }
    }
    if (!m_server->isListening()) {
        delete m_server.data();
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

bool SingleInstance::listening() const { return m_server && m_server->isListening(); }

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        // A connection that does not say its message in time is dropped.
        QTimer::singleShot(readTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

void SingleInstance::read(QLocalSocket *socket)
{
    QByteArray bytes = socket->property("message").toByteArray() + socket->readAll();
    if (bytes.size() > InstanceMessage::kMostBytes) {
        socket->abort();
        return;
    }
    if (!InstanceMessage::complete(bytes)) {
        socket->setProperty("message", bytes);
        return;
    }
    const std::optional<QStringList> paths = InstanceMessage::decode(bytes);
    socket->write(paths ? InstanceMessage::kTaken : InstanceMessage::kRefused);
    socket->flush();
    socket->disconnectFromServer();
    if (paths)
        emit documentsArrived(*paths);
}

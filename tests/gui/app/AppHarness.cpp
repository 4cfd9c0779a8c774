/*
 * Provides the GUI test harness: a Pellow1 application built from a test argument list, a local
 * HTTP server on its own thread, and an environment override pointing the program's web host at
 * that server. TestApp resets module state, then builds the application and installs ModalScript
 * and OpenedUrls. start shows the main window before opening, and runUntil pumps events until a
 * condition holds. The server thread owns the listening socket and a worker that answers each
 * request from pages registered by the test. The pages and the log of requested paths are shared
 * with the test thread under m_mutex.
 */
#include "ModalScript.h"
#include "OpenedUrls.h"
#include "AppHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include "core/platform/DebugInfo.h"
#include "gui/app/MenuBar1.h"
#include "gui/platform/ModalShow.h"
#include "gui/app/Pellow1.h"
#include "gui/platform/SystemOpen.h"
#include "gui/controls/Pictures.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/platform/Dialogs.h"

TestApp::TestApp(const QStringList &arguments)
{
    // The argument bytes live in m_storage, and m_argv points into them. All pushes finish before
    // any pointer is taken, because growing the vector would move the arrays. The program name
    // comes first, so {"-x"} gives argc 2.
    m_storage.push_back(QByteArray("trovella"));
    for (const QString &a : arguments)
        m_storage.push_back(a.toLocal8Bit());
    for (QByteArray &b : m_storage)
        m_argv.push_back(b.data());
    m_argv.push_back(nullptr);
    // argc counts the strings but not the trailing null pointer.
    m_argc = int(m_storage.size());

    // Module state as at program start (the settings are the new application object's own).
    DebugInfo::trace().DebugDesc.clear();
    DebugInfo::trace().Inited = false;
    DebugInfo::trace().arraySize = 10;
    ModalScript::clearWindows();
    OpenedUrls::clear();

    // The application is built only after the module state is reset, so it starts from
    // program-start values.
    m_app = std::make_unique<Pellow1>(m_argc, m_argv.data());
    ModalScript::install();
    OpenedUrls::install();
}

TestApp::~TestApp()
{
    // The application is destroyed before the picture cache is forgotten.
    m_app.reset();
    Pictures::forgetAll();
}

void TestApp::start()
{
    // The main window must exist before Open runs.
    MainWindow::instance();
    m_app->Open();
}

bool TestApp::runUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is checked before the clock, so a condition that already holds succeeds even
    // with a zero timeout. Each round handles events for up to 50 ms, then sleeps 1 ms.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(1);
    }
    return true;
}

// ---------------------------------------------------------------- server

class LocalHttpServerWorker : public QObject {
public:
    explicit LocalHttpServerWorker(LocalHttpServer *owner) : m_owner(owner) {}

    void accept(QTcpServer *server)
    {
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            // Using the socket as the context object ends the connection when the socket is
            // deleted.
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        // Bytes pile up per socket until the blank line that ends the headers. The request line
        // "GET /a HTTP/1.0" splits on spaces into fields, and field 1, "/a", is the path; a
        // missing field gives an empty path.
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> first = buffer.left(buffer.indexOf("\r\n")).split(' ');
        const QString path = QString::fromLatin1(first.value(1));
        // The buffer is dropped once parsed, so any request body is ignored.
        m_buffers.remove(socket);
        QByteArray raw;
        bool silent = false;
        {
            QMutexLocker lock(&m_owner->m_mutex);
            // Every request is logged, including those that get a 404 or no reply.
            m_owner->m_requests << path;
            const auto it = m_owner->m_pages.constFind(path);
            if (it != m_owner->m_pages.constEnd()) {
                raw = it->raw;
                silent = it->silent;
            } else {
                raw = "HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<html>404 - Not Found</html>";
            }
        }
        // A silent page writes nothing and leaves the connection open, so the client waits for an
        // answer that never comes.
        if (silent)
            return;
        socket->write(raw);
        socket->disconnectFromHost();
    }

    LocalHttpServer *m_owner;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// Blocks for up to 5 seconds until the thread reports its port. After that it returns anyway, even
// if the server is not ready.
LocalHttpServer::LocalHttpServer()
{
    start();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        {
            QMutexLocker lock(&m_mutex);
            if (m_ready)
                break;
        }
        if (clock.elapsed() > 5000)
            break;
        QThread::msleep(1);
    }
}

LocalHttpServer::~LocalHttpServer()
{
    quit();
    wait();
}

void LocalHttpServer::run()
{
    // The server and worker are made inside the thread and live until exec returns after quit.
    // Port 0 lets the system choose a free port.
    QTcpServer server;
    LocalHttpServerWorker worker(this);
    QObject::connect(&server, &QTcpServer::newConnection, &worker, [&] { worker.accept(&server); });
    server.listen(QHostAddress::LocalHost, 0);
    {
        QMutexLocker lock(&m_mutex);
        m_port = server.serverPort();
        m_ready = true;
    }
    exec();
}

QString LocalHttpServer::hostAndPort() const
{
    QMutexLocker lock(&m_mutex);
    return QStringLiteral("127.0.0.1:") + QString::number(m_port);
}

void LocalHttpServer::setPage(const QString &path, const QByteArray &body, int status)
{
    // Status 200 gets the reason "OK" and any other status gets "Error". Content-Length is the
    // body size.
    const QByteArray raw = "HTTP/1.0 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error")
        + "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    setRawAnswer(path, raw);
}

void LocalHttpServer::setRawAnswer(const QString &path, const QByteArray &raw)
{
    QMutexLocker lock(&m_mutex);
    // Registering a path again replaces its earlier answer.
    m_pages[path] = Page{raw, false};
}

void LocalHttpServer::setSilent(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_pages[path] = Page{QByteArray(), true};
}

QStringList LocalHttpServer::requestedPaths() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

WebHostOverride::WebHostOverride(const QString &hostAndPort)
{
    // The variable is unset again on destruction; any earlier value is not restored.
    qputenv("TROVELLA_WEB_HOST", hostAndPort.toUtf8());
}

WebHostOverride::~WebHostOverride()
{
    qunsetenv("TROVELLA_WEB_HOST");
}

#include "MainWindowSetup.h"
#include "ModalScript.h"
#include "MapTestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTcpSocket>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "gui/platform/ModalShow.h"
#include "core/database/Columns.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/maps/MapPage.h"
#include "gui/maps/MapTerms.h"
#include "gui/maps/MapView.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/WindowAccessor.h"
#include "settings/Preferences.h"
#include "gui/shown/ShownForms.h"

namespace {

// As the program's main() does before its application object, the map page's
// scheme is registered; and no map tile is ever asked of the network.
const bool kMapPageReady = [] {
    // The lambda runs once, while this file's statics are initialized, so it runs before the test
    // program's main builds the application object.
    MapPage::registerScheme();
    // Every tile request goes to port 1 on loopback and fails on this machine.
    qputenv("TROVELLA_MAP_TILES", kClosedTiles);
    return true;
}();

} // namespace

// Counts down only while running (m_left >= 0); reaching zero or below stops it and fires timeout
// once. Example: with interval 1000, start and advance(300) three times leave 100; advance(100)
// reaches 0 and fires; any further advance does nothing until start().
void ManualCountdown::advance(int ms)
{
    if (m_left < 0)
        return;
    m_left -= ms;
    if (m_left <= 0) {
        // Stopped before the emit, so a timeout slot sees isActive() false, and a start() made
        // inside that slot is not overwritten afterwards.
        m_left = -1;
        emit timeout();
    }
}

ManualCountdown *manualThrottle(MapView *m)
{
    auto *countdown = new ManualCountdown;
    m->useThrottleTimer(countdown);
    return countdown;
}

// A condition that already holds returns at once, without a loop. Otherwise a 5 ms poll inside a
// local event loop checks both the condition and the clock, and quits on either.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    // The lambda captures the locals by reference; they all outlive exec(), which is the only
    // place the poll can fire.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() >= timeoutMs)
            loop.quit();
    });
    poll.start(5);
    loop.exec();
    // Asked once more, so the result is false only when the deadline passed with the condition
    // still unmet.
    return done();
}

void runEventLoop(int ms)
{
    QEventLoop loop;
    // All events are processed meanwhile; for example, runEventLoop(200) gives a stray request 200
    // ms to reach the server.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// ---------------------------------------------------------------- server

MapPageServer::MapPageServer()
{
    page = [](const QString &) {
        return QByteArray("<html><head><title>Map page</title></head><body>map</body></html>");
    };
    // A single newConnection signal can stand for several sockets, which onConnection drains.
    connect(&m_server, &QTcpServer::newConnection, this, &MapPageServer::onConnection);
}

MapPageServer::~MapPageServer()
{
    // Unset so that nothing after this server reaches a port that no longer listens.
    qunsetenv("TROVELLA_WEB_HOST");
}

bool MapPageServer::start()
{
    // Port 0 lets the system choose a free port. On failure the environment is left alone, and
    // SetUp's ASSERT_TRUE stops the test.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        return false;
    qputenv("TROVELLA_WEB_HOST", ("127.0.0.1:" + QByteArray::number(m_server.serverPort())));
    return true;
}

// Tile requests and other requests are left out, so the tests' counts of map requests ignore them.
QStringList MapPageServer::mapRequests() const
{
    QStringList out;
    for (const QString &t : m_targets)
        if (t.startsWith(QLatin1String("/maps/")))
            out << t;
    return out;
}

void MapPageServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Each socket gets its own buffer, so headers that arrive over several reads accumulate.
        // The buffer lives as long as the lambda that holds it.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // Waits for the blank line that ends the headers; a request body is never read.
            if (!buffer->contains("\r\n\r\n"))
                return;
            const QList<QByteArray> lines = buffer->left(buffer->indexOf("\r\n\r\n")).split('\n');
            buffer->clear();
            // Splitting on '\n' leaves '\r' on each line. For "GET /maps/x HTTP/1.1\r" the second
            // token is the target. A request line without a space yields an empty target, which
            // answer turns into a 404.
            const QString target = QString::fromLatin1(lines.value(0).split(' ').value(1));
            QString userAgent;
            for (const QByteArray &line : lines)
                if (line.toLower().startsWith("user-agent:"))
                    userAgent = QString::fromLatin1(line.mid(11).trimmed());
            // Recorded before any answer, so mapRequests() already counts a request that is being
            // held.
            m_targets << target;
            m_userAgents << userAgent;
            if (m_holding)
                m_held.append({QPointer<QTcpSocket>(socket), target});
            else
                answer(socket, target);
        });
        // Frees the socket once the connection closes, including the close that answer starts.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

namespace {

// A map tile: one grey square.
QByteArray tilePng()
{
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(200, 210, 200));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return png;
}

} // namespace

// "/maps/..." gets the page, "/tiles/..." a tile, everything else "not found".
void MapPageServer::answer(QTcpSocket *socket, const QString &target)
{
    QByteArray status = "200 OK";
    QByteArray type = "text/html; charset=utf-8";
    QByteArray body;
    if (target.startsWith(QLatin1String("/maps/"))) {
        body = page(target);
    } else if (target.startsWith(QLatin1String("/tiles/"))) {
        type = "image/png";
        body = tilePng();
    } else {
        status = "404 Not Found";
    }
    // Content-Length comes from the body, so a 404 carries an empty body. The connection closes
    // after each answer, so each request arrives on its own socket.
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nCache-Control: no-store\r\n"
                  "Connection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    socket->disconnectFromHost();
}

void MapPageServer::release()
{
    // Holding ends first, and the list is copied and emptied before answering. A request that
    // arrives meanwhile is answered directly and never added to a list that is being walked.
    m_holding = false;
    const auto held = m_held;
    m_held.clear();
    for (const auto &h : held)
        if (h.first)
            answer(h.first, h.second);
}

// ---------------------------------------------------------------- fixture

MapTest::MapTest()
{
    shownWorkspace().show(nullptr);
    // Reset before SetUp starts the program, so it starts on the "maptest" library with the map
    // terms already accepted.
    Preferences::resetToStartValues();
    Preferences::settings().prefCurrentDatabase = QStringLiteral("maptest");
    Preferences::settings().prefAgreeMapTerms = true;
    ModalScript::clearScript();
    ModalScript::clearWindows();
}

MapTest::~MapTest()
{
    delete WindowAccessor::existing<MapTerms>();
    delete WindowAccessor::existing<MapView>();
    delete WindowAccessor::existing<MainWindow>();
    // Flushed so that the next test's instance() calls find none of these windows still waiting
    // for deletion.
    flushDeletes();
    shownWorkspace().show(nullptr);
    ModalScript::clearScript();
    ModalScript::clearWindows();
}

void MapTest::SetUp()
{
    ASSERT_NE(MainWindowSetup::startProgram(QStringLiteral("maptest")), nullptr);
    // Set again after start-up, which runs later than the constructor's setting.
    Preferences::settings().prefAgreeMapTerms = true;
    ASSERT_TRUE(server.start());
}

void MapTest::addCache(const QString &code, const QString &name, const QString &lat, const QString &lon,
                       const QString &extraColumns, const QString &extraValues)
{
    // Extra columns and values each get a leading comma only when they are given. For example,
    // ("GC1","Start","45","9") gives values (1,'GC1','Start','45','9'). Only the code and the name
    // are escaped; the coordinates and the extras go in as written, so text extras must carry
    // their own quotes.
    const QString sql = QStringLiteral("insert into waypoints (waypointid,gcid,name,latitude,longitude%1) "
                                       "values (%2,'%3','%4','%5','%6'%7)")
                            .arg(extraColumns.isEmpty() ? QString() : QStringLiteral(",") + extraColumns)
                            .arg(m_nextId++)
                            .arg(tvDatabase::escapeSQL(code), tvDatabase::escapeSQL(name), lat, lon,
                                 extraValues.isEmpty() ? QString() : QStringLiteral(",") + extraValues);
    tvDatabase::db->execute(sql);
    // A failed ASSERT returns only from addCache, so the calling test carries on after the failure
    // is recorded.
    ASSERT_FALSE(tvDatabase::db->error()) << tvDatabase::db->errorMessage().toStdString();
    tvDatabase::db->commit();
}

void MapTest::makeMainWindow()
{
    w = MainWindow::instance();
    w->CoordList->setColumnCount(Columns::ListCount);
    w->CoordList->setHeadings(LibraryManager::loadColNames());
    w->CoordList->keepWidths(LibraryManager::loadColWidths(QString()));
    w->CoordList->setColumnWidths(w->CoordList->keptWidths());
    w->refreshCoordList(QStringLiteral("All"));
    w->finishRefresh();
    // Lets the main window finish opening, which includes making its hidden map window.
    QCoreApplication::processEvents();
    // The main window makes the map window, hidden, as it opens; each test
    // makes its own when the library and the main window are as it wants them.
    delete WindowAccessor::existing<MapView>();
    flushDeletes();
}

int MapTest::rowOf(const QString &code) const
{
    // First row whose column 0 equals the code exactly, including case; -1 when no row does.
    for (int r = 0; r < w->CoordList->rowCount(); ++r)
        if (w->CoordList->cell(r, 0) == code)
            return r;
    return -1;
}

MapView *MapTest::map()
{
    return MapView::instance();
}

bool MapTest::waitForPage(MapView *m, int timeoutMs)
{
    return waitUntil([m] { return m->windowTitle().startsWith(QLatin1String("Map of")); }, timeoutMs);
}

void MapTest::flushDeletes()
{
    // Outside a running event loop, deleteLater objects are only destroyed when asked. Passing
    // nullptr with DeferredDelete handles every object, and processEvents then handles whatever
    // those deletions posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

#include "TestHome.h"
#include "gui/maps/Countdown.h"

class MainWindow;
class MapView;
class QTcpSocket;

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// Runs the event loop until `done` holds or the time is up; returns `done`.
// (A real event loop: the web engine's work is not pumped by the
// processEvents-and-sleep polling of QTest::qWaitFor.)
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 15000);
// Runs the event loop for a while.
void runEventLoop(int ms);

// A countdown on the test's clock: it runs out only when advance() brings it
// there, so the test decides when the map window's throttle fires.
class ManualCountdown : public Countdown {
    Q_OBJECT
public:
    void start() override { m_left = interval(); }
    void stop() override { m_left = -1; }
    bool isActive() const override { return m_left >= 0; }
    int remainingTime() const override { return m_left; }
    void advance(int ms);

private:
    int m_left = -1;
};
// Gives the map window a ManualCountdown as its throttle (a running throttle goes on in it).
ManualCountdown *manualThrottle(MapView *m);

// The tile URL every map page of the tests asks: a closed port on this machine.
inline const char *const kClosedTiles = "http://127.0.0.1:1/{z}/{x}/{y}.png";

// A small web host on 127.0.0.1 standing in for the maker's: it answers every
// GET with the page that `page` makes for the request's target and records
// the targets. While held, answers wait until release().
class MapPageServer : public QObject {
    Q_OBJECT
public:
    MapPageServer();
    ~MapPageServer() override;

    // Listens on a free port and points TROVELLA_WEB_HOST at it.
    bool start();
    // The targets ("/maps/view_near.php?...") of the map page requests so far.
    QStringList mapRequests() const;
    // The targets of every request, and the User-Agent each came with.
    QStringList targets() const { return m_targets; }
    QStringList userAgents() const { return m_userAgents; }
    quint16 port() const { return m_server.serverPort(); }

    std::function<QByteArray(const QString &target)> page;
    void hold() { m_holding = true; }
    void release();

private:
    void onConnection();
    void answer(QTcpSocket *socket, const QString &target);

    QTcpServer m_server;
    QStringList m_targets;
    QStringList m_userAgents;
    bool m_holding = false;
    QList<QPair<QPointer<QTcpSocket>, QString>> m_held;
};

// A fresh home with an open library "maptest", the main window prepared as
// start-up prepares it, a map page server, and the map terms accepted.
struct MapTest : ::testing::Test {
    TestHome home;
    MapPageServer server;
    MainWindow *w = nullptr;

    MapTest();
    ~MapTest() override;
    void SetUp() override;

    void addCache(const QString &code, const QString &name, const QString &lat, const QString &lon,
                  const QString &extraColumns = QString(), const QString &extraValues = QString());
    // Shows "All" in the main window's cache list; no map window exists afterwards.
    void makeMainWindow();
    int rowOf(const QString &code) const;
    MapView *map();                 // MapView::instance()
    // Waits until the map window has finished a page ("Map of ..."); false on time-out.
    static bool waitForPage(MapView *m, int timeoutMs = 15000);
    // Destroys what closing leaves for later deletion.
    static void flushDeletes();

private:
    int m_nextId = 1;
};

#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>
#include <vector>

#include <ostream>

class Pellow1;

// Readable texts in test failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// The real application object for one test, made with a command line of its
// own ("trovella" + arguments) and destroyed with everything it opened.
class TestApp {
public:
    explicit TestApp(const QStringList &arguments = {});
    ~TestApp();
    Pellow1 &app() { return *m_app; }
    Pellow1 *operator->() { return m_app.get(); }
    // What the program does before its event loop, then the start-up sequence.
    void start();
    // Lets the event loop run until the condition holds or the time is up.
    static bool runUntil(const std::function<bool()> &condition, int timeoutMs = 10000);

private:
    std::vector<QByteArray> m_storage;
    std::vector<char *> m_argv;
    int m_argc = 0;
    std::unique_ptr<Pellow1> m_app;
};

// An HTTP server on 127.0.0.1 in a thread of its own (so it answers whatever the
// test's own thread is doing). Pages are set by path; other paths get 404.
class LocalHttpServer : public QThread {
    Q_OBJECT
public:
    LocalHttpServer();
    ~LocalHttpServer() override;

    QString hostAndPort() const;   // "127.0.0.1:<port>"
    void setPage(const QString &path, const QByteArray &body, int status = 200);
    // The raw bytes to answer a path with (headers and all).
    void setRawAnswer(const QString &path, const QByteArray &raw);
    // Accept connections to this path but never answer them.
    void setSilent(const QString &path);
    QStringList requestedPaths() const;

protected:
    void run() override;

private:
    struct Page {
        QByteArray raw;
        bool silent = false;
    };
    mutable QMutex m_mutex;
    QHash<QString, Page> m_pages;
    QStringList m_requests;
    quint16 m_port = 0;
    bool m_ready = false;
    friend class LocalHttpServerWorker;
};

// Points the update check at the server for the life of the object.
class WebHostOverride {
public:
    explicit WebHostOverride(const QString &hostAndPort);
    ~WebHostOverride();
};

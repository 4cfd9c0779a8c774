#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// One running program a user and a library: the program that opened a
// library listens on a local socket named after it (in the user's private
// temporary folder, open to this user only), and a later start for the same
// library hands its documents over that socket and ends. A program that does
// not answer in time, or a socket a crashed program left, never keeps a start
// from opening the library itself.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class HandOver {
        Taken,        // the running program took the documents
        NoneRunning,  // no program listens for this library
        NoAnswer,     // one listens, but did not answer in time (or refused)
    };

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket of the library at `libraryPath`: one a user and a library.
    static QString socketPath(const QString &libraryPath);
    // Hands `documents` (absolute paths; none: "show yourself") to the program
    // running on the library, waiting at most `timeoutMs` for each step.
    static HandOver handOver(const QString &libraryPath, const QStringList &documents, int timeoutMs);

    // Listens for later starts on the library (instead of any earlier one). A
    // socket no program answers on is a crashed program's and is removed; one
    // a program still holds is left to it. False when nothing listens.
    bool listen(const QString &libraryPath);
    bool listening() const;
    // How long a connection may take to say its message, in milliseconds.
    int readTimeoutMs = 5000;

signals:
    // A later start handed over these documents (none: it was started bare).
    void documentsArrived(const QStringList &paths);

private:
    void accept();
    void read(QLocalSocket *socket);
    QPointer<QLocalServer> m_server;
};

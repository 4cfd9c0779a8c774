#pragma once

#include <QByteArray>
#include <QString>

// A synchronous HTTP GET, as the update check needs it: the caller waits until
// the page has arrived or the connection made no progress for the time-out.
// No event loop runs meanwhile (the socket is used in blocking mode), so no
// timer, job or window handler can run inside the call.
namespace HttpGet {

struct Result {
    bool ok = false;        // a complete answer with a 2xx status arrived
    int status = 0;         // the HTTP status, 0 when none arrived
    QByteArray body;        // the page; empty unless ok
    QString error;          // why there is no page
};

// `address` is a host and a path without a scheme ("host/version.html",
// "host:8080/version.html"); "http://" in front is accepted too. Plain HTTP,
// port 80 unless the address names one. Every step of progress (connection,
// each piece of data) starts the time-out again. Redirects are not followed.
Result fetch(const QString &address, int timeoutMs = 5000);

// The body of fetch(), empty when nothing usable arrived.
QByteArray get(const QString &address, int timeoutMs = 5000);

} // namespace HttpGet

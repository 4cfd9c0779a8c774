#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QObject;

// An HTTP GET that never blocks its caller: the request runs while the event
// loop goes on, and a callback receives the outcome. One overall deadline
// covers the whole request (name lookup, connection, headers and body), so a
// server that accepts and never answers, or sends a byte now and then, is cut
// off when the deadline passes.
namespace HttpGet {

struct Result {
    bool ok = false;        // a complete answer with a 2xx status arrived
    int status = 0;         // the HTTP status, 0 when none arrived
    QByteArray body;        // the page; empty unless ok
    QString error;          // why there is no page
};

// `address` is a host and a path without a scheme ("host/version.html",
// "host:8080/version.html"); "http://" in front is accepted too. Plain HTTP,
// port 80 unless the address names one. Redirects are not followed; an answer
// larger than a version page can be is refused.
//
// Returns at once. `done` runs exactly once, from the event loop, unless
// `context` is destroyed first: the request belongs to `context` and ends
// with it, and then `done` never runs.
void start(const QString &address, int deadlineMs, QObject *context, std::function<void(const Result &)> done);

} // namespace HttpGet

/*
 * Collects import requests in a queue and runs as a cooperative job through begin, step and
 * finish. isBusy reports busy while the job runs or while any request still waits in the queue.
 */
#include "library/ThreadParseGPX.h"

ThreadParseGPX::ThreadParseGPX(QObject *parent) : CooperativeJob(parent) {}
ThreadParseGPX::~ThreadParseGPX() = default;
void ThreadParseGPX::queue(const ImportRequest &request) { m_queue.push_back(request); }
bool ThreadParseGPX::isBusy() const { return isRunning() || !m_queue.empty(); }
void ThreadParseGPX::ParseWPT(const GPXWaypoint &) {}
void ThreadParseGPX::ParseGS(const GPXWaypoint &) {}
void ThreadParseGPX::ParseLogs(const GPXLogs &, const QString &) {}
void ThreadParseGPX::stripHtml(QString &) {}
void ThreadParseGPX::begin() {}
bool ThreadParseGPX::step() { return false; }
void ThreadParseGPX::finish() {}

#pragma once

#include <QString>
#include <functional>

#include "core/exchange/Exchange.h"
#include "workspace/Commands.h"
#include "workspace/ExchangeJob.h"

class Library;

// The other machines' layers merged as the program starts, or by File >
// Exchange Now (which then writes this machine's file): on a thread of its
// own under the progress sheet over the main window (which still draws and
// answers), with Cancel; what came in, or that it was cancelled, is told as
// it ends.
namespace StartupExchange {

// Starts it, unless one is under way (false); `ended` gets what it did once it has ended.
bool start(Library &library, const Exchange::Options &options, ExchangeJob::Then then,
           std::function<void(const Outcome &done)> ended);
// What the status line says of it: what came in and the first problem, or the cancel.
QString statusLine(const Outcome &done);
bool running();
// Cancels a merge under way and waits for it (the program quits).
void stop();
// A hook the job runs on its thread each time it says how far it is (tests hold it there).
void setBetween(const ExchangeJob::Between &between);

} // namespace StartupExchange

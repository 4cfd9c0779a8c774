#pragma once

#include <QString>
#include <functional>

#include "core/exchange/Exchange.h"
#include "workspace/ExchangeJob.h"

class Library;

// The other machines' layers merged as the program starts: on a thread of
// its own under the progress sheet over the main window (which still draws
// and answers), with Cancel; what came in, or that it was cancelled, goes to
// the status line as it ends.
namespace StartupExchange {

// Starts it; `ended` gets what the status line says (empty: nothing) once it has ended.
void start(Library &library, const Exchange::Options &options, std::function<void(const QString &said)> ended);
bool running();
// Cancels a merge under way and waits for it (the program quits).
void stop();
// A hook the job runs on its thread each time it says how far it is (tests hold it there).
void setBetween(const ExchangeJob::Between &between);

} // namespace StartupExchange

#include "gui/app/StartupExchange.h"

#include <QCoreApplication>
#include <QPointer>

#include "gui/library/SheetWork.h"
#include "workspace/ExchangeCommands.h"

namespace StartupExchange {

namespace {

const QString Owner = QStringLiteral("startupExchange");

QPointer<ExchangeJob> g_job;
ExchangeJob::Between g_between;

} // namespace

QString statusLine(const Outcome &o) { return (QStringList{o.summary} + o.messages.mid(0, 1)).join(QLatin1Char(' ')).simplified(); }

void setBetween(const ExchangeJob::Between &between) { g_between = between; }

bool running() { return g_job && g_job->isRunning(); }

bool start(Library &library, const Exchange::Options &options, ExchangeJob::Then then,
           std::function<void(const Outcome &)> ended)
{
    if (running())
        return false;
    auto *job = new ExchangeJob(library, options, then, g_between, QCoreApplication::instance());
    g_job = job;
    SheetWork::show(Owner, QCoreApplication::translate("StartupExchange", "Merging the Other Machines' Changes"), [] {
        if (g_job)
            g_job->cancel();
    });
    QObject::connect(job, &ExchangeJob::progress, job, [](int percent) { SheetWork::progress(Owner, percent); });
    QObject::connect(job, &ExchangeJob::finished, job, [job, ended] {
        SheetWork::hide(Owner);
        const Outcome done = job->outcome();
        job->deleteLater();
        if (ended)
            ended(done);
    });
    job->start();
    return true;
}

void stop()
{
    if (!g_job)
        return;
    ExchangeJob *job = g_job;
    g_job = nullptr;
    SheetWork::hide(Owner);
    // Its end is not told: the program is going.
    QObject::disconnect(job, &ExchangeJob::finished, nullptr, nullptr);
    delete job;   // cancels and waits
}

} // namespace StartupExchange

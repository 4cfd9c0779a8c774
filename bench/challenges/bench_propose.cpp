// Times the rule the proposer reads out of a challenge's listing, on listings
// of a given size that repeat a family's word with no number anywhere (each
// word is then looked at for a number before and after it), and on one that
// also ends with the number (beyond the first Challenges::kListingRead
// characters the proposer does not read).
//
//   bench_propose <kilobytes>...
//
// The line printed per listing: its size, the seconds, the rule proposed.
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

#include "core/challenges/Challenges.h"

namespace {

void run(const char *kind, const QString &listing)
{
    QElapsedTimer clock;
    clock.start();
    const std::optional<Challenges::Rule> rule = Challenges::propose(QStringLiteral("A challenge"), listing, QDate(2026, 6, 1));
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    std::printf("%-12s bytes=%lld seconds=%.3f rule=%s\n", kind, static_cast<long long>(listing.size()), seconds,
                rule ? qPrintable(Challenges::describe(*rule)) : "none");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_propose <kilobytes>...\n");
        return 2;
    }
    const QString word = QStringLiteral("Find caches on a streak of days, ");
    for (int i = 1; i < argc; ++i) {
        const qsizetype bytes = qsizetype(std::atoll(argv[i])) * 1024;
        const QString words = word.repeated(std::max<qsizetype>(1, bytes / word.size()));
        run("no-number", words);
        run("number-last", words + QStringLiteral(" 30 days"));
    }
    return 0;
}

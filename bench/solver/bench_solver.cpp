// Times the solver on a library of N caches (350,000 by default): 300,000
// spread over a continent, and 50,000 in a region of 110 by 110 km round a
// puzzle (about 4 a square kilometre) whose sheet has five ranges of ten
// values: 100,000 candidates over about 18 by 12 km.
//
//   bench_solver <work dir> [caches]
//
// Each figure in milliseconds, the median of RUNS (5) and the slowest: the
// candidates worked out (and beside it their texts read whole on one thread),
// the candidates judged (2 miles, 161 m), the two together, and a keystroke in
// the sheet (the sheet read again, its variables and its one result), and one
// with 1,000 and 10,000 candidates worked out and judged, as the Solver window
// does while the user types; then peak memory.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "../common/BenchLibrary.h"
#include "../library/BenchNotices.h"
#include "core/database/tvDatabase.h"
#include "core/solver/CandidateJudge.h"
#include "core/solver/Solver.h"
#include "core/tools/CoordinateText.h"

namespace {

using GeoShapes::Point;

void pointHomeAt(const QString &home)
{
    QDir(home).removeRecursively();
    pointBenchHomeAt(home);
}

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

void print(const char *what, std::vector<double> v, const QString &more)
{
    std::sort(v.begin(), v.end());
    std::printf("%-40s median=%8.1f ms  slowest=%8.1f ms  %s  peak=%.0fMB\n", what, v[v.size() / 2], v.back(),
                qPrintable(more), peakMB());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_solver <work dir> [caches]\n");
        return 2;
    }
    const int n = argc > 2 ? std::atoi(argv[2]) : 350000;
    const int runs = qEnvironmentVariableIsSet("RUNS") ? qEnvironmentVariableIntValue("RUNS") : 5;
    pointHomeAt(QString::fromLocal8Bit(argv[1]) + "/home-solver");
    QCoreApplication app(argc, argv);
    Printer printer;
    Notice::setSink(&printer);
    LibrarySettings settings;
    if (!openBenchLibrary(tvDatabase::findDbFile(settings.name), settings))
        return 1;
    SqlDatabase &db = lib().connection();

    // The puzzle's posted coordinates, in the middle of the town.
    const Point posted{47 + 25.0 / 60, 8 + 35.0 / 60};
    std::mt19937 rng(42);
    const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    QElapsedTimer t;
    t.start();
    {
        auto insert = db.prepare("insert into waypoints (waypointid, gcid, name, latitude, longitude, type, corrected) "
                                 "values (?,?,?,?,?,?,?)");
        static const char *const types[] = {"Traditional Cache", "Multi-cache", "Unknown Cache", "Event Cache",
                                            "Virtual Cache", "Traditional Cache", "Letterbox Hybrid"};
        for (int i = 1; i <= n; ++i) {
            Point p = i == 1 ? posted
                      : i % 7 == 0 ? Point{uniform(posted.lat - 0.5, posted.lat + 0.5), uniform(posted.lon - 0.75, posted.lon + 0.75)}
                                   : Point{uniform(36, 71), uniform(-10, 40)};
            insert->bindInt(1, i);
            insert->bindText(2, i == 1 ? QStringLiteral("GCSOLVE") : QStringLiteral("GC%1").arg(i, 6, 36, QLatin1Char('0')).toUpper());
            insert->bindText(3, QStringLiteral("A cache"));
            insert->bindText(4, QString::number(p.lat, 'f', 6));
            insert->bindText(5, QString::number(p.lon, 'f', 6));
            insert->bindText(6, i == 1 ? "Unknown Cache" : types[i % 7]);
            insert->bindText(7, i % 3 ? "0" : "1");
            if (!insert->exec()) {
                std::fprintf(stderr, "insert: %s\n", qPrintable(db.errorMessage()));
                return 1;
            }
        }
    }
    if (!db.commit())
        return 1;
    std::printf("%-40s %8.1f ms  (%d caches)\n", "library written", ms(t), n);

    SolverSheet sheet;
    for (const char *name : {"A", "B", "C", "D", "E"})
        sheet.set(QLatin1String(name), QStringLiteral("0..9"));
    sheet.set(QStringLiteral("F"), QStringLiteral("(A + B * 2) % 10"));
    sheet.coordinates = QString::fromUtf8("N 47° 2A.(C)(D)E E 008° 3B.(F)(E)(C+1)");
    sheet.conditions = QStringList{QStringLiteral("A + B != 17")};

    std::vector<double> workedOut, judged, whole, keystroke, reading;
    std::size_t count = 0, plausible = 0;
    const auto rules = CandidateJudge::rulesFor(db, QStringLiteral("GCSOLVE"));
    if (!rules)
        return 1;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer all;
        all.start();
        const Solver solver(sheet);
        SolverError error;
        const std::vector<Solver::Result> candidates = solver.candidates(&error);
        workedOut.push_back(ms(all));
        QElapsedTimer j;
        j.start();
        std::vector<Point> places;
        places.reserve(candidates.size());
        for (const Solver::Result &c : candidates)
            if (c.ok)
                places.push_back({c.latitude, c.longitude});
        QString why;
        const std::vector<CandidateJudge::Verdict> verdicts = CandidateJudge::judge(db, *rules, places, &why);
        judged.push_back(ms(j));
        whole.push_back(ms(all));
        if (verdicts.size() != places.size()) {
            std::fprintf(stderr, "judge: %s\n", qPrintable(why));
            return 1;
        }
        count = candidates.size();
        // Beside it: each candidate's text read whole, on one thread.
        QElapsedTimer rd;
        rd.start();
        for (const Solver::Result &c : candidates)
            CoordinateText::read(c.text, CoordinateText::Field::Position, 2);
        reading.push_back(ms(rd));
        plausible = std::size_t(std::count_if(verdicts.begin(), verdicts.end(), [](const auto &v) { return v.plausible; }));
    }
    for (int r = 0; r < 20; ++r) {
        SolverSheet typed = sheet;
        typed.set(QStringLiteral("A"), QString::number(r % 10));
        QElapsedTimer k;
        k.start();
        const Solver solver(typed);
        const auto variables = solver.variables();
        const Solver::Result result = solver.result();
        keystroke.push_back(ms(k));
        if (variables.isEmpty() || !result.ok)
            return 1;
    }
    // A keystroke of the Solver window with its candidates worked out and
    // judged as the user types (it does so up to 10,000 of them).
    std::vector<double> typed1000, typed10000;
    for (int r = 0; r < 10; ++r) {
        for (const int ranges : {3, 4}) {
            SolverSheet typed = sheet;
            for (int k = ranges; k < 5; ++k)
                typed.set(QString(QChar(u'A' + k)), QString::number((r + k) % 10));
            QElapsedTimer k;
            k.start();
            const Solver solver(typed);
            solver.variables();
            solver.result();
            std::vector<Point> places;
            for (const Solver::Result &c : solver.candidates())
                if (c.ok)
                    places.push_back({c.latitude, c.longitude});
            CandidateJudge::judge(db, *rules, places);
            (ranges == 3 ? typed1000 : typed10000).push_back(ms(k));
        }
    }
    const QString tally = QStringLiteral("(%1 candidates, %2 plausible)").arg(count).arg(plausible);
    print("candidates worked out", workedOut, tally);
    print("  (their texts read whole, one thread)", reading, QString());
    print("candidates judged", judged, tally);
    print("worked out and judged", whole, tally);
    print("a keystroke in the sheet", keystroke, QString());
    print("a keystroke, 1,000 candidates judged", typed1000, QString());
    print("a keystroke, 10,000 candidates judged", typed10000, QString());
    closeBenchLibrary();
    return 0;
}

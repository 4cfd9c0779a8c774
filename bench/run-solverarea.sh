#!/usr/bin/env bash
# The solver's area: one candidate and 100,000 candidates judged against a
# polygon of 1,000,000 corners (a saw-tooth ring and a round one). Prints the
# seconds of each step and the peak memory the kernel saw.
# Usage: bench/run-solverarea.sh [corners]   (run by scripts/bench, or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
N=${1:-1000000}
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
if [[ ! -x "$BUILD/bench/solverarea/bench_solver_area" ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target bench_solver_area >/dev/null
fi
for run in "saw $N 1" "saw $N 100000" "round $N 1" "round $N 100000"; do
  /usr/bin/time -f "  wall %e s, peak %M KB" "$BUILD/bench/solverarea/bench_solver_area" $run
done

#!/usr/bin/env bash
# The solver: 100,000 candidates worked out and judged against a library of
# 350,000 caches, and a keystroke in the sheet (milliseconds, median and
# slowest of RUNS runs, peak memory).
# Usage: bench/run-solver.sh [caches]   (run by scripts/bench, or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
N=${1:-350000}
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
if [[ ! -x "$BUILD/bench/solver/bench_solver" ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target bench_solver >/dev/null
fi
WORK=${BENCH_WORK_DIR:-/tmp/trovella-bench-solver}
mkdir -p "$WORK"
"$BUILD/bench/solver/bench_solver" "$WORK" "$N"
rm -rf "$WORK"/home-solver

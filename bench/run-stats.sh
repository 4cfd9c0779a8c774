#!/usr/bin/env bash
# The user's statistics on a library of 350,000 caches (five logs each) with 20,000 finds of the
# user's: every figure of the page, the page itself, one D/T cell's gap list over the library, a thousand
# challenge checks (every family) with their verdicts stored, and one challenge's closing caches.
# Prints seconds and peak memory.
# Usage: bench/run-stats.sh   (run by scripts/bench, or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
if [[ ! -x "$BUILD/bench/stats/bench_stats" ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target bench_stats >/dev/null
fi
WORK=${BENCH_WORK_DIR:-/tmp/trovella-bench-stats}
mkdir -p "$WORK"
echo "-- 350000 caches, 20000 finds"
"$BUILD/bench/stats/bench_stats" 350000 20000 "$WORK"
rm -rf "$WORK"/home-*

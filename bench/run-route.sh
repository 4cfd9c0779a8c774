#!/usr/bin/env bash
# A route rule of a smart list as the editor's OK makes it, on a library of 100,000
# caches: a road of 10,000 points, and zigzags of 10,000 points across bands 2, 3.9, 20
# and 300 km wide. Prints seconds to take the file and to make the list, and peak memory;
# then, for each route taken, the list shown as the window shows it: the longest time
# the window's thread is blocked ("window blocked at most") and when its rows appear.
# Usage: bench/run-route.sh [caches]   (run by scripts/bench, or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
N=${1:-100000}
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
if [[ ! -f "$BUILD/build.ninja" ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$BUILD" --target bench_route >/dev/null
WORK=${BENCH_WORK_DIR:-/tmp/trovella-bench-route}
mkdir -p "$WORK"
"$BUILD/bench/smartrules/bench_route" "$WORK" "$N" 2 3.9 20 300
rm -f "$WORK/route.gpx"
rmdir "$WORK" 2>/dev/null || true

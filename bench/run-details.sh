#!/usr/bin/env bash
# A click on a cache in the list until the details pane shows it, for caches
# whose file gave them 10,000 to 100,000 attributes, 100,000 trackables or
# 100,000 additional waypoints, and one whose library holds 100,000 attribute
# rows: the slowest of three clicks each.
# Usage: bench/run-details.sh   (run by scripts/bench, or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
if [[ ! -x "$BUILD/bench/mainwindow/bench_details" ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target bench_details >/dev/null
fi
WORK=${BENCH_WORK_DIR:-/tmp/trovella-bench-details}
mkdir -p "$WORK"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
echo "load: $(uptime)"
"$BUILD/bench/mainwindow/bench_details" "$WORK"

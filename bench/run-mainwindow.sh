#!/usr/bin/env bash
# The main window on a library of 350,000 caches with five logs each: the start
# of the program until "All" is shown, "All" shown again, sorts by distance and
# by name, search keystrokes narrowing and widening, a smart list, and the peak
# memory of each step; once with the original columns, once with "Today's
# Columns" (and sorts by Dist., Last Found, Placed, Last Log and Waypoints).
# Usage: bench/run-mainwindow.sh [count]   (run by scripts/bench, or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
N=${1:-350000}
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
if [[ ! -x "$BUILD/bench/mainwindow/bench_mainwindow" ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target bench_mainwindow >/dev/null
fi
WORK=${BENCH_WORK_DIR:-/tmp/trovella-bench-mainwindow}
mkdir -p "$WORK"
GPX="$WORK/caches-$N.gpx"
[[ -f "$GPX" ]] || python3 bench/gen_gpx.py "$N" "$GPX" --logs 5
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
echo "load: $(uptime)"
"$BUILD/bench/mainwindow/bench_mainwindow" "$WORK/lib-$N" "$GPX"
# The same with "Today's Columns" shown, and sorts by the columns of today.
BENCH_LAYOUT=today "$BUILD/bench/mainwindow/bench_mainwindow" "$WORK/lib-$N" "$GPX"
# The program's own start with that library, twice (the second finds the files in the page cache).
for i in 1 2; do
  "$BUILD/bench/mainwindow/bench_mainwindow" --start "$WORK/lib-$N"
done

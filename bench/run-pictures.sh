#!/usr/bin/env bash
# The cache page showing a cache of 30 pictures kept in the image store: the
# click until the pane answers, and the longest wait of the window's loop
# while the pictures are read beside it and put in (a target: under 50 ms).
# Usage: bench/run-pictures.sh   (run by scripts/bench, or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
if [[ ! -x "$BUILD/bench/mainwindow/bench_pictures" ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target bench_pictures >/dev/null
fi
WORK=${BENCH_WORK_DIR:-/tmp/trovella-bench-pictures}
mkdir -p "$WORK"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
echo "load: $(uptime)"
"$BUILD/bench/mainwindow/bench_pictures" "$WORK"

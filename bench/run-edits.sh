#!/usr/bin/env bash
# Edits on libraries of 10,000 and 100,000 caches (five logs, a companion waypoint and a
# list membership each): 1,000 and 10,000 caches deleted from "All" as one edit, the
# undo that puts them back row for row, and the redo. Prints seconds, caches per second
# and peak memory.
# Usage: bench/run-edits.sh   (run by scripts/bench, or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
if [[ ! -x "$BUILD/bench/edits/bench_edits" ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target bench_edits >/dev/null
fi
WORK=${BENCH_WORK_DIR:-/tmp/trovella-bench-edits}
mkdir -p "$WORK"
for run in "10000 1000" "100000 10000"; do
  set -- $run
  echo "-- $1 caches, $2 deleted"
  "$BUILD/bench/edits/bench_edits" "$1" "$2" "$WORK"
done
rm -rf "$WORK"/home-*

#!/usr/bin/env bash
# Get Field Notes on a file of 1,000,000 notes (about 45 MB): once with every
# note of a cache the library does not hold, once into a library of 100,000
# caches with half the notes of them (five each) and half of unknown caches.
# Prints seconds, notes per second and peak memory (the reading alone, in a
# process of its own). The aim for the file of unknown caches: under 10 s and
# under 200 MB; the second run shows what changing caches adds (their lookups,
# personal notes, the update and the list).
# Usage: bench/run-fieldnotes.sh [lines [known]]   (run by scripts/bench, or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
LINES=${1:-1000000}
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
if [[ ! -x "$BUILD/bench/export/bench_fieldnotes" ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target bench_fieldnotes >/dev/null
fi
WORK=${BENCH_WORK_DIR:-/tmp/trovella-bench-fieldnotes}
KNOWN=("${2:-0}")
[[ $# -ge 2 ]] || KNOWN=(0 100000)
for K in "${KNOWN[@]}"; do
  DIR="$WORK/$LINES-$K"
  echo "-- $LINES notes, $K caches in the library"
  "$BUILD/bench/export/bench_fieldnotes" make "$DIR" "$LINES" "$K"
  "$BUILD/bench/export/bench_fieldnotes" read "$DIR"
done
rm -rf "$WORK"

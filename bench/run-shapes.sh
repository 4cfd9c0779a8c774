#!/usr/bin/env bash
# A place rule's route file read and thinned: zigzag routes of 100,000 and
# 1,000,000 points and a track of 7,000,000 empty segments. Prints seconds
# (reading, thinning, the whole taking), the points kept or the refusal, and
# peak memory.
# Usage: bench/run-shapes.sh   (run by scripts/bench, or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
if [[ ! -x "$BUILD/bench/shapes/bench_shapes" ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target bench_shapes >/dev/null
fi
WORK=${BENCH_WORK_DIR:-/tmp/trovella-bench-shapes}
mkdir -p "$WORK"
for run in "zigzag 100000" "zigzag 1000000" "segments 7000000"; do
  "$BUILD/bench/shapes/bench_shapes" $run "$WORK"
done
rmdir "$WORK" 2>/dev/null || true

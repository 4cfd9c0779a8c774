#!/usr/bin/env bash
# The tour solver: length over the best tour known and time, uniform and
# clustered places, 12 to 2,000 of them.
# Usage: bench/run-tour.sh   (run by scripts/bench, or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
if [[ ! -x "$BUILD/bench/tour/bench_tour" ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target bench_tour >/dev/null
fi
"$BUILD/bench/tour/bench_tour"

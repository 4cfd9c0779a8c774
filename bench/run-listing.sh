#!/usr/bin/env bash
# The details pane's description: listings made to crash or freeze Qt's text
# layout and long ones, bounded and laid out; the times of each and the worst.
# Usage: bench/run-listing.sh   (run by scripts/bench, or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
if [[ ! -x "$BUILD/bench/listing/bench_listing" ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target bench_listing >/dev/null
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
echo "load: $(uptime)"
"$BUILD/bench/listing/bench_listing" "$PWD/../shared/realdata"

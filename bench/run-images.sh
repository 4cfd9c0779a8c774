#!/usr/bin/env bash
# A list's images fetched into the image store: 1,000 caches with 5 images each of 100 kB from a local
# server (a child process), then the same list again with every image kept. Prints seconds, processor
# seconds, images a second, peak memory of the fetching process, the store's size and the machine's load.
# Usage: bench/run-images.sh [caches images kB]   (run by scripts/bench, or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
if [[ ! -x "$BUILD/bench/images/bench_images" ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target bench_images >/dev/null
fi
WORK=${BENCH_WORK_DIR:-/tmp/trovella-bench-images}
mkdir -p "$WORK"
"$BUILD/bench/images/bench_images" "${1:-1000}" "${2:-5}" "${3:-100}" "$WORK"
rm -rf "$WORK"/home-*

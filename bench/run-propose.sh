#!/usr/bin/env bash
# The challenge proposer on listings of 100 KB, 1 MB and 10 MB that repeat a
# family's word (the largest as an import keeps a very long listing): seconds each.
# Usage: bench/run-propose.sh [kilobytes...]   (run by scripts/bench, or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
if [[ ! -x "$BUILD/bench/challenges/bench_propose" ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target bench_propose >/dev/null
fi
if [[ $# -eq 0 ]]; then set -- 100 1024 10240; fi
"$BUILD/bench/challenges/bench_propose" "$@"

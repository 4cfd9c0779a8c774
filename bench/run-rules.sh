#!/usr/bin/env bash
# The smart-list rules on attributes, dates, what a cache has, favourite points
# and ownership, each alone and with a place rule, on a library of 350,000
# caches (five logs, eight attributes each). Prints milliseconds per rule.
# Usage: bench/run-rules.sh [caches]   (run by scripts/bench, or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
N=${1:-350000}
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
if [[ ! -x "$BUILD/bench/smartrules/bench_rules" ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target bench_rules >/dev/null
fi
WORK=${BENCH_WORK_DIR:-/tmp/trovella-bench-rules}
mkdir -p "$WORK"
"$BUILD/bench/smartrules/bench_rules" "$WORK" "$N"
rm -rf "$WORK"/home-rules
rmdir "$WORK" 2>/dev/null || true

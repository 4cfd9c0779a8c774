#!/usr/bin/env bash
# The GPX export of libraries of 10,000 and 100,000 caches (five logs each, a
# companion waypoint for every third) as the program writes it, against a plain
# stream writer writing the same bytes, and the Garmin GGZ export of the same
# library. Prints seconds, caches per second, the ratio, whether the bytes are
# the same, and peak memory.
# Usage: bench/run-export.sh [counts...]   (run by scripts/bench, or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
COUNTS=("$@")
[[ ${#COUNTS[@]} -gt 0 ]] || COUNTS=(10000 100000)
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
if [[ ! -x "$BUILD/bench/export/bench_export" ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target bench_export >/dev/null
fi
WORK=${BENCH_WORK_DIR:-/tmp/trovella-bench-export}
seconds() { sed -n 's/.*seconds=\([0-9.]*\).*/\1/p'; }
for N in "${COUNTS[@]}"; do
  DIR="$WORK/$N"
  "$BUILD/bench/export/bench_export" make "$DIR" "$N" >/dev/null
  echo "-- $N caches"
  plain=$("$BUILD/bench/export/bench_export" plain "$DIR"); echo "$plain"
  exp=$("$BUILD/bench/export/bench_export" export "$DIR"); echo "$exp"
  p=$(echo "$plain" | seconds); e=$(echo "$exp" | seconds)
  awk -v e="$e" -v p="$p" 'BEGIN { printf "ratio export/plain = %.2f\n", e / p }'
  if cmp -s "$DIR/plain.gpx" "$DIR/export.gpx"; then echo "same bytes: yes"; else echo "same bytes: NO"; fi
  "$BUILD/bench/export/bench_export" ggz "$DIR"
done

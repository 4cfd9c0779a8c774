#!/usr/bin/env bash
# The import of pocket-query files of 10,000, 100,000 and 350,000 caches (five logs each)
# into a fresh library, against the floor (the same file stream-parsed by expat and
# the same rows inserted with prepared statements through SQLite's C interface, in one
# transaction, into the same schema with its indexes), and the re-import of the 10,000
# with every duplicate skipped. Prints seconds, caches per second, processor seconds,
# the ratio to the floor and peak memory.
# Usage: bench/run-import.sh [counts...]   (run by scripts/bench, or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
COUNTS=("$@")
[[ ${#COUNTS[@]} -gt 0 ]] || COUNTS=(10000 100000 350000)
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
if [[ ! -x "$BUILD/bench/library/bench_import" ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target bench_import >/dev/null
fi
WORK=${BENCH_WORK_DIR:-/tmp/trovella-bench-import}
mkdir -p "$WORK"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
seconds() { sed -n 's/.*seconds=\([0-9.]*\).*/\1/p'; }
for N in "${COUNTS[@]}"; do
  GPX="$WORK/caches-$N.gpx"
  [[ -f "$GPX" ]] || python3 bench/gen_gpx.py "$N" "$GPX" --logs 5
  echo "-- $N caches, $(du -m "$GPX" | cut -f1) MB"
  base=$("$BUILD/bench/library/bench_import" floor "$GPX" "$WORK"); echo "$base"
  imp=$("$BUILD/bench/library/bench_import" import "$GPX" "$WORK"); echo "$imp"
  b=$(echo "$base" | seconds); i=$(echo "$imp" | seconds)
  awk -v i="$i" -v b="$b" 'BEGIN { printf "ratio import/floor = %.2f\n", i / b }'
  if [[ "$N" -le 10000 ]]; then
    re=$("$BUILD/bench/library/bench_import" reimport "$GPX" "$WORK"); echo "$re"
    r=$(echo "$re" | seconds)
    awk -v r="$r" -v i="$i" 'BEGIN { printf "ratio reimport(skip)/import = %.2f\n", r / i }'
  fi
  rm -rf "$WORK"/home-*
done

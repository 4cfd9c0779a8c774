#!/usr/bin/env bash
# What attributes and trackables cost the import, and the round trip through the GPX export.
# Two pocket-query files of N caches (default 100,000) with five logs each that differ only in
# ten attributes and one trackable per cache; each imported three times (RUNS) into a fresh
# library, alternately, and the medians compared (the target: within 10 %). Then the round trip: the
# file with attributes imported, the library exported as GPX with logs and that export imported
# into a fresh library, timed, and every table of the two compared.
# Usage: bench/run-attributes.sh [N]   (run by scripts/bench, or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
N=${1:-100000}
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
if [[ ! -x "$BUILD/bench/library/bench_import" ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target bench_import >/dev/null
fi
WORK=${BENCH_WORK_DIR:-/tmp/trovella-bench-attributes}
mkdir -p "$WORK"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
WITH="$WORK/with-$N.gpx"
WITHOUT="$WORK/without-$N.gpx"
[[ -f "$WITH" ]] || python3 bench/gen_gpx.py "$N" "$WITH" --logs 5 --attributes 10 --trackables 1
[[ -f "$WITHOUT" ]] || python3 bench/gen_gpx.py "$N" "$WITHOUT" --logs 5 --attributes 0 --trackables 0
echo "-- $N caches: $(du -m "$WITH" | cut -f1) MB with attributes and trackables, $(du -m "$WITHOUT" | cut -f1) MB without"
seconds() { sed -n 's/.*seconds=\([0-9.]*\).*/\1/p'; }
RUNS=${RUNS:-3}
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
with=() without=()
for ((run = 1; run <= RUNS; ++run)); do
  line=$("$BUILD/bench/library/bench_import" import "$WITHOUT" "$WORK"); echo "without: $line"
  without+=("$(echo "$line" | seconds)")
  line=$("$BUILD/bench/library/bench_import" import "$WITH" "$WORK"); echo "with:    $line"
  with+=("$(echo "$line" | seconds)")
done
w=$(median "${with[@]}"); wo=$(median "${without[@]}")
awk -v w="$w" -v wo="$wo" 'BEGIN { printf "median import: %.2f s with, %.2f s without; ratio %.3f\n", w, wo, w / wo }'
"$BUILD/bench/library/bench_import" roundtrip "$WITH" "$WORK"
rm -rf "$WORK"/home-*

#!/usr/bin/env bash
# The index of positions: the questions of the map and of the smart lists on a
# library of 350,000 caches spread over a continent (clusters of the whole
# continent and of 20 pans and zooms, a radius of 50 km, the nearest, a
# polygon of 1,000 vertices, a route of 500 km within 1 km; the last three and a
# polygon round the whole continent also as smart lists), then what the
# index costs the import of 100,000 and 350,000 caches (five logs each): the
# real import into a library with the index and into one without it, each
# in its own process, RUNS times (seconds, processor seconds, peak memory).
# Between them the map window on the map of "All" (bench_mapview: the web view,
# offscreen; from Show Maps to the window on screen and to its first view, the
# engine cold and started ahead), and what a misbehaving offline map file costs (bench_offline: the
# refusal of a file whose metadata or tiles never end, a tile of 300 MB).
# Usage: bench/run-map.sh [caches [import counts...]]   (run by scripts/bench, or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
N=${1:-350000}
shift || true
COUNTS=("$@")
[[ ${#COUNTS[@]} -gt 0 ]] || COUNTS=(100000 350000)
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
if [[ ! -x "$BUILD/bench/map/bench_map" || ! -x "$BUILD/bench/map/bench_mapview" || ! -x "$BUILD/bench/map/bench_offline" || ! -x "$BUILD/bench/library/bench_import" ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target bench_map bench_mapview bench_offline bench_import >/dev/null
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
MAPWORK=${BENCH_WORK_DIR:-/tmp/trovella-bench-map}
mkdir -p "$MAPWORK"
"$BUILD/bench/map/bench_map" "$MAPWORK" "$N"
"$BUILD/bench/map/bench_mapview" "$MAPWORK" "$N" 2>/dev/null
rm -rf "$MAPWORK"/home-*
echo "-- the map window again, its web engine started ahead as the program starts it once idle"
"$BUILD/bench/map/bench_mapview" "$MAPWORK" "$N" ahead 2>/dev/null
"$BUILD/bench/map/bench_offline" "$MAPWORK/offline"
rm -rf "$MAPWORK"/home-*

# The same files as the import's benchmark. Each import runs RUNS times (3),
# alternately with and without the index; the medians are compared.
WORK=${BENCH_WORK_DIR:-/tmp/trovella-bench-import}
RUNS=${RUNS:-3}
mkdir -p "$WORK"
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for C in "${COUNTS[@]}"; do
  GPX="$WORK/caches-$C.gpx"
  [[ -f "$GPX" ]] || python3 bench/gen_gpx.py "$C" "$GPX" --logs 5
  echo "-- import of $C caches ($RUNS runs each)"
  without=""; with=""
  for ((r = 0; r < RUNS; r++)); do
    line=$("$BUILD/bench/library/bench_import" noindex "$GPX" "$WORK"); echo "$line"; without+="$line"$'\n'
    line=$("$BUILD/bench/library/bench_import" import "$GPX" "$WORK"); echo "$line"; with+="$line"$'\n'
    rm -rf "$WORK"/home-*
  done
  ws=$(printf '%s' "$with" | field seconds | median); os=$(printf '%s' "$without" | field seconds | median)
  wc=$(printf '%s' "$with" | field cpu | median); oc=$(printf '%s' "$without" | field cpu | median)
  wp=$(printf '%s' "$with" | field peak | median); op=$(printf '%s' "$without" | field peak | median)
  awk -v w="$ws" -v o="$os" -v cw="$wc" -v co="$oc" -v pw="$wp" -v po="$op" \
      'BEGIN { printf "medians: %.2f s without the index, %.2f s with it: the index adds %.1f %% (processor time %.1f %%, peak memory %+.0f MB)\n", o, w, (w / o - 1) * 100, (cw / co - 1) * 100, pw - po }'
done

#!/usr/bin/env bash
# The weekly pocket query: a zip of 1,000 caches (five logs each) and its
# companion file of 3,000 additional waypoints, imported into a library of
# 100,000 caches, once as new caches and once as a refresh of caches the
# library holds ("Replace Existing Caches"). Prints seconds and peak memory.
# Usage: bench/run-pocketquery.sh [library-count [query-count]]   (run by scripts/bench, or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
N=${1:-100000}
Q=${2:-1000}
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
if [[ ! -x "$BUILD/bench/library/bench_pocketquery" ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target bench_pocketquery >/dev/null
fi
WORK=${BENCH_WORK_DIR:-/tmp/trovella-bench-pocketquery}
mkdir -p "$WORK"
LIB="$WORK/caches-$N.gpx"
[[ -f "$LIB" ]] || python3 bench/gen_gpx.py "$N" "$LIB" --logs 5
# New caches: numbered after the library's. A refresh: the library's first caches.
for kind in new refresh; do
  start=$N; [[ $kind == refresh ]] && start=0
  dir="$WORK/pq-$kind-$Q"
  if [[ ! -f "$dir/pq.zip" ]]; then
    mkdir -p "$dir"
    python3 bench/gen_gpx.py "$Q" "$dir/pq.gpx" --logs 5 --start "$start" --waypoints "$dir/pq-wpts.gpx" --per-cache 3
    (cd "$dir" && python3 -c 'import zipfile,sys; z=zipfile.ZipFile("pq.zip","w",zipfile.ZIP_DEFLATED); [z.write(f) for f in ("pq.gpx","pq-wpts.gpx")]; z.close()')
  fi
done
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
echo "-- $Q caches and $((3 * Q)) additional waypoints into a library of $N"
for kind in new refresh; do
  "$BUILD/bench/library/bench_pocketquery" "$kind" "$LIB" "$WORK/pq-$kind-$Q/pq.zip" "$WORK"
done
rm -rf "$WORK"/home-*

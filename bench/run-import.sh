#!/usr/bin/env bash
# The import of pocket-query files of 10,000, 100,000 and 350,000 caches (five logs each, or
# BENCH_LOGS) into a fresh library, against the plain floor: the same file stream-parsed by expat
# and its caches and logs inserted with prepared statements through SQLite's C interface into
# tables without any index, in one transaction, on one thread (bench_plain_floor). The plain floor
# and the import run in turn, BENCH_ROUNDS times (3), so that both meet the same load; each line
# gives wall seconds and processor seconds (user+sys), and each round the ratio of the two.
# The floor with the schema's indexes (bench_import floor) is printed once beside them, and the
# re-import of the 10,000 with every duplicate skipped.
# Usage: bench/run-import.sh [counts...]   (run by scripts/bench, or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
COUNTS=("$@")
[[ ${#COUNTS[@]} -gt 0 ]] || COUNTS=(10000 100000 350000)
ROUNDS=${BENCH_ROUNDS:-3}
LOGS=${BENCH_LOGS:-5}
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
if [[ ! -x "$BUILD/bench/library/bench_import" || ! -x "$BUILD/bench/library/bench_plain_floor" ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target bench_import bench_plain_floor >/dev/null
fi
WORK=${BENCH_WORK_DIR:-/tmp/trovella-bench-import}
mkdir -p "$WORK"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
seconds() { sed -n 's/.*seconds=\([0-9.]*\).*/\1/p'; }
cpu() { sed -n 's/.* cpu=\([0-9.]*\).*/\1/p'; }
# The plain floor, in the import's line format (wall and processor seconds of the whole process).
plainFloor() {
  local db="$WORK/plain-floor.db" out
  out=$(/usr/bin/time -f "seconds=%e cpu=%U+%S peak=%MkB" "$BUILD/bench/library/bench_plain_floor" "$1" "$db" 2>&1)
  rm -f "$db" "$db-journal"
  echo "$out" | tr '\n' ' ' | awk -v n="$2" '{
    match($0, /seconds=[0-9.]+/); s = substr($0, RSTART + 8, RLENGTH - 8)
    match($0, /cpu=[0-9.]+\+[0-9.]+/); split(substr($0, RSTART + 4, RLENGTH - 4), c, "+")
    match($0, /peak=[0-9]+/); p = substr($0, RSTART + 5, RLENGTH - 5)
    note = substr($0, 1, index($0, "seconds=") - 2)
    printf "plain     caches=%d seconds=%.2f rate=%.0f/s cpu=%.2f peak=%.0fMB (%s)\n", n, s, (s > 0 ? n / s : 0), c[1] + c[2], p / 1024, note }'
}
for N in "${COUNTS[@]}"; do
  GPX="$WORK/caches-$N.gpx"
  [[ "$LOGS" == 5 ]] || GPX="$WORK/caches-$N-logs$LOGS.gpx"
  [[ -f "$GPX" ]] || { python3 bench/gen_gpx.py "$N" "$GPX.part" --logs "$LOGS" && mv "$GPX.part" "$GPX"; }
  echo "-- $N caches, $LOGS logs each, $(du -m "$GPX" | cut -f1) MB; load: $(cut -d' ' -f1-3 /proc/loadavg)"
  "$BUILD/bench/library/bench_import" floor "$GPX" "$WORK"
  ratios=()
  for ((r = 1; r <= ROUNDS; ++r)); do
    base=$(plainFloor "$GPX" "$N"); echo "$base"
    imp=$("$BUILD/bench/library/bench_import" import "$GPX" "$WORK"); echo "$imp"
    ratio=$(awk -v i="$(echo "$imp" | seconds)" -v b="$(echo "$base" | seconds)" \
                -v ic="$(echo "$imp" | cpu)" -v bc="$(echo "$base" | cpu)" \
                'BEGIN { printf "%.2f %.2f", i / b, ic / bc }')
    echo "round $r: import/plain floor = ${ratio% *} wall, ${ratio#* } processor"
    ratios+=("${ratio% *}")
    rm -rf "$WORK"/home-*
  done
  printf '%s\n' "${ratios[@]}" | sort -n | awk '{ r[NR] = $1 } END { printf "median import/plain floor = %s (target: at most 1.5)\n", r[int((NR + 1) / 2)] }'
  if [[ "$N" -le 10000 ]]; then
    i=$("$BUILD/bench/library/bench_import" import "$GPX" "$WORK" | seconds)
    re=$("$BUILD/bench/library/bench_import" reimport "$GPX" "$WORK"); echo "$re"
    r=$(echo "$re" | seconds)
    awk -v r="$r" -v i="$i" 'BEGIN { printf "ratio reimport(skip)/import = %.2f\n", r / i }'
  fi
  rm -rf "$WORK"/home-*
done

#!/usr/bin/env bash
# The import of one GPX file into a fresh library by two builds of the program
# (before and after a change) and by the plain floor, in turn, BENCH_ROUNDS
# times (3), so that all three meet the same load; each line gives wall and
# processor seconds and the machine's load as the run began, each round the
# two imports' ratios to the floor of that round.
# Usage: bench/run-import-pairs.sh <before build dir> <after build dir> <file.gpx>
#   (each build dir holds bench/library/bench_import and bench_plain_floor, as
#   a build configured with -DTROVELLA_BENCH=ON makes them)
set -euo pipefail
BEFORE=$1 AFTER=$2 GPX=$3
ROUNDS=${BENCH_ROUNDS:-3}
WORK=${BENCH_WORK_DIR:-/tmp/trovella-bench-pairs}
mkdir -p "$WORK"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
load() { cut -d' ' -f1 /proc/loadavg; }
seconds() { sed -n 's/.*seconds=\([0-9.]*\).*/\1/p'; }
floorRun() {
  local db="$WORK/plain-floor.db" out
  out=$(/usr/bin/time -f "seconds=%e cpu=%U+%S" "$AFTER/bench/library/bench_plain_floor" "$GPX" "$db" 2>&1 | tail -1)
  rm -f "$db" "$db-journal"
  echo "$out" | awk '{ match($0, /cpu=[0-9.]+\+[0-9.]+/); split(substr($0, RSTART + 4, RLENGTH - 4), c, "+");
                       match($0, /seconds=[0-9.]+/); printf "seconds=%s cpu=%.2f\n", substr($0, RSTART + 8, RLENGTH - 8), c[1] + c[2] }'
}
echo "-- $GPX, $(du -m "$GPX" | cut -f1) MB"
for ((r = 1; r <= ROUNDS; ++r)); do
  l=$(load); f=$(floorRun); echo "round $r floor  load=$l $f"
  l=$(load); b=$("$BEFORE/bench/library/bench_import" import "$GPX" "$WORK"); echo "round $r before load=$l $b"
  rm -rf "$WORK"/home-*
  l=$(load); a=$("$AFTER/bench/library/bench_import" import "$GPX" "$WORK"); echo "round $r after  load=$l $a"
  rm -rf "$WORK"/home-*
  awk -v f="$(echo "$f" | seconds)" -v b="$(echo "$b" | seconds)" -v a="$(echo "$a" | seconds)" \
    'BEGIN { printf "round %d: before/floor = %.2f, after/floor = %.2f, after/before = %.2f\n", '"$r"', b / f, a / f, a / b }'
done

#!/usr/bin/env bash
# quillet's benchmark: converts generated pocket queries of 10,000 and 100,000
# caches (five logs each) with the application's options, and times the same
# files through gpsbabel (GPX in, GPX out to /dev/null) and through a bare expat
# parse. Prints seconds, caches per second, peak memory and the ratios against
# the targets: at least 5x faster than gpsbabel, within 2x of the bare parse,
# and less than a third of gpsbabel's peak memory.
#
# BENCH_BUILD_DIR   build with -DTROVELLA_BENCH=ON (scripts/bench sets it)
# QUILLET_BENCH_SIZES  cache counts, default "10000 100000"
# BENCH_REPEAT      runs per program, the fastest counts (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
QUILLET=$BUILD/src/converter/quillet
EXPAT=$BUILD/bench/converter/expat_parse
SIZES=${QUILLET_BENCH_SIZES:-10000 100000}
REPEAT=${BENCH_REPEAT:-3}

for tool in "$QUILLET" "$EXPAT"; do
  [[ -x $tool ]] || { echo "missing $tool: build with -DTROVELLA_BENCH=ON (scripts/bench)" >&2; exit 1; }
done
command -v gpsbabel >/dev/null || { echo "gpsbabel is not installed" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing (Debian package 'time')" >&2; exit 1; }

TMP=$(mktemp -d "${TMPDIR:-/tmp}/quillet-bench.XXXXXX")
trap 'rm -rf "$TMP"' EXIT

# measure NAME COMMAND...: sets SECONDS_<NAME>, PEAK_KB_<NAME>, STATUS_<NAME>
# (fastest of $REPEAT runs; the largest resident set of all of them).
measure() {
  local name=$1; shift
  local best="" peak=0 status=0 t m
  for ((i = 0; i < REPEAT; i++)); do
    status=0
    /usr/bin/time -f "%e %M" -o "$TMP/time" "$@" >"$TMP/$name.out" 2>&1 || status=$?
    read -r t m < <(tail -n 1 "$TMP/time")
    if [[ -z $best ]] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
    (( m > peak )) && peak=$m
  done
  printf -v "SECONDS_$name" '%s' "$best"
  printf -v "PEAK_KB_$name" '%s' "$peak"
  printf -v "STATUS_$name" '%s' "$status"
}

row() {  # label seconds peak_kb caches
  awk -v l="$1" -v s="$2" -v m="$3" -v n="$4" 'BEGIN {
    rate = s > 0 ? n / s : 0
    printf "  %-22s %9.2f %12.0f %10.1f\n", l, s, rate, m / 1024 }'
}

verdict() {  # text value op target
  awk -v t="$1" -v v="$2" -v op="$3" -v g="$4" 'BEGIN {
    ok = (op == ">=") ? v >= g : (op == "<=") ? v <= g : v < g
    printf "  %-42s %6.2f  (target %s %s)  %s\n", t, v, op, g, ok ? "met" : "MISSED" }'
}

echo "quillet benchmark ($(nproc) processors, best of $REPEAT runs)"
for n in $SIZES; do
  gpx=$TMP/caches-$n.gpx
  python3 bench/gen_gpx.py "$n" "$gpx" --seed 1
  mb=$(awk -v b="$(stat -c %s "$gpx")" 'BEGIN { printf "%.1f", b / 1048576 }')
  echo
  echo "== $n caches, 5 logs each ($mb MB of GPX)"

  measure quillet "$QUILLET" -d -O -L -s -S -N 5 -q -o "$TMP/out.pdb" "$gpx"
  measure gpsbabel gpsbabel -i gpx -f "$gpx" -o gpx -F /dev/null
  measure expat "$EXPAT" "$gpx"
  rm -f "$TMP/out.pdb"

  printf "  %-22s %9s %12s %10s\n" "" "seconds" "caches/s" "peak MB"
  row "quillet GPX -> PDB" "$SECONDS_quillet" "$PEAK_KB_quillet" "$n"
  row "gpsbabel GPX -> GPX" "$SECONDS_gpsbabel" "$PEAK_KB_gpsbabel" "$n"
  row "bare expat parse" "$SECONDS_expat" "$PEAK_KB_expat" "$n"
  if [[ $STATUS_quillet != 0 ]]; then
    echo "  quillet exited with $STATUS_quillet: $(head -n 1 "$TMP/quillet.out")"
    echo "  (the time covers reading, merging and selecting; the database holds at most 65535 records)"
  fi
  [[ $STATUS_gpsbabel == 0 ]] || echo "  gpsbabel exited with $STATUS_gpsbabel: $(head -n 1 "$TMP/gpsbabel.out")"

  verdict "speed-up over gpsbabel" \
    "$(awk -v a="$SECONDS_gpsbabel" -v b="$SECONDS_quillet" 'BEGIN { print (b > 0 ? a / b : 0) }')" ">=" 5
  verdict "time relative to the bare parse" \
    "$(awk -v a="$SECONDS_quillet" -v b="$SECONDS_expat" 'BEGIN { print (b > 0 ? a / b : 0) }')" "<=" 2
  verdict "peak memory relative to gpsbabel" \
    "$(awk -v a="$PEAK_KB_quillet" -v b="$PEAK_KB_gpsbabel" 'BEGIN { print (b > 0 ? a / b : 0) }')" "<" 0.333
done

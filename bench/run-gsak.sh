#!/usr/bin/env bash
# The import of a GSAK database of the shape of a long-kept library (12,600
# caches, 1.12 million logs, 69,865 attribute rows, 32 custom columns, 101
# corrections) against the same content as a GPX file (the custom columns and
# the rest of the user's layer in the program's own elements), each into a
# fresh library: first the seconds until the rows are there (bench_import, the
# import job as the window runs it), then the whole trovella-cli process:
# wall-clock and processor seconds and peak memory (/usr/bin/time -v); and the
# database's checksum before and after (it is only read).
# Usage: bench/run-gsak.sh [rounds]   (run by scripts/bench, or alone)
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS=${1:-1}
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
if [[ ! -x "$BUILD/src/cli/trovella-cli" || ! -x "$BUILD/bench/library/bench_import" ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target trovella-cli bench_import >/dev/null
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
WORK=${BENCH_WORK_DIR:-/tmp/trovella-bench-gsak}
mkdir -p "$WORK/Library"
DB="$WORK/Library/sqlite.db3"
GPX="$WORK/library.gpx"
[[ -f "$DB" && -f "$GPX" ]] || python3 bench/gen_gsak.py "$DB" --size real --gpx "$GPX"
echo "-- $(du -mL "$DB" | cut -f1) MB database, $(du -mL "$GPX" | cut -f1) MB GPX"
before=$(sha256sum "$DB" | cut -d' ' -f1)
for round in $(seq "$ROUNDS"); do
  for item in "$DB" "$GPX"; do
    printf "%-12s " "$(basename "$item")"
    "$BUILD/bench/library/bench_import" import "$item" "$WORK/bench-home" | grep '^import'
    rm -rf "$WORK/bench-home"
  done
  for item in "$DB" "$GPX"; do
    home="$WORK/home-$round-$(basename "$item")"
    rm -rf "$home"; mkdir -p "$home"
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
      /usr/bin/time -v "$BUILD/src/cli/trovella-cli" --library "$home/library.rsd" import "$item" \
      >"$home/out.txt" 2>&1 || { cat "$home/out.txt"; exit 1; }
    awk -v item="$(basename "$item")" '
      /Elapsed \(wall clock\)/ { n = split($NF, t, ":"); wall = (n == 3 ? t[1] * 3600 + t[2] * 60 + t[3] : t[1] * 60 + t[2]) }
      /User time/ { user = $NF } /System time/ { sys = $NF } /Maximum resident/ { rss = $NF }
      END { printf "%-12s wall %.1f s, processor %.1f s, peak %.0f MB\n", item, wall, user + sys, rss / 1024 }' "$home/out.txt"
    grep -E "caches" "$home/out.txt" | head -1
    rm -rf "$home"
  done
done
after=$(sha256sum "$DB" | cut -d' ' -f1)
[[ "$before" == "$after" ]] && echo "database unchanged ($after)" || { echo "database CHANGED"; exit 1; }

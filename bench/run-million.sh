#!/usr/bin/env bash
# Every road on a library of a million caches (five logs each), each figure
# printed beside its target. The pocket-query file and the libraries are made
# once and kept in the work folder (about 8 GB for the file), so a second run
# times the roads alone.
#   the import of the file (seconds, peak memory, library bytes per cache), its floor and its
#   plain floor (bench_plain_floor: no index at all);
#   the program's start until "All" is shown, its memory; search keystrokes and sorts
#   (bench_mainwindow, Today's Columns);
#   the map's first view, pans and zooms, a place rule (bench_map, bench_mapview);
#   a GPX export and a GGZ export (bench_export), the undo of a 10,000-cache delete and
#   Copy to Library of 10,000 (bench_edits);
#   trovella-cli list --json All, its peak memory, beside that of a library of 10,000;
#   the list again at 350,000 caches (BENCH_LIST_CACHES; 0 leaves it out): keystrokes and the start.
# The libraries are kept per size (lib-N, map-N, ...); the window's library is the
# one the import made, so the file is imported once.
# Usage: bench/run-million.sh [caches]   (1000000 unless given; run alone, it takes long)
# BENCH_ROADS="floor import window map export edits cli list" (all unless given) runs
# those alone, in that order: a road needing a library another makes runs after it once.
set -euo pipefail
cd "$(dirname "$0")/.."
N=${1:-1000000}
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
TARGETS=(bench_import bench_plain_floor bench_mainwindow bench_map bench_mapview bench_export bench_edits trovella-cli)
cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" --target "${TARGETS[@]}" >/dev/null
WORK=${BENCH_WORK_DIR:-/tmp/trovella-bench-million}
mkdir -p "$WORK"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
GPX="$WORK/caches-$N.gpx"
# Made under another name first: a file cut short by a stopped run is never taken for whole.
makeGpx() { [[ -f "$1" ]] || { echo "making $1 ..."; python3 bench/gen_gpx.py "$2" "$1.part" --logs 5 && mv "$1.part" "$1"; }; }
makeGpx "$GPX" "$N"
target() { echo "   target: $*"; }
ROADS=" ${BENCH_ROADS:-floor import window map export edits cli list} "
road() { [[ "$ROADS" == *" $1 "* ]]; }
echo "load: $(uptime)"
echo "== import of $N caches ($(du -m "$GPX" | cut -f1) MB)"
if road floor; then
    "$BUILD/bench/library/bench_import" floor "$GPX" "$WORK"
    target "floor: the same file into the same rows with the schema's indexes"
    /usr/bin/time -f "plain floor: seconds=%e user=%U sys=%S peak=%MkB" \
        "$BUILD/bench/library/bench_plain_floor" "$GPX" "$WORK/plain-floor.db"
    rm -f "$WORK/plain-floor.db" "$WORK/plain-floor.db-journal"
    target "plain floor: expat and prepared inserts into tables without any index, one transaction, one thread"
fi
# The library just made is the window's (the same import, kept), unless it has one.
keepImported() {
    local made
    made=$(find "$WORK/home-import" -name 'trovellaLibrary.rsd' -type f | head -1)
    if [[ -n "$made" && ! -f "$1/Dovrik/Trovella/benchlib.rsd" ]]; then
        mkdir -p "$1/Dovrik/Trovella"
        mv "$made" "$1/Dovrik/Trovella/benchlib.rsd"
    fi
    rm -rf "$WORK"/home-floor "$WORK"/home-import
}
if road import; then
    "$BUILD/bench/library/bench_import" import "$GPX" "$WORK" | tee "$WORK/import-$N.txt"
    target "under 120 s and under 1 GB of memory; at most 1.5 times the floor (at 100,000)"
    keepImported "$WORK/lib-$N"
fi
DBFILE=$WORK/lib-$N/Dovrik/Trovella/benchlib.rsd
if road window; then
    echo "== the main window (Today's Columns)"
    BENCH_LAYOUT=today "$BUILD/bench/mainwindow/bench_mainwindow" "$WORK/lib-$N" "$GPX"
    target "each keystroke under 0.3 s (median, narrowing and widening), each sort under 1 s"
    "$BUILD/bench/mainwindow/bench_mainwindow" --start "$WORK/lib-$N"
    target "\"All\" under 3 s from the start, under 800 MB"
fi
[[ -f "$DBFILE" ]] && awk -v b="$(stat -c %s "$DBFILE")" -v n="$N" 'BEGIN { printf "library file: %.0f bytes a cache\n", b / n }'
if road map; then
    echo "== the map"
    "$BUILD/bench/map/bench_map" "$WORK/map-$N" "$N"
    "$BUILD/bench/map/bench_mapview" "$WORK/map-$N" "$N" 2>/dev/null
    target "first view under 1 s; pans and zooms under 100 ms median, 250 ms slowest; a place rule under 0.5 s"
fi
if road export; then
    echo "== exports"
    PART=$(( N < 100000 ? N : 100000 ))
    [[ -d "$WORK/export-$PART" ]] || "$BUILD/bench/export/bench_export" make "$WORK/export-$PART" "$PART" >/dev/null
    "$BUILD/bench/export/bench_export" export "$WORK/export-$PART"
    target "GPX export of 100,000 under 30 s"
    [[ -d "$WORK/export-$N" ]] || "$BUILD/bench/export/bench_export" make "$WORK/export-$N" "$N" >/dev/null
    "$BUILD/bench/export/bench_export" ggz "$WORK/export-$N"
    target "GGZ of the million under 30 s"
fi
if road edits; then
    echo "== undo, Copy to Library"
    DELETED=$(( N / 2 < 10000 ? N / 2 : 10000 ))
    "$BUILD/bench/edits/bench_edits" "$N" "$DELETED" "$WORK/edits-$N"
    target "undo of a 10,000-cache delete under 30 s; Copy to Library of 10,000 under 30 s"
fi
if road cli; then
    echo "== trovella-cli list --json All"
    SMALL=$(find "$WORK/edits-$N" -name 'Bench Copy.rsd' -type f | head -1)   # 10,000 caches
    for db in "$DBFILE" "$SMALL"; do
        [[ -f "$db" ]] || continue
        /usr/bin/time -o "$WORK/cli-time.txt" -f "seconds=%e peak=%MkB" "$BUILD/src/cli/trovella-cli" --library "$db" \
            list --json All | wc -l | tr '\n' ' '
        echo "lines: $(cat "$WORK/cli-time.txt")"
    done
    target "memory flat as the list grows (the same peak for both)"
fi
LIST_N=${BENCH_LIST_CACHES:-350000}
if road list && (( LIST_N > 0 && LIST_N != N )); then
    echo "== the list at $LIST_N caches (Today's Columns)"
    LIST_GPX="$WORK/caches-$LIST_N.gpx"
    makeGpx "$LIST_GPX" "$LIST_N"
    BENCH_LAYOUT=today "$BUILD/bench/mainwindow/bench_mainwindow" "$WORK/lib-$LIST_N" "$LIST_GPX"
    target "each keystroke under 0.15 s (median)"
    "$BUILD/bench/mainwindow/bench_mainwindow" --start "$WORK/lib-$LIST_N"
    target "\"All\" under 1.5 s from the start"
fi

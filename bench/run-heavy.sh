#!/usr/bin/env bash
# Every road on a library heavy with logs, as one kept for years: 100,000 caches
# with 90 logs each (every thousandth cache 1,000; about 9.1 million logs of
# realistic lengths by a pool of finders; 20,000 of them the user's finds), each
# figure printed beside its target. The pocket-query file and the library are made
# once and kept in the work folder (about 6 GB for the file, 5 GB for the library),
# so a second run times the roads alone.
#   import   the file into a new library (and the floor beside it), kept as the library of the roads below;
#   refresh  a weekly pocket query of 1,000 of its caches (the five newest logs each, new ones among them),
#            "Replace Existing Caches", What Changed read; the file's growth and its free pages;
#   details  a click on caches of 1,000 logs until the pane shows them, the window's answer meanwhile;
#   window   the program's start until "All" is shown, keystrokes, sorts by "Last Log" and "Last Found";
#   stats    the statistics of the user's 20,000 finds and 1,000 challenges checked;
#   file     the library's bytes a log.
# Usage: bench/run-heavy.sh [caches]   (100000 unless given; run alone, it takes long)
# BENCH_ROADS="import refresh details window stats file" (all unless given) runs those alone.
set -euo pipefail
cd "$(dirname "$0")/.."
N=${1:-100000}
LOGS=90
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
TARGETS=(bench_import bench_pocketquery bench_details bench_mainwindow bench_stats)
cmake -S . -B "$BUILD" -G Ninja -DTROVELLA_BENCH=ON -DTROVELLA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j"${BUILD_JOBS:-2}" --target "${TARGETS[@]}" >/dev/null
WORK=${BENCH_WORK_DIR:-/tmp/trovella-bench-heavy}
mkdir -p "$WORK"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
GPX="$WORK/heavy-$N.gpx"
PARTS=${BENCH_GEN_PARTS:-4}
# Made in parts at once (each part's caches of a seed of its own, the logs each cache's own history),
# under another name first: a file cut short by a stopped run is never taken for whole.
makeGpx() {
    [[ -f "$GPX" ]] && return
    echo "making $GPX in $PARTS parts ..."
    local each=$(( (N + PARTS - 1) / PARTS )) pids=() k
    for ((k = 0; k < PARTS; k++)); do
        local start=$(( k * each )) count=$each part=middle
        (( start + count > N )) && count=$(( N - start ))
        (( k == 0 )) && part=first
        (( k == PARTS - 1 )) && part=last
        (( PARTS == 1 )) && part=""
        python3 bench/gen_gpx.py "$count" "$GPX.part$k" --start "$start" --seed $(( k + 1 )) --logs $LOGS \
            --history --long-every 1000 ${part:+--part $part} &
        pids+=($!)
    done
    for k in "${pids[@]}"; do wait "$k"; done
    for ((k = 0; k < PARTS; k++)); do cat "$GPX.part$k"; done > "$GPX.part"
    rm -f "$GPX".part[0-9]*
    mv "$GPX.part" "$GPX"
}
# The weekly query: the first 1,000 caches a week later, five newest logs each, and its companion file, zipped.
PQDIR="$WORK/pq-refresh-1000"
makeQuery() {
    [[ -f "$PQDIR/pq.zip" ]] && return
    mkdir -p "$PQDIR"
    python3 bench/gen_gpx.py 1000 "$PQDIR/pq.gpx" --seed 1 --logs 5 --history --weeks 1 \
        --waypoints "$PQDIR/pq-wpts.gpx" --per-cache 3
    (cd "$PQDIR" && python3 -c 'import zipfile; z=zipfile.ZipFile("pq.zip","w",zipfile.ZIP_DEFLATED); [z.write(f) for f in ("pq.gpx","pq-wpts.gpx")]; z.close()')
}
target() { echo "   target: $*"; }
ROADS=" ${BENCH_ROADS:-import refresh details window stats file} "
road() { [[ "$ROADS" == *" $1 "* ]]; }
makeGpx
makeQuery
# The kept library: the one bench_pocketquery makes from the file by the real import (and copies for its runs);
# the window's benchmarks open it through a link in a home folder of their own.
KEPT="$WORK/library-heavy-$N.rsd"
LIBHOME="$WORK/lib-$N"
DBFILE="$LIBHOME/Dovrik/Trovella/benchlib.rsd"
echo "load: $(uptime)"
echo "== $N caches, $(du -m "$GPX" | cut -f1) MB of pocket query"
if road import; then
    "$BUILD/bench/library/bench_import" floor "$GPX" "$WORK"
    target "floor: the same file into the same rows, no index"
    "$BUILD/bench/library/bench_import" import "$GPX" "$WORK"
    target "at most 1.5 times the floor, under 1 GB"
    rm -rf "$WORK"/home-floor "$WORK"/home-import
fi
# The refresh's first run makes the kept library (the import of the whole file, once).
if road refresh || [[ ! -f "$KEPT" ]]; then
    echo "== weekly refresh of 1,000 caches (Replace Existing Caches)"
    "$BUILD/bench/library/bench_pocketquery" refresh "$GPX" "$PQDIR/pq.zip" "$WORK"
    target "under 5 s, What Changed included; no growth of the file from logs replaced (free pages reused)"
    rm -rf "$WORK"/home-refresh
fi
mkdir -p "$(dirname "$DBFILE")"
[[ -f "$DBFILE" ]] || ln "$KEPT" "$DBFILE"
if road details; then
    echo "== the details pane of caches with 1,000 logs"
    codes=$(python3 -c 'import sys; sys.path.insert(0, "bench"); import gen_gpx; print(" ".join(gen_gpx.code(i) for i in (0, 1000, 50000)))')
    # shellcheck disable=SC2086
    "$BUILD/bench/mainwindow/bench_details" --library "$LIBHOME" benchlib $codes
    target "shown under 100 ms; the window answering (each wait well under 100 ms) while the rest are laid out"
fi
if road window; then
    echo "== the main window (Today's Columns)"
    # First the window on the library (which also leaves the preferences a later start reads), then the starts.
    BENCH_LAYOUT=today "$BUILD/bench/mainwindow/bench_mainwindow" "$LIBHOME" "$GPX"
    target "each keystroke under 0.15 s; the first sort by \"Last Log\" and by \"Last Found\" under 1 s"
    for i in 1 2; do
        "$BUILD/bench/mainwindow/bench_mainwindow" --start "$LIBHOME"
    done
    target "the window shown within 1 s; \"All\" under 1.5 s from the start"
fi
if road stats; then
    echo "== statistics and challenges of the user's finds"
    "$BUILD/bench/stats/bench_stats" --library "$DBFILE" "$WORK"
    target "statistics of 20,000 finds under 1 s; 1,000 challenges checked under 1 s"
    echo "   (once the window road has run, a third of the caches also carry a found day it wrote: more finds are counted)"
fi
if road file; then
    echo "== the library file"
    "$BUILD/bench/stats/bench_stats" --file "$DBFILE"
    target "no more bytes a log than a library of five logs a cache"
fi

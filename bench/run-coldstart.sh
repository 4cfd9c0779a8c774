#!/usr/bin/env bash
# The program's start on a library not in the system's file cache (as after
# a reboot): bench_mainwindow --start after the library's files (and its -wal
# and -shm) were dropped from the cache (bench/mainwindow/forget-cached.py:
# fdatasync, then posix_fadvise DONTNEED). Each figure with /proc/loadavg.
#   bench/run-coldstart.sh <library folder> [runs] [other bench_mainwindow]
# The library folder is one bench_mainwindow made (benchlib and its
# preferences), e.g. the work folder's lib-1000000 of run-million.sh. With a
# second program (another build's bench_mainwindow), the two start in
# alternating pairs on the same library, each as cold as the other.
set -euo pipefail
cd "$(dirname "$0")/.."
LIB=${1:?library folder}
RUNS=${2:-3}
OTHER=${3:-}
BUILD=${BENCH_BUILD_DIR:-$PWD/build-bench}
THIS=$BUILD/bench/mainwindow/bench_mainwindow
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
start() {
    python3 bench/mainwindow/forget-cached.py "$LIB/Dovrik/Trovella"
    echo "loadavg: $(cat /proc/loadavg)   ($1)"
    "$1" --start "$LIB" 2>/dev/null | grep -v '^This plugin'
}
for ((i = 1; i <= RUNS; ++i)); do
    [[ -n "$OTHER" ]] && start "$OTHER"
    start "$THIS"
done
echo "   target: the window within 1 s, \"All\" within 4 s, under 800 MB (a million caches)"

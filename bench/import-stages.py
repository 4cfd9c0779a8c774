#!/usr/bin/env python3
"""Where an import's time goes, stage by stage and thread by thread.

    perf record --call-graph dwarf,16384 -F 97 -o import.data \\
        build-bench/bench/library/bench_import import FILE WORK
    perf script -i import.data -F tid,ip,sym | python3 bench/import-stages.py 97

Each sample (of the frequency given, 97 by default) goes to the first stage
below whose function is on its stack, so a stage counts what it calls; the
threads come out apart: the storing thread, the reader's (expat), the
preparing worker's (the HTML clean-up and the rows made ahead), the undo
record's fingerprint and the log's checkpoint. Build with symbols
(RelWithDebInfo) so that the stacks name the functions.
"""
import collections
import re
import sys

STAGES = [
    ("undo record: fingerprint", r"ImportUndo::fingerprint|ImportUndo::printOf"),
    ("R*Tree of positions", r"ImportUndo::newRowStored|NewPlaces::stored"),
    ("undo record: rows kept (refresh)", r"ImportUndo::keepCache|ImportUndo::keepChildren"),
    ("change record", r"ChangeRecord::|recordChange"),
    ("logs", r"ThreadParseGPX::ParseLogs|refreshLogs"),
    ("attributes and trackables", r"ThreadParseGPX::storeAttributes"),
    ("list membership", r"AddWaypointToPlaylist"),
    ("duplicate check", r"countOf|refreshCache"),
    ("cache row", r"insertRecord|AddWaypointToLibrary"),
    ("waypoint id", r"nextWaypointId"),
    ("clean-up", r"DatabaseCleanup"),
    ("indexes made at the end", r"DeferredIndexes::makeAgain"),
    ("first import: its file made, put in place", r"Library::beginFirstImport|Library::endFirstImport"),
    ("commit", r"saveChanges|SqlDatabase::commit"),
    ("other of the store", r"storeCache|ParseWPT|ParseChild"),
    ("reading and parsing (expat)", r"GPXReader::|XML_"),
    ("clean-up of the texts, rows made ahead", r"stripHtml|fillFromFile|makeUtf8|prepareBatches|GPXReadAhead::work"),
    ("waiting for the reader", r"GPXReadAhead::next"),
]


def main():
    hz = float(sys.argv[1]) if len(sys.argv) > 1 else 97.0
    stages = [(name, re.compile(pattern)) for name, pattern in STAGES]
    per = collections.defaultdict(collections.Counter)
    thread, stack = None, []

    def flush():
        if thread is None:
            return
        text = "\n".join(stack)
        stage = next((name for name, pattern in stages if pattern.search(text)), "(other)")
        per[thread][stage] += 1

    for line in sys.stdin:
        if not line.strip():
            flush()
            thread, stack = None, []
        elif line[0] in " \t":
            stack.append(line.strip())
        else:
            thread, stack = line.split()[0], []
    flush()
    for tid, counts in sorted(per.items(), key=lambda kv: -sum(kv[1].values())):
        total = sum(counts.values())
        print(f"thread {tid}: {total / hz:.1f} s")
        for name, n in counts.most_common():
            print(f"  {name:42s} {n / hz:7.2f} s {100 * n / total:5.1f}%")


if __name__ == "__main__":
    main()

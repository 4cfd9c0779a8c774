#!/usr/bin/env python3
"""What the key of the logs' table costs an import of N logs (500,000 by default:
100,000 caches with five logs each), the rows as an import stores them, in one
transaction into a new file without a journal, four ways: as the library keeps
them (rows by their row number, the site's log id unique in an index of its
own, filled row by row at random places); the log id as the table's own key
(each row stored at its id's place); rows by their row number with the index
of log ids made once at the end; and no key at all (the floor).

    python3 bench/logs-key.py [N]
"""
import sqlite3, random, time, os, sys
N = int(sys.argv[1]) if len(sys.argv) > 1 else 500000
random.seed(7)
ids = random.sample(range(100_000_000, 1_000_000_000), N)
text = "x" * 380
rows = [(ids[i], "GC%06d" % (i // 5), "Found it", "finder%d" % (i % 997), "2024-01-01 00:00:00", text) for i in range(N)]
def run(name, schema, insert, after=()):
    f = name + ".db"
    for s in ("", "-journal"):
        try: os.remove(f + s)
        except FileNotFoundError: pass
    db = sqlite3.connect(f, isolation_level=None)
    db.execute("pragma page_size=16384"); db.execute("pragma journal_mode=off"); db.execute("pragma synchronous=off")
    db.execute("pragma cache_size=-32768")
    db.execute(schema)
    t0 = time.perf_counter(); c0 = time.process_time()
    db.execute("begin"); db.executemany(insert, rows); db.execute("commit")
    t1 = time.perf_counter()
    for a in after: db.execute(a)
    t2 = time.perf_counter(); c2 = time.process_time()
    print(f"{name:34s} rows {t1-t0:6.2f} s  at end {t2-t1:5.2f} s  total {t2-t0:6.2f} s cpu {c2-c0:6.2f} size {os.path.getsize(f)>>20} MB  load {open('/proc/loadavg').read().split()[0]}")
    db.close(); os.remove(f)
cols = "(logid,gcid,foundType,FoundBy,FoundDate,FoundNote)"
for rnd in range(2):
    run("today: logid INT PRIMARY KEY", "create table logs (logid INT NOT NULL, gcid text, foundType text, FoundBy text, FoundDate date, FoundNote text, primary key(logid))", "insert or ignore into logs "+cols+" values (?,?,?,?,?,?)")
    run("keyed by logid (INTEGER PK)", "create table logs (logid INTEGER PRIMARY KEY, gcid text, foundType text, FoundBy text, FoundDate date, FoundNote text)", "insert or ignore into logs "+cols+" values (?,?,?,?,?,?)")
    run("row number, logid unique at end", "create table logs (logid INT NOT NULL, gcid text, foundType text, FoundBy text, FoundDate date, FoundNote text)", "insert into logs "+cols+" values (?,?,?,?,?,?)", ["create unique index logs_logid on logs(logid)"])
    run("floor: no key at all", "create table logs (logid INT NOT NULL, gcid text, foundType text, FoundBy text, FoundDate date, FoundNote text)", "insert into logs "+cols+" values (?,?,?,?,?,?)")

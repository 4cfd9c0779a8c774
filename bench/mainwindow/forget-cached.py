#!/usr/bin/env python3
"""Takes files out of the system's file cache, so the next start reads them
from the disk as after a reboot:

    python3 bench/mainwindow/forget-cached.py FILE_OR_FOLDER...

Each file (a folder: every file in it, e.g. a library with its -wal and -shm)
is written out first (fdatasync) and then dropped with
posix_fadvise(POSIX_FADV_DONTNEED). Pages another process holds mapped or
locked stay; the share of each file still cached is printed (fincore's
figure) so a run can say how cold it was.
"""
import os
import subprocess
import sys


def cached_bytes(path):
    """The bytes of the file in the cache now (util-linux's fincore), -1 when unknown."""
    try:
        out = subprocess.run(["fincore", "--bytes", "--noheadings", "--output", "RES", path],
                             capture_output=True, text=True, check=True).stdout.strip()
        return int(out or 0)
    except (OSError, subprocess.CalledProcessError, ValueError):
        return -1


def forget(path):
    fd = os.open(path, os.O_RDONLY)
    try:
        try:
            os.fdatasync(fd)
        except OSError:
            pass
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    finally:
        os.close(fd)


def files(args):
    for a in args:
        if os.path.isdir(a):
            for root, _, names in os.walk(a):
                for n in names:
                    yield os.path.join(root, n)
        elif os.path.exists(a):
            yield a


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    total = cached = 0
    for p in files(sys.argv[1:]):
        if not os.path.isfile(p):
            continue
        forget(p)
        total += os.path.getsize(p)
        cached += max(cached_bytes(p), 0)
    print("forgotten: %.0f MB, still cached %.1f MB" % (total / 1048576, cached / 1048576))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Puts a file into the page cache in single 4 KiB pages, the state in which
the attempts' targets are set.

    python3 benchmarks/page_cache_small_pages.py FILE [THREADS]

The file's cached pages are dropped (POSIX_FADV_DONTNEED, which leaves pages
that other processes have mapped or dirtied), then it is read in 1 MiB reads
with readahead off (POSIX_FADV_RANDOM): the system then reads what is asked in
single pages instead of the large folios of its readahead. THREADS (default 8)
read disjoint stripes at once. `stationbench_page_cache_state FILE` tells the
state afterwards. The file is only read. The host may evict cold pages later,
and pages read again come back as the system chooses: run the benchmark right
after.
"""
import os
import sys
import threading

READ_BYTES = 1 << 20


def read_stripe(path, size, stripe, stripes):
    descriptor = os.open(path, os.O_RDONLY)
    try:
        os.posix_fadvise(descriptor, 0, 0, os.POSIX_FADV_RANDOM)
        offset = stripe * READ_BYTES
        while offset < size:
            os.pread(descriptor, READ_BYTES, offset)
            offset += stripes * READ_BYTES
    finally:
        os.close(descriptor)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip().split("\n\n")[1].strip())
    path = sys.argv[1]
    stripes = int(sys.argv[2]) if len(sys.argv) == 3 else 8
    if stripes < 1:
        sys.exit("THREADS must be at least 1")
    descriptor = os.open(path, os.O_RDONLY)
    try:
        size = os.fstat(descriptor).st_size
        os.posix_fadvise(descriptor, 0, 0, os.POSIX_FADV_DONTNEED)
    finally:
        os.close(descriptor)
    threads = [threading.Thread(target=read_stripe, args=(path, size, s, stripes)) for s in range(stripes)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()


if __name__ == "__main__":
    main()

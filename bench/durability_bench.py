#!/usr/bin/env python3
"""What making a run durable costs: the journal written and synced before the
first appended byte, the output synced at the end, the journal removed and
its folder synced.

Two yardsticks, from the same program with every fsync (and every request
to start writing back) turned into a no-op by a small LD_PRELOAD library
built here with cc: the run alone, which leaves its bytes in the page cache
for the system to write some time later; and the run followed by `sync`,
which is what storing the same bytes on the disk takes anyway. Measured on a
large import (1 GB log by default) and on a small run (the sample log), each
into a fresh import file, taking turns, median of the runs.

usage: durability_bench.py LOGWRIGHT_CLI [--size BYTES] [--runs N] [--data DIR]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

NO_SYNC = r"""
#define _GNU_SOURCE
#include <fcntl.h>
int fsync(int fd) { (void)fd; return 0; }
int fdatasync(int fd) { (void)fd; return 0; }
int sync_file_range(int fd, off64_t offset, off64_t nbytes, unsigned int flags) {
  (void)fd; (void)offset; (void)nbytes; (void)flags; return 0;
}
"""


def build_no_sync(folder):
    source = os.path.join(folder, "nosync.c")
    library = os.path.join(folder, "nosync.so")
    with open(source, "w") as f:
        f.write(NO_SYNC)
    subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", library, source], check=True)
    return library


def timed_import(cli, log, folder, env, then_sync=False):
    output = os.path.splitext(log)[0] + ".txt"
    if os.path.exists(output):
        os.remove(output)
    registry = os.path.join(folder, "registry.reg")
    # Nothing of an earlier run waits in the page cache to be written.
    subprocess.run(["sync"], check=True)
    start = time.perf_counter()
    subprocess.run([cli, "--registry", registry, log], check=True, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, env=env)
    if then_sync:
        subprocess.run(["sync"], check=True)
    elapsed = time.perf_counter() - start
    os.remove(output)
    return elapsed


def measure(cli, log, folder, library, runs):
    durable_env = dict(os.environ)
    no_sync_env = dict(os.environ, LD_PRELOAD=library)
    durable, no_sync, then_sync = [], [], []
    for _ in range(runs):
        durable.append(timed_import(cli, log, folder, durable_env))
        no_sync.append(timed_import(cli, log, folder, no_sync_env))
        then_sync.append(timed_import(cli, log, folder, no_sync_env, then_sync=True))
    return statistics.median(durable), statistics.median(no_sync), statistics.median(then_sync)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cli")
    parser.add_argument("--size", type=int, default=1 << 30)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--data", default=os.path.join(here, "data", "durability"))
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    os.makedirs(args.data, exist_ok=True)

    with tempfile.TemporaryDirectory() as scratch:
        library = build_no_sync(scratch)
        large = os.path.join(args.data, "large.log")
        if not os.path.exists(large) or os.path.getsize(large) < args.size * 0.9:
            subprocess.run([sys.executable, os.path.join(here, "log_generate.py"), large, "--size", str(args.size)],
                           check=True, stdout=subprocess.DEVNULL)
        small = os.path.join(scratch, "small.log")
        shutil.copy(os.path.join(here, "..", "samples", "session.log"), small)

        print("%-24s %11s | %11s %7s | %14s %7s" % ("run", "durable (s)", "no sync (s)", "cost",
                                                     "then sync (s)", "cost"))
        for label, log, runs in (("import of %.0f MB" % (os.path.getsize(large) / 1e6), large, args.runs),
                                 ("small run (sample log)", small, args.runs * 4)):
            durable, no_sync, then_sync = measure(cli, log, args.data if log == large else scratch, library, runs)
            print("%-24s %11.3f | %11.3f %6.1f%% | %14.3f %6.1f%%" % (
                label, durable, no_sync, 100.0 * (durable - no_sync) / no_sync, then_sync,
                100.0 * (durable - then_sync) / then_sync))
    return 0


if __name__ == "__main__":
    sys.exit(main())

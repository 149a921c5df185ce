#!/usr/bin/env python3
"""What making a run durable costs: the journal written and synced before the
first appended byte, the output synced at the end, the journal removed and
its folder synced.

The yardstick is the same program with every fsync turned into a no-op (a
small LD_PRELOAD library built here with cc), so both columns run the same
code and differ only in waiting for the disk. Measured on a large import
(1 GB log by default) and on a small run (the sample log), each into a fresh
import file, alternating the two, median of the runs.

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
int fsync(int fd) { (void)fd; return 0; }
int fdatasync(int fd) { (void)fd; return 0; }
"""


def build_no_sync(folder):
    source = os.path.join(folder, "nosync.c")
    library = os.path.join(folder, "nosync.so")
    with open(source, "w") as f:
        f.write(NO_SYNC)
    subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", library, source], check=True)
    return library


def timed_import(cli, log, folder, env):
    output = os.path.splitext(log)[0] + ".txt"
    if os.path.exists(output):
        os.remove(output)
    registry = os.path.join(folder, "registry.reg")
    # Nothing of an earlier run waits in the page cache to be written.
    subprocess.run(["sync"], check=True)
    start = time.perf_counter()
    subprocess.run([cli, "--registry", registry, log], check=True, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, env=env)
    elapsed = time.perf_counter() - start
    os.remove(output)
    return elapsed


def measure(cli, log, folder, library, runs):
    durable_env = dict(os.environ)
    no_sync_env = dict(os.environ, LD_PRELOAD=library)
    durable, no_sync = [], []
    for _ in range(runs):
        durable.append(timed_import(cli, log, folder, durable_env))
        no_sync.append(timed_import(cli, log, folder, no_sync_env))
    return statistics.median(durable), statistics.median(no_sync)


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

        print("%-28s %12s %12s %9s" % ("run", "durable (s)", "no fsync (s)", "cost"))
        for label, log, runs in (("import of %.0f MB" % (os.path.getsize(large) / 1e6), large, args.runs),
                                 ("small run (sample log)", small, args.runs * 4)):
            durable, no_sync = measure(cli, log, args.data if log == large else scratch, library, runs)
            print("%-28s %12.3f %12.3f %8.1f%%" % (label, durable, no_sync, 100.0 * (durable - no_sync) / no_sync))
    return 0


if __name__ == "__main__":
    sys.exit(main())

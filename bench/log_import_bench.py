#!/usr/bin/env python3
"""Log import against a plain copy: the command line imports a 1 GB session
log; the yardstick is a copy through user space that writes about what the
import writes (`cat log log > out`: the import writes more than it reads, so
a copy of the input alone is no fair limit), with `cp` and `cat log > copy`
printed beside it. Prints, as medians of alternating runs, wall time, CPU
seconds and peak memory of each, the ratio of the import's time to the
yardstick's (target: at most 1.5), its peak resident memory (target: under
32 MB, whatever the log's size) and, where perf can count them, the
instructions per input byte, which the machine's load does not change.

usage: log_import_bench.py LOGWRIGHT_CLI [--size BYTES] [--runs N] [--data DIR] [--keep]

The log is read once before timing, so every program finds it in the page
cache, and the dirty pages of one run are written out before the next."""
import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import log_generate  # noqa: E402
from bench_timing import count_lines_starting, instructions, measure, median, table, timed  # noqa: E402,F401

# The import may take at most this many times as long as cp of the same file.
TARGET_RATIO = 1.5
PEAK_LIMIT_MB = 32


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cli")
    parser.add_argument("--size", type=int, default=1 << 30)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--data", default=os.path.join(here, "data", "log"))
    parser.add_argument("--keep", action="store_true", help="keep the generated log")
    args = parser.parse_args()

    os.makedirs(args.data, exist_ok=True)
    log = os.path.join(args.data, "bench.log")
    copy = os.path.join(args.data, "copy.log")
    imported = os.path.join(args.data, "bench.txt")
    registry = os.path.join(args.data, "registry.reg")
    importer = [args.cli, "--registry", registry, "--ini", os.path.join(args.data, "none.ini"),
                "--set", "MyID=GHB01234", "--set", "ImpDir=" + args.data, log]
    yardstick = "cat log log > out"
    rows = {yardstick: [], "cp": [], "cat log > copy": [], "logwright-cli import": []}
    counted = {}

    def fresh():
        for target in (copy, imported):
            if os.path.exists(target):
                os.remove(target)
        os.sync()  # start each program with no dirty pages of the one before

    try:
        t = time.perf_counter()
        messages = log_generate.generate(log, args.size)
        size = os.path.getsize(log)
        print("generated %.1f MB log with %d messages in %.1f s" % (size / 1e6, messages, time.perf_counter() - t),
              flush=True)
        with open(log, "rb") as f:
            while f.read(1 << 24):
                pass

        out_size = 0
        for run in range(args.runs):
            # The three alternate, so that the load of a shared machine falls
            # on all of them alike.
            fresh()
            with open(copy, "wb") as out:
                rows[yardstick].append(measure(["cat", log, log], args.data, stdout=out))
            fresh()
            rows["cp"].append(measure(["cp", log, copy], args.data))
            fresh()
            # A copy through user space, as the importer must make one (cp
            # lets the kernel copy page to page).
            with open(copy, "wb") as out:
                rows["cat log > copy"].append(measure(["cat", log], args.data, stdout=out))
            fresh()
            done = measure(importer, args.data)
            if done.status != 0:
                sys.exit("logwright-cli failed with status %d" % done.status)
            rows["logwright-cli import"].append(done)
            if run == 0:
                found = count_lines_starting(imported, b"From <")
                if found != messages:
                    sys.exit("the import file holds %d messages, the log %d" % (found, messages))
                out_size = os.path.getsize(imported)
            print("  run %d: cat log log %.2f s, cp %.2f s, cat %.2f s, import %.2f s (CPU %.2f s), "
                  "import peak RSS %.1f MB" % (run + 1, rows[yardstick][-1].wall, rows["cp"][-1].wall,
                                               rows["cat log > copy"][-1].wall, done.wall, done.cpu,
                                               done.peak_kb / 1024), flush=True)

        # Instruction counts do not depend on the machine's load; one run
        # of each is enough.
        fresh()
        with open(copy, "wb") as out:
            counted[yardstick] = instructions(["cat", log, log], stdout=out)
        fresh()
        counted["cp"] = instructions(["cp", log, copy])
        fresh()
        with open(copy, "wb") as out:
            counted["cat log > copy"] = instructions(["cat", log], stdout=out)
        fresh()
        counted["logwright-cli import"] = instructions(importer)
        fresh()
    finally:
        if not args.keep:
            shutil.rmtree(args.data, ignore_errors=True)

    mb = size / 1e6
    table("log import: %.1f MB log, %d messages, %.1f MB import file, median of %d alternating runs"
          % (mb, messages, out_size / 1e6, args.runs), rows, yardstick, mb)
    imports, copies = rows["logwright-cli import"], rows[yardstick]
    ratio = median([r.wall for r in imports]) / median([r.wall for r in copies])
    print("  import / (cat log log > out) wall ratio: %.2f (target <= %.2f) %s"
          % (ratio, TARGET_RATIO, "met" if ratio <= TARGET_RATIO else "MISSED"))
    for other in ("cp", "cat log > copy"):
        print("  import / %s wall ratio: %.2f" % (other, median([r.wall for r in imports]) /
                                                  median([r.wall for r in rows[other]])))
    copy_cpu = median([r.cpu for r in copies])
    if copy_cpu > 0:
        print("  import / (cat log log > out) CPU ratio: %.2f" % (median([r.cpu for r in imports]) / copy_cpu))
    else:
        print("  import / (cat log log > out) CPU ratio: not measurable (no CPU time the clock could see)")
    peak = max(r.peak_kb for r in imports) / 1024
    print("  import peak RSS: %.1f MB (target < %d MB) %s" % (peak, PEAK_LIMIT_MB,
                                                            "met" if peak < PEAK_LIMIT_MB else "MISSED"))
    if all(v is not None for v in counted.values()):
        print("  instructions per input byte: " +
              ", ".join("%s %.2f" % (name, count / size) for name, count in counted.items()))
    else:
        print("  instructions per input byte: not available (perf has no hardware counters here)")


if __name__ == "__main__":
    main()

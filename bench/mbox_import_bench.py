#!/usr/bin/env python3
"""Standard mailbox import against the Datula import: the command line
imports one generated 256 MB session log as an mbox file (UTF-8, encoded
headers, quoted From lines) and as Datula's import file, in alternating runs.
Prints the medians of both side by side (wall, CPU, peak resident memory from
/usr/bin/time), the ratio of the wall medians (target: mbox at most 1.5 times
Datula) and the peak memory (target: under 32 MB).

usage: mbox_import_bench.py LOGWRIGHT_CLI [--size BYTES] [--runs N] [--data DIR] [--keep]"""
import argparse
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import log_generate  # noqa: E402
from bench_timing import count_lines_starting, measure, median, table  # noqa: E402

TARGET_RATIO = 1.5
PEAK_LIMIT_MB = 32


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cli")
    parser.add_argument("--size", type=int, default=256 << 20)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--data", default=os.path.join(here, "data", "mbox"))
    parser.add_argument("--keep", action="store_true", help="keep the generated log")
    args = parser.parse_args()

    os.makedirs(args.data, exist_ok=True)
    log = os.path.join(args.data, "bench.log")
    formats = {  # name in the table: (ImportFormat, output, separator that opens a message)
        "Datula import": ("Datula", os.path.join(args.data, "bench.txt"), b"From <"),
        "mbox import": ("mbox", os.path.join(args.data, "bench.mbox"), b"From "),
    }
    rows = {name: [] for name in formats}
    sizes = {}

    def importer(fmt, output):
        return [args.cli, "--registry", os.path.join(args.data, "registry.reg"),
                "--ini", os.path.join(args.data, "none.ini"), "--set", "MyID=GHB01234",
                "--set", "ImportFormat=" + fmt, "--set", "ImpExt=" + os.path.splitext(output)[1], log]

    try:
        t = time.perf_counter()
        messages = log_generate.generate(log, args.size)
        size = os.path.getsize(log)
        print("generated %.1f MB log with %d messages in %.1f s" % (size / 1e6, messages, time.perf_counter() - t),
              flush=True)
        with open(log, "rb") as f:
            while f.read(1 << 24):
                pass
        for run in range(args.runs):
            # Alternate which goes first, so that the load of a shared
            # machine falls on both alike.
            names = list(formats) if run % 2 == 0 else list(reversed(formats))
            for name in names:
                fmt, output, separator = formats[name]
                if os.path.exists(output):
                    os.remove(output)
                os.sync()  # start with no dirty pages of the run before
                done = measure(importer(fmt, output), args.data)
                if done.status != 0:
                    sys.exit("%s failed with status %d" % (name, done.status))
                rows[name].append(done)
                if run == 0:
                    sizes[name] = os.path.getsize(output)
                    found = count_lines_starting(output, separator)
                    if found != messages:
                        sys.exit("the %s holds %d messages, the log %d" % (name, found, messages))
            print("  run %d: " % (run + 1) + ", ".join("%s %.2f s (CPU %.2f s)" % (n, rows[n][-1].wall, rows[n][-1].cpu)
                                                    for n in formats), flush=True)
    finally:
        if not args.keep:
            shutil.rmtree(args.data, ignore_errors=True)

    mb = size / 1e6
    table("mbox import: %.1f MB log, %d messages; Datula file %.1f MB, mbox file %.1f MB; median of %d "
          "alternating runs" % (mb, messages, sizes["Datula import"] / 1e6, sizes["mbox import"] / 1e6, args.runs),
          rows, "Datula import", mb)
    wall = {name: median([r.wall for r in runs]) for name, runs in rows.items()}
    cpu = {name: median([r.cpu for r in runs]) for name, runs in rows.items()}
    ratio = wall["mbox import"] / wall["Datula import"]
    print("  mbox / Datula wall ratio: %.2f (target <= %.2f) %s"
          % (ratio, TARGET_RATIO, "met" if ratio <= TARGET_RATIO else "MISSED"))
    print("  mbox / Datula CPU ratio: %.2f" % (cpu["mbox import"] / max(cpu["Datula import"], 1e-9)))
    peak = max(r.peak_kb for runs in rows.values() for r in runs) / 1024
    print("  peak RSS: %.1f MB (target < %d MB) %s" % (peak, PEAK_LIMIT_MB, "met" if peak < PEAK_LIMIT_MB else "MISSED"))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Standard mailbox import against the Datula import: the command line
imports one generated 256 MB session log as an mbox file (UTF-8, encoded
headers, quoted From lines) and as Datula's import file, runs alternating.
Prints the median and best time of each side by side, the ratio of the
medians (target: mbox at most 1.5 times Datula) and each one's peak resident
memory from /usr/bin/time (target: under 32 MB).

usage: mbox_import_bench.py LOGWRIGHT_CLI [--size BYTES] [--runs N] [--data DIR] [--keep]"""
import argparse
import os
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import log_generate  # noqa: E402
from log_import_bench import timed  # noqa: E402


def count_separators(path, prefix):
    count = 0
    with open(path, "rb") as f:
        for line in f:
            if line.startswith(prefix):
                count += 1
    return count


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
    outputs = {"Datula": os.path.join(args.data, "bench.txt"), "mbox": os.path.join(args.data, "bench.mbox")}
    separators = {"Datula": b"From <", "mbox": b"From "}

    def importer(fmt):
        return [args.cli, "--registry", os.path.join(args.data, "registry.reg"),
                "--ini", os.path.join(args.data, "none.ini"), "--set", "MyID=GHB01234",
                "--set", "ImportFormat=" + fmt, "--set", "ImpExt=" + os.path.splitext(outputs[fmt])[1], log]

    times = {"Datula": [], "mbox": []}
    cpu = {"Datula": [], "mbox": []}
    peak = {"Datula": 0, "mbox": 0}
    sizes = {}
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
            # Alternate which goes first, so neither always finds the other's
            # dirty pages.
            order = ("Datula", "mbox") if run % 2 == 0 else ("mbox", "Datula")
            for fmt in order:
                if os.path.exists(outputs[fmt]):
                    os.remove(outputs[fmt])
                os.sync()
                seconds, rss, status, used = timed(importer(fmt), args.data)
                if status != 0:
                    sys.exit("%s import failed with status %d" % (fmt, status))
                times[fmt].append(seconds)
                cpu[fmt].append(used)
                peak[fmt] = max(peak[fmt], rss)
                if run == 0:
                    sizes[fmt] = os.path.getsize(outputs[fmt])
                    found = count_separators(outputs[fmt], separators[fmt])
                    if found != messages:
                        sys.exit("the %s import holds %d messages, the log %d" % (fmt, found, messages))
            print("  run %d: Datula %.2f s, mbox %.2f s" % (run + 1, times["Datula"][-1], times["mbox"][-1]),
                  flush=True)
    finally:
        if not args.keep:
            shutil.rmtree(args.data, ignore_errors=True)

    mb = size / 1e6
    print("mbox import benchmark: %.1f MB log, %d messages, %d runs each, alternating (median / best)"
          % (mb, messages, args.runs))
    for fmt in ("Datula", "mbox"):
        med, best = statistics.median(times[fmt]), min(times[fmt])
        print("  %-7s %6.2f s / %6.2f s   %7.1f MB/s   CPU %5.2f s   output %7.1f MB   peak RSS %5.1f MB"
              % (fmt, med, best, mb / med, statistics.median(cpu[fmt]), sizes[fmt] / 1e6, peak[fmt] / 1024))
    ratio = statistics.median(times["mbox"]) / statistics.median(times["Datula"])
    print("  mbox / Datula time ratio: %.2f median, %.2f best (target <= 1.50) %s"
          % (ratio, min(times["mbox"]) / min(times["Datula"]), "met" if ratio <= 1.5 else "MISSED"))
    print("  mbox / Datula CPU ratio: %.2f median (user + system seconds)"
          % (statistics.median(cpu["mbox"]) / max(statistics.median(cpu["Datula"]), 1e-9)))
    worst = max(peak.values())
    print("  peak RSS: %.1f MB (target < 32 MB) %s" % (worst / 1024, "met" if worst < 32 * 1024 else "MISSED"))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Standard mailbox import against the Datula import: the command line
imports one generated 256 MB session log as an mbox file (UTF-8, encoded
headers, quoted From lines) and as Datula's import file, in alternating runs.
Prints the medians of both side by side (wall, CPU, peak resident memory from
/usr/bin/time), the ratio of the wall medians (target: mbox at most 1.3 times
Datula) and the peak memory (target: under 32 MB). Then the same for a script
that imports the bundled 2.5 KB sample log 40 times in a row: there the start
of each call is what counts (target: mbox at most 1.3 times Datula).

usage: mbox_import_bench.py LOGWRIGHT_CLI [--size BYTES] [--runs N] [--data DIR] [--keep]"""
import argparse
import os
import shlex
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import log_generate  # noqa: E402
from bench_timing import count_lines_starting, measure, median, table  # noqa: E402

TARGET_RATIO = 1.3
PEAK_LIMIT_MB = 32
SMALL_CALLS = 40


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
    small_sample(args.cli, args.runs, os.path.join(here, "data", "mbox-small"))


def small_sample(cli, runs, data):
    """Many calls on a small log, as a script converting a folder of them
    makes: one measured process is a shell running the 40 calls."""
    here = os.path.dirname(os.path.abspath(__file__))
    sample = os.path.join(here, "..", "samples", "session.log")
    os.makedirs(data, exist_ok=True)
    log = os.path.join(data, "sample.log")
    shutil.copyfile(sample, log)
    formats = {"Datula import": ("Datula", ".txt"), "mbox import": ("mbox", ".mbox")}
    rows = {name: [] for name in formats}
    try:
        for run in range(runs):
            names = list(formats) if run % 2 == 0 else list(reversed(formats))
            for name in names:
                fmt, ext = formats[name]
                call = " ".join(shlex.quote(a) for a in [
                    cli, "--registry", os.path.join(data, "registry.reg"), "--ini", os.path.join(data, "none.ini"),
                    "--set", "MyID=GHB01234", "--set", "ImportFormat=" + fmt, "--set", "ImpExt=" + ext, log])
                output = os.path.splitext(log)[0] + ext
                script = "rm -rf %s; for i in $(seq %d); do %s >/dev/null || exit 1; done" % (
                    shlex.quote(output), SMALL_CALLS, call)
                done = measure(["sh", "-c", script], data)
                if done.status != 0:
                    sys.exit("%s of the sample failed" % name)
                rows[name].append(done)
    finally:
        shutil.rmtree(data, ignore_errors=True)
    kb = os.path.getsize(sample) / 1e3
    table("%d imports of the %.1f KB sample log, one shell running them; median of %d alternating runs"
          % (SMALL_CALLS, kb, runs), rows, "Datula import", kb * SMALL_CALLS / 1e3)
    wall = {name: median([r.wall for r in runs]) for name, runs in rows.items()}
    ratio = wall["mbox import"] / wall["Datula import"]
    print("  per call: Datula %.1f ms, mbox %.1f ms" % (wall["Datula import"] * 1e3 / SMALL_CALLS,
                                                        wall["mbox import"] * 1e3 / SMALL_CALLS))
    print("  mbox / Datula wall ratio: %.2f (target <= %.2f) %s"
          % (ratio, TARGET_RATIO, "met" if ratio <= TARGET_RATIO else "MISSED"))


if __name__ == "__main__":
    main()

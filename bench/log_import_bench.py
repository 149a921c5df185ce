#!/usr/bin/env python3
"""Log import against a plain copy: the command line imports a 1 GB session
log, and `cp` copies the same file. Prints both throughputs, the ratio of the
times (target: at most 2) and the importer's peak resident memory (target:
under 32 MB, whatever the log's size).

usage: log_import_bench.py LOGWRIGHT_CLI [--size BYTES] [--runs N] [--data DIR] [--keep]

The log is read once before timing, so both programs find it in the page
cache; runs alternate between the two, and the median of each is compared."""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import log_generate  # noqa: E402


def timed(command, scratch, stdout=subprocess.DEVNULL):
    """Runs a command; returns (seconds, peak RSS in KB, exit status, CPU
    seconds).

    The peak comes from /usr/bin/time: a child of this Python process would
    be charged the parent's resident pages it started from."""
    report = os.path.join(scratch, "rusage.txt")
    start = time.perf_counter()
    status = subprocess.run(["/usr/bin/time", "-f", "%M %U %S", "-o", report] + command,
                            stdout=stdout).returncode
    elapsed = time.perf_counter() - start
    with open(report) as f:
        peak, user, system = f.read().split()[-3:]
    return elapsed, int(peak), status, float(user) + float(system)


def count_messages(path):
    count = 0
    with open(path, "rb") as f:
        for line in f:
            if line.startswith(b"From <"):
                count += 1
    return count


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cli")
    parser.add_argument("--size", type=int, default=1 << 30)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--data", default=os.path.join(here, "data", "log"))
    parser.add_argument("--keep", action="store_true", help="keep the generated log")
    args = parser.parse_args()

    os.makedirs(args.data, exist_ok=True)
    log = os.path.join(args.data, "bench.log")
    copy = os.path.join(args.data, "copy.log")
    imported = os.path.join(args.data, "bench.txt")
    registry = os.path.join(args.data, "registry.reg")
    importer = [args.cli, "--registry", registry, "--ini", os.path.join(args.data, "none.ini"),
                "--set", "MyID=GHB01234", log]
    try:
        t = time.perf_counter()
        messages = log_generate.generate(log, args.size)
        size = os.path.getsize(log)
        print("generated %.1f MB log with %d messages in %.1f s" % (size / 1e6, messages, time.perf_counter() - t),
              flush=True)
        with open(log, "rb") as f:
            while f.read(1 << 24):
                pass

        copies, cats, imports, rss = [], [], [], []
        cpu = {"cp": [], "cat": [], "import": []}
        copy_rss = 0
        for run in range(args.runs):
            for target in (copy, imported):
                if os.path.exists(target):
                    os.remove(target)
            os.sync()  # start each program with no dirty pages of the one before
            seconds, peak, status, used = timed(["cp", log, copy], args.data)
            cpu["cp"].append(used)
            if status != 0:
                sys.exit("cp failed")
            copies.append(seconds)
            copy_rss = max(copy_rss, peak)
            os.remove(copy)
            os.sync()
            # For comparison only: a copy through user space, as the importer
            # must make one (cp lets the kernel copy page to page).
            with open(copy, "wb") as out:
                seconds, _, status, used = timed(["cat", log], args.data, stdout=out)
            cpu["cat"].append(used)
            cats.append(seconds)
            os.remove(copy)
            os.sync()
            seconds, peak, status, used = timed(importer, args.data)
            cpu["import"].append(used)
            if status != 0:
                sys.exit("logwright-cli failed with status %d" % status)
            imports.append(seconds)
            rss.append(peak)
            if run == 0:
                found = count_messages(imported)
                if found != messages:
                    sys.exit("the import file holds %d messages, the log %d" % (found, messages))
                out_size = os.path.getsize(imported)
            print("  run %d: cp %.2f s, cat %.2f s, import %.2f s, import peak RSS %.1f MB"
                  % (run + 1, copies[-1], cats[-1], imports[-1], rss[-1] / 1024), flush=True)
    finally:
        if not args.keep:
            shutil.rmtree(args.data, ignore_errors=True)

    mb = size / 1e6
    print("log import benchmark: %.1f MB log, %d messages, %.1f MB import file, %d runs (median / best)"
          % (mb, messages, out_size / 1e6, args.runs))

    def row(name, times, peak=None):
        med, best = statistics.median(times), min(times)
        line = "  %-14s %6.2f s / %6.2f s   %7.1f MB/s / %7.1f MB/s" % (name, med, best, mb / med, mb / best)
        if peak is not None:
            line += "   peak RSS %5.1f MB" % (peak / 1024)
        print(line)

    row("cp", copies, copy_rss)
    row("cat > file", cats)
    row("logwright-cli", imports, max(rss))
    ratio = statistics.median(imports) / statistics.median(copies)
    best_ratio = min(imports) / min(copies)
    print("  import / cp time ratio: %.2f median, %.2f best (target <= 2.00) %s"
          % (ratio, best_ratio, "met" if ratio <= 2 else "MISSED"))
    print("  import / cat time ratio: %.2f median" % (statistics.median(imports) / statistics.median(cats)))
    print("  CPU seconds (user + system, median): cp %.2f, cat %.2f, import %.2f; import / cp %.2f"
          % (statistics.median(cpu["cp"]), statistics.median(cpu["cat"]), statistics.median(cpu["import"]),
             statistics.median(cpu["import"]) / max(statistics.median(cpu["cp"]), 1e-9)))
    print("  import peak RSS: %.1f MB (target < 32 MB) %s"
          % (max(rss) / 1024, "met" if max(rss) < 32 * 1024 else "MISSED"))


if __name__ == "__main__":
    main()

"""Timing helpers shared by the whole-process benchmarks: one run of a
command measured by /usr/bin/time, instruction counts from perf when the
machine exposes them, and the side-by-side table of medians."""
import os
import statistics
import subprocess
import time


class Run:
    """Wall seconds, CPU seconds (user + system), peak resident KB and exit
    status of one process."""

    def __init__(self, wall, cpu, peak_kb, status):
        self.wall, self.cpu, self.peak_kb, self.status = wall, cpu, peak_kb, status


def timed(command, scratch, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL):
    """Runs a command; returns (seconds, peak RSS in KB, exit status, CPU
    seconds).

    The peak comes from /usr/bin/time: a child of this Python process would
    be charged the parent's resident pages it started from."""
    run = measure(command, scratch, stdout, stdin)
    return run.wall, run.peak_kb, run.status, run.cpu


def measure(command, scratch, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL):
    report = os.path.join(scratch, "rusage.txt")
    start = time.perf_counter()
    status = subprocess.run(["/usr/bin/time", "-f", "%M %U %S", "-o", report] + command,
                            stdout=stdout, stdin=stdin).returncode
    elapsed = time.perf_counter() - start
    with open(report) as f:
        peak, user, system = f.read().split()[-3:]
    return Run(elapsed, float(user) + float(system), int(peak), status)


def instructions(command, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL):
    """Instructions the command retired in user and kernel mode, or None when
    perf is missing or the machine (often a virtual one) has no counters."""
    try:
        done = subprocess.run(["perf", "stat", "-x,", "-e", "instructions"] + command,
                              stdout=stdout, stdin=stdin, stderr=subprocess.PIPE)
    except FileNotFoundError:
        return None
    for line in done.stderr.decode("utf-8", "replace").splitlines():
        fields = line.split(",")
        if len(fields) > 2 and fields[2].startswith("instructions") and fields[0].strip().isdigit():
            return int(fields[0])
    return None


def count_lines_starting(path, prefix):
    """How many lines of the file begin with `prefix` (bytes): the messages
    of an import file, counted by their separator."""
    count = 0
    with open(path, "rb") as f:
        for line in f:
            if line.startswith(prefix):
                count += 1
    return count


def median(values):
    return statistics.median(values)


def table(title, rows, yardstick, megabytes):
    """Prints the median wall time, CPU time and peak memory of every row
    and each one's ratio to the yardstick row. `rows` maps a name to its list
    of Run, in the order to print."""
    print(title)
    print("  %-34s %9s %9s %9s %10s %10s" % ("(median; ratio: wall / first row's)", "wall s", "CPU s", "peak MB",
                                          "MB/s", "ratio"))
    base = median([r.wall for r in rows[yardstick]])
    for name, runs in rows.items():
        wall = median([r.wall for r in runs])
        cpu = median([r.cpu for r in runs])
        peak = max(r.peak_kb for r in runs) / 1024
        print("  %-34s %9.3f %9.3f %9.1f %10.1f %10.2f" % (name, wall, cpu, peak, megabytes / wall, wall / base))

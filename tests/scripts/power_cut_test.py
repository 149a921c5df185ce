#!/usr/bin/env python3
"""Power-cut harness: a run cut by a power loss at any instant is undone or
finished by the next run, counting only what the program made durable.

A kill leaves the page cache whole; a power cut does not. Each run here goes
through powercut_fs.py, a FUSE file system that keeps only what fsync made
durable (a file's data at its last fsync, a folder's names at the folder's
last fsync) and cuts the run at its N-th file operation. The folder as the
disk holds it then is run again, normally, and must end as one uninterrupted
run from the same start (the scenarios of crash_test.py).

The simulator is checked first on two tiny writers that replace a file: one
that syncs the data before the rename and the folder after it must come
through every cut with the old or the new file; one that renames without
syncing must not.

Usage: power_cut_test.py CLI SOURCE_DIR [--long]"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

import crash_test
from checks import check, summary

HERE = pathlib.Path(__file__).resolve().parent
SIMULATOR = HERE / "powercut_fs.py"


def fuse_python():
    """An interpreter that has pyfuse3, or nothing."""
    for python in (sys.executable, "/usr/bin/python3"):
        if python and os.path.exists(python) and subprocess.run(
                [python, "-c", "import pyfuse3, trio"], capture_output=True).returncode == 0:
            return python
    return None


class Mounted:
    """The simulator over a copy of `source`, cut at `cut` (or never)."""

    def __init__(self, python, source, work, cut=None, names="synced"):
        self.mountpoint = work / "mnt"
        self.durable = work / "durable"
        shutil.rmtree(self.mountpoint, ignore_errors=True)
        shutil.rmtree(self.durable, ignore_errors=True)
        self.mountpoint.mkdir()
        command = [python, str(SIMULATOR), str(source), str(self.mountpoint), str(self.durable)]
        if cut is not None:
            command += ["--cut", str(cut), "--names", names]
        self.process = subprocess.Popen(command, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 20
        while not os.path.ismount(self.mountpoint):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("the simulator did not mount: " + self.process.stderr.read().decode(errors="replace"))
            time.sleep(0.02)

    def unmount(self):
        """Unmounts; returns the operations counted and the folder the disk holds."""
        subprocess.run(["fusermount3", "-u", str(self.mountpoint)], check=True)
        self.process.wait(timeout=60)
        ops = int(pathlib.Path(str(self.durable) + ".ops").read_text().split()[0])
        return ops, self.durable


def run_in(folder, args):
    return subprocess.run(crash_test.command(args), cwd=folder, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode


def cuts(total, wanted):
    """Operation numbers to cut at; total + 1 is the power going right after
    the program ended, before the disk caught up."""
    if total + 1 <= wanted:
        return list(range(1, total + 2))
    return sorted({1 + total * i // (wanted - 1) for i in range(wanted)})


# Both ways a disk may come back: with the names of the last folder syncs, or
# with every name as the program left it but only the synced data.
NAME_MODELS = ("synced", "current")


WRITER = r"""
import os, sys
sync = sys.argv[1] == "sync"
with open("target.tmp", "wb") as f:
    f.write(b"new content " * 1000)
    if sync:
        f.flush(); os.fsync(f.fileno())
os.rename("target.tmp", "target")
if sync:
    d = os.open(".", os.O_RDONLY | os.O_DIRECTORY); os.fsync(d); os.close(d)
"""


def check_simulator(python, scratch):
    """The sound writer passes every cut; the careless one fails some."""
    start = scratch / "writer-start"
    start.mkdir()
    (start / "target").write_bytes(b"old content")
    (start / "writer.py").write_text(WRITER)
    old, new = b"old content", b"new content " * 1000
    for mode in ("sync", "nosync"):
        work = scratch / ("writer-" + mode)
        work.mkdir()
        mounted = Mounted(python, start, work)
        subprocess.run([sys.executable, "writer.py", mode], cwd=mounted.mountpoint, check=True)
        total, _ = mounted.unmount()
        broken = 0
        points = [(n, names) for n in range(1, total + 2) for names in NAME_MODELS]
        for n, names in points:
            mounted = Mounted(python, start, work, cut=n, names=names)
            subprocess.run([sys.executable, "writer.py", mode], cwd=mounted.mountpoint, stderr=subprocess.DEVNULL)
            _, disk = mounted.unmount()
            target = disk / "target"
            if not target.exists() or target.read_bytes() not in (old, new):
                broken += 1
        total = len(points)
        if mode == "sync":
            check(broken == 0, "simulator: a writer that syncs came through %d of %d cuts broken" % (broken, total))
        else:
            check(broken > 0, "simulator: a writer that renames without syncing came through all %d cuts" % total)
        print("tiny writer, %-6s %d cuts, %d left the file neither old nor new" % (mode, total, broken))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("source")
    parser.add_argument("--long", action="store_true")
    args = parser.parse_args()
    crash_test.CLI = os.path.abspath(args.cli)
    python = fuse_python()
    if python is None:
        print("SKIP: no python3-pyfuse3 (scripts/install-deps.sh installs it)")
        return 77
    if not os.path.exists("/dev/fuse") or shutil.which("fusermount3") is None:
        print("SKIP: no /dev/fuse or fusermount3 here: FUSE cannot mount, the power-cut harness cannot run")
        return 77

    with tempfile.TemporaryDirectory(prefix="logwright-powercut-") as temp:
        scratch = pathlib.Path(temp)
        try:
            check_simulator(python, scratch)
        except (RuntimeError, subprocess.CalledProcessError) as error:
            print("SKIP: FUSE does not work here:", error)
            return 77

        total_cuts = 0
        wanted = 40 if args.long else 5
        for scenario in crash_test.scenarios(args.source, scratch, 3_000_000 if args.long else 600_000):
            start = scratch / "start"
            shutil.rmtree(start, ignore_errors=True)
            start.mkdir()
            scenario.setup(start)
            reference = scratch / "reference"
            shutil.rmtree(reference, ignore_errors=True)
            shutil.copytree(start, reference)
            crash_test.run(reference, scenario.args)
            expected = crash_test.snapshot(reference)

            work = scratch / "work"
            shutil.rmtree(work, ignore_errors=True)
            work.mkdir()
            mounted = Mounted(python, start, work)
            run_in(mounted.mountpoint, scenario.args)
            total, _ = mounted.unmount()
            chosen = cuts(total, wanted)
            total_cuts += len(chosen)
            failures = 0
            for n, names in [(n, names) for n in chosen for names in NAME_MODELS]:
                mounted = Mounted(python, start, work, cut=n, names=names)
                run_in(mounted.mountpoint, scenario.args)
                _, disk = mounted.unmount()
                after = scratch / "after"
                shutil.rmtree(after, ignore_errors=True)
                shutil.copytree(disk, after)
                label = "%s, power cut at operation %d of %d (names %s)" % (scenario.name, n, total, names)
                if crash_test.snapshot(after) != expected:
                    status = run_in(after, scenario.args)
                    got = crash_test.snapshot(after)
                    same = status == 0 and got == expected
                    check(same, "%s: the next run (exit %d) does not end as one run does: %s"
                          % (label, status, crash_test.describe(expected, got)))
                    failures += 0 if same else 1
                else:
                    check(True, label)
            print("%-16s %3d power-cut points of %d operations, each with both name models, %d failed"
                  % (scenario.name, len(chosen), total, failures))
        print("%d power-cut points in all" % total_cuts)
    return summary()


if __name__ == "__main__":
    sys.exit(main())

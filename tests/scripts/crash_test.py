#!/usr/bin/env python3
"""Crash harness: a run of the command-line program killed at any instant is
undone or finished by the next run.

For every scenario (a Datula import onto an existing import file, an mbox and
a Maildir import onto existing ones, posting from an exported file, posting
from the mailbox, a first save of the settings store) it runs the command once
uninterrupted from the scenario's starting files, under strace, to learn its
file calls. Then, for each chosen kill point, it starts again from the same
files and lets strace kill the program with SIGKILL at the N-th write, rename,
fsync, openat, ftruncate or unlink; checks what the kill left (every file its
old or its new content, an appended file its old content and a part of what
the run appends); runs the same command again; and checks that the folder now
equals the one uninterrupted run: every message once, every posted entry
marked, nothing glued, no journal or temporary file left.

Usage: crash_test.py CLI SOURCE_DIR [--long]
--long takes every call as a kill point (up to a cap) and a larger log."""
import argparse
import hashlib
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

from checks import check, summary

KILLED_CALLS = ["write", "rename", "fsync", "openat", "ftruncate", "unlink"]
REPLY = "<x@y> <Nifty.FGALAQ.%d.%d@niftyserve.or.jp>"
SEPARATOR = b"*" * 74


# ---------------------------------------------------------------- scenarios

def generate_log(source, path, size, seed):
    subprocess.run([sys.executable, os.path.join(source, "bench", "log_generate.py"), str(path),
                    "--size", str(size), "--seed", str(seed)], check=True, stdout=subprocess.DEVNULL)


def export_file(count):
    """Exported messages, each replying to a forum message, so no answer is asked."""
    parts = []
    for i in range(count):
        body = b"".join(b"line %d of exported message %d, text that is posted as it stands.\r\n" % (j, i)
                        for j in range(60))
        parts.append(b"Subject: export %d\r\nIn-Reply-To: %s\r\n\r\n%s" %
                     (i, (REPLY % (i % 9 + 1, i)).encode(), body))
    return (SEPARATOR + b"\r\n").join(parts)


def mailbox(folder, count):
    """sent.mbx and sent.idx with `count` waiting entries, each a reply."""
    mbx = bytearray()
    index = []
    for i in range(count):
        body = "".join("line %d of stored message %d, to be posted.\r\n" % (j, i) for j in range(80))
        message = ("From: me@example\r\nSubject: stored %d\r\n\r\n%sEND" % (i, body)).encode()
        block = (len(mbx) + 511) // 512
        mbx += b"\0" * (block * 512 - len(mbx)) + message
        flags = "0090" if i % 5 else "0081"  # every fifth one was sent before
        fields = [flags, str(block), "", "", "stored %d" % i, "", "", "", REPLY % (i % 9 + 1, i),
                  "", "", "", "", "", str(len(message)), ""]
        index.append("\t".join(fields))
    (folder / "sent.mbx").write_bytes(bytes(mbx))
    (folder / "sent.idx").write_bytes(("\r\n".join(index) + "\r\n").encode())


class Scenario:
    def __init__(self, name, setup, args, appended=()):
        self.name = name
        self.setup = setup        # fills the starting folder
        self.args = args          # the command's arguments after the program
        self.appended = appended  # files a run appends to


def scenarios(source, scratch, size):
    log = scratch / "big.log"
    generate_log(source, log, size, 1)
    earlier = scratch / "earlier.log"
    generate_log(source, earlier, 200_000, 2)
    # A Maildir run syncs every message it delivers: a smaller log keeps the
    # kill points as many and the runs short.
    short = scratch / "short.log"
    generate_log(source, short, size // 6, 3)
    exported = export_file(max(40, size // 4000))

    def registry(folder):
        (folder / "registry.reg").write_bytes(b"REGEDIT4\r\n\r\n")

    def with_log(folder, *settings, input_log=log):
        registry(folder)
        shutil.copy(input_log, folder / "big.log")
        shutil.copy(earlier, folder / "earlier.log")
        # What an earlier, complete run left: the output the run appends to.
        run(folder, list(settings) + ["earlier.log"])
        os.remove(folder / "earlier.log")

    def datula(folder):
        with_log(folder)
        os.rename(folder / "earlier.txt", folder / "big.txt")

    def mbox(folder):
        with_log(folder, "--set", "ImportFormat=mbox", "--set", "ImpExt=.mbox")
        os.rename(folder / "earlier.mbox", folder / "big.mbox")

    def maildir(folder):
        with_log(folder, "--set", "ImportFormat=Maildir", "--set", "ImpExt=.maildir", input_log=short)
        os.rename(folder / "earlier.maildir", folder / "big.maildir")

    def export(folder):
        registry(folder)
        (folder / "out.exp").write_bytes(exported)
        (folder / "out.txt").write_bytes(b"an earlier upload\r\n")

    def box(folder):
        registry(folder)
        mailbox(folder, max(30, size // 8000))
        (folder / "sent.txt").write_bytes(b"an earlier upload\r\n")

    def store(folder):
        (folder / "small.log").write_bytes((pathlib.Path(source) / "samples" / "session.log").read_bytes())

    mailbox_args = ["--set", "DatulaDir=.", "--set", "RWoutbox=1", "--set", "RWdraft=0", "--set", "RWno=0"]
    return [
        Scenario("Datula import", datula, ["big.log"], ["big.txt"]),
        Scenario("mbox import", mbox, ["--set", "ImportFormat=mbox", "--set", "ImpExt=.mbox", "big.log"],
                 ["big.mbox"]),
        Scenario("Maildir import", maildir,
                 ["--set", "ImportFormat=Maildir", "--set", "ImpExt=.maildir", "big.log"]),
        Scenario("export posting", export, ["out.exp"], ["out.txt"]),
        Scenario("mailbox posting", box, mailbox_args, ["sent.txt"]),
        Scenario("store save", store, ["small.log"], ["small.txt"]),
    ]


# ---------------------------------------------------------------- running

CLI = None


def command(args):
    return [CLI, "--registry", "registry.reg"] + args


def run(folder, args):
    done = subprocess.run(command(args), cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE)
    if done.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (args, done.returncode, done.stderr.decode(errors="replace")))
    return done.stdout.decode(errors="replace")


def calls_of_run(folder, args):
    """How many of each killed call the program's main thread makes, counting
    as strace counts for its injection."""
    trace = folder.parent / (folder.name + ".trace")
    subprocess.run(["strace", "-f", "-qq", "-o", str(trace), "-e", "trace=" + ",".join(KILLED_CALLS)]
                   + command(args), cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    counts = {}
    for line in trace.read_text(errors="replace").splitlines():
        match = re.match(r"(\d+) +(\w+)\(", line)
        if match:
            pid, call = match.groups()
            counts.setdefault(pid, {}).setdefault(call, 0)
            counts[pid][call] += 1
    os.remove(trace)
    main = min(counts, key=int)  # the process starts first, its threads after
    return counts[main]


def kill_points(counts, long_run):
    """(call, N) pairs: every call where there are few, a spread where many."""
    spread = {"write": 8, "openat": 5, "rename": 4, "fsync": 6, "ftruncate": 3, "unlink": 3}
    points = []
    for call in KILLED_CALLS:
        total = counts.get(call, 0)
        wanted = 60 if long_run else spread[call]
        if total <= wanted:
            chosen = range(1, total + 1)
        else:
            chosen = sorted({1 + (total - 1) * i // (wanted - 1) for i in range(wanted)})
        points += [(call, n) for n in chosen]
    return points


def kill_at(folder, args, call, n):
    done = subprocess.run(["strace", "-f", "-qq", "-o", os.devnull, "-e", "trace=" + call,
                           "-e", "inject=%s:signal=KILL:when=%d" % (call, n)] + command(args),
                          cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    return done.returncode


def snapshot(folder):
    """Every file by its path, a Maildir message by its content (its name is
    made of the time and the process)."""
    files = {}
    for path in sorted(folder.rglob("*")):
        if not path.is_file():
            continue
        relative = str(path.relative_to(folder))
        parts = relative.split(os.sep)
        if len(parts) == 3 and parts[0].endswith(".maildir") and parts[1] in ("new", "cur"):
            data = path.read_bytes()
            relative = "%s/%s/%s" % (parts[0], parts[1], hashlib.sha256(data).hexdigest())
            files[relative] = files.get(relative, 0) + 1  # a message twice counts twice
            continue
        files[relative] = path.read_bytes()
    return files


def describe(expected, got):
    missing = sorted(set(expected) - set(got))
    extra = sorted(set(got) - set(expected))
    changed = sorted(k for k in set(expected) & set(got) if expected[k] != got[k])
    return "missing %s, extra %s, changed %s" % (missing[:4], extra[:4], changed[:4])


def sound_after_kill(start, expected, after, appended):
    """Right after the kill: every file is its old or its new content (an
    appended file its old content and part of the new), anything else only a
    journal, a lock or a temporary file."""
    for name, data in after.items():
        if name in appended and name in expected:
            if not (data.startswith(start.get(name, b"")) and expected[name].startswith(data)):
                return "%s is not its old content and a part of the run's" % name
        elif name in start or name in expected:
            if data != start.get(name) and data != expected.get(name):
                if ".maildir/" not in name:
                    return "%s is neither old nor new" % name
        elif not re.search(r"(-journal|\.lock|\.tmp\.\w+|\.\$\$\$\.\w+|/tmp/.+)$", name):
            if ".maildir/" not in name:
                return "unexpected file %s" % name
    return None


def main():
    global CLI
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("source")
    parser.add_argument("--long", action="store_true")
    args = parser.parse_args()
    CLI = os.path.abspath(args.cli)
    if shutil.which("strace") is None:
        print("SKIP: strace is not installed (scripts/install-deps.sh installs it)")
        return 77
    probe = subprocess.run(["strace", "-qq", "-o", os.devnull, "true"], stderr=subprocess.PIPE)
    if probe.returncode != 0:
        print("SKIP: strace cannot trace here:", probe.stderr.decode(errors="replace").strip())
        return 77

    with tempfile.TemporaryDirectory(prefix="logwright-crash-") as temp:
        scratch = pathlib.Path(temp)
        total_points = 0
        for scenario in scenarios(args.source, scratch, 6_000_000 if args.long else 2_500_000):
            start_dir = scratch / "start"
            shutil.rmtree(start_dir, ignore_errors=True)
            start_dir.mkdir()
            scenario.setup(start_dir)
            start = snapshot(start_dir)

            reference = scratch / "reference"
            shutil.rmtree(reference, ignore_errors=True)
            shutil.copytree(start_dir, reference, symlinks=True)
            run(reference, scenario.args)
            expected = snapshot(reference)
            shutil.rmtree(reference)
            traced = scratch / "traced"
            shutil.rmtree(traced, ignore_errors=True)
            shutil.copytree(start_dir, traced, symlinks=True)
            counts = calls_of_run(traced, scenario.args)
            shutil.rmtree(traced)

            points = kill_points(counts, args.long)
            total_points += len(points)
            failures = 0
            for call, n in points:
                work = scratch / "work"
                shutil.rmtree(work, ignore_errors=True)
                shutil.copytree(start_dir, work, symlinks=True)
                status = kill_at(work, scenario.args, call, n)
                label = "%s, killed at %s #%d" % (scenario.name, call, n)
                problem = sound_after_kill(start, expected, snapshot(work), scenario.appended)
                ok = problem is None
                check(ok, "%s: right after the kill, %s" % (label, problem))
                if snapshot(work) == expected:
                    # Killed after the run's commit (writing its last status
                    # line, say): the run is finished, and running it again
                    # would be a second import.
                    continue
                try:
                    run(work, scenario.args)
                except RuntimeError as error:
                    ok = False
                    check(False, "%s: the next run failed: %s" % (label, error))
                    continue
                got = snapshot(work)
                same = got == expected
                check(same, "%s (exit %d): the next run does not end as one run does: %s"
                      % (label, status, describe(expected, got)))
                failures += 0 if (ok and same) else 1
            print("%-16s %3d kill points (%s), %d failed" % (
                scenario.name, len(points),
                ", ".join("%s %d" % (c, sum(1 for p in points if p[0] == c)) for c in KILLED_CALLS
                          if any(p[0] == c for p in points)), failures))
        print("%d kill points in all" % total_points)
    return summary()


if __name__ == "__main__":
    sys.exit(main())

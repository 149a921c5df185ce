#!/usr/bin/env python3
"""Posting from the mailbox must cost the same whatever the mailbox's size.

Builds a 10 MB and a 1 GB mailbox, each with the same 20 waiting entries
(spread over the whole file) and the same 200 entries already sent, and times
the command line converting each of them. The index is put back before every
run, so every run posts the same 20 messages.

usage: mailbox_bench.py LOGWRIGHT_CLI [--data DIR] [--runs N] [--keep]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

BLOCK = 512
WAITING = 20
SENT = 200
SIZES = [("10 MB", 10 * 1024 * 1024), ("1 GB", 1024 * 1024 * 1024)]
NEW_MESSAGES = 5  # of the waiting ones; they ask for forum and room


def stored_message(number):
    body = "".join("line %d of the bench message %d, some text to post.\r\n" % (i, number) for i in range(40))
    return ("From: bench@example\r\nSubject: bench %d\r\n\r\n%sEND" % (number, body)).encode("ascii")


def index_line(flags, block, subject, reply, size):
    fields = [flags, str(block), "", "", subject, "", "", "", reply, "", "", "", "", "", str(size), ""]
    return ("\t".join(fields) + "\r\n").encode("ascii")


def build(folder, size):
    """Writes sent.mbx of `size` bytes and its index; returns the index bytes."""
    os.makedirs(folder, exist_ok=True)
    blocks = size // BLOCK
    placed = {}
    for i in range(WAITING):
        placed[(2 * i + 1) * blocks // (2 * WAITING)] = ("waiting", i)
    for i in range(SENT):
        block = (i * blocks) // SENT + 7
        if block < blocks - 16 and all(abs(block - b) > 16 for b in placed):
            placed[block] = ("sent", i)

    filler = (b"filler that no entry points at; never read by the converter.\r\n" * 17000)[: 1024 * 1024]
    index = []
    with open(os.path.join(folder, "sent.mbx"), "wb") as mailbox:
        written = 0
        for block in sorted(placed):
            offset = block * BLOCK
            while written < offset:
                chunk = filler[: min(len(filler), offset - written)]
                mailbox.write(chunk)
                written += len(chunk)
            kind, number = placed[block]
            message = stored_message(number)
            mailbox.write(message)
            written += len(message)
            if kind == "waiting":
                reply = "" if number < NEW_MESSAGES else "<x@y> <Nifty.fbench.%d.%d@niftyserve.or.jp>" % (
                    number % 9 + 1, number)
                index.append(index_line("0090", block, "bench %d" % number, reply, len(message)))
            else:
                index.append(index_line("0081", block, "sent %d" % number, "", len(message)))
        while written < size:
            chunk = filler[: min(len(filler), size - written)]
            mailbox.write(chunk)
            written += len(chunk)
    index_bytes = b"".join(index)
    with open(os.path.join(folder, "sent.idx"), "wb") as f:
        f.write(index_bytes)
    return index_bytes


def run_once(cli, folder, index_bytes, registry):
    with open(os.path.join(folder, "sent.idx"), "wb") as f:
        f.write(index_bytes)
    upload = os.path.join(folder, "sent.txt")
    if os.path.exists(upload):
        os.remove(upload)
    answers = b"fbench,1\n" * NEW_MESSAGES
    start = time.perf_counter()
    done = subprocess.run([cli, "--registry", registry, "--set", "DatulaDir=" + folder, "--set", "RWoutbox=1",
                           "--set", "RWdraft=0", "--set", "RWno=0"],
                          input=answers, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("logwright-cli failed: " + done.stderr.decode("utf-8", "replace"))
    with open(upload, "rb") as f:
        posted = f.read().count(b"/POST\r\n")
    with open(os.path.join(folder, "sent.idx"), "rb") as f:
        still_waiting = sum(1 for line in f.read().split(b"\r\n") if line.startswith(b"0090\t"))
    if posted != WAITING or still_waiting != 0:
        sys.exit("expected %d blocks and nothing left waiting, got %d blocks and %d waiting"
                 % (WAITING, posted, still_waiting))
    return elapsed


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cli")
    parser.add_argument("--data", default=os.path.join(here, "data", "mailbox"))
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--keep", action="store_true", help="keep the generated mailboxes")
    args = parser.parse_args()

    os.makedirs(args.data, exist_ok=True)
    registry = os.path.join(args.data, "registry.reg")
    results = []
    try:
        built = []
        for name, size in SIZES:
            folder = os.path.join(args.data, name.replace(" ", "").lower())
            t = time.perf_counter()
            index_bytes = build(folder, size)
            print("built %-5s mailbox in %.1f s (%d index lines)" % (name, time.perf_counter() - t,
                                                                     index_bytes.count(b"\r\n")), flush=True)
            built.append((name, folder, index_bytes))
        # A real mailbox has long been on the disk; left dirty, the fresh
        # gigabyte would be flushed by the index's fsync and timed with it.
        os.sync()
        # Runs alternate between the sizes, so that the load of a shared
        # machine falls on both alike.
        times = {name: [] for name, _, _ in built}
        for _ in range(args.runs):
            for name, folder, index_bytes in built:
                times[name].append(run_once(args.cli, folder, index_bytes, registry))
        results = [(name, times[name]) for name, _, _ in built]
    finally:
        if not args.keep:
            shutil.rmtree(args.data, ignore_errors=True)

    print("mailbox posting, %d waiting entries, %d runs each (whole command-line run):" % (WAITING, args.runs))
    for name, times in results:
        print("  %-5s mailbox: median %7.2f ms   min %7.2f ms   max %7.2f ms"
              % (name, statistics.median(times) * 1e3, min(times) * 1e3, max(times) * 1e3))
    small, big = (statistics.median(t) for _, t in results)
    print("  1 GB / 10 MB median ratio: %.2f" % (big / small))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Big and hostile inputs through the command line: a 2 GB log, a log that is
one 100 MB line without a line end, a mailbox index with a 10 MB line, and an
index entry whose stored message claims 4 GB. Prints, for each, the outcome
(exit status, what was written) and the peak resident memory, which must stay
proportional to the longest line, never to the file.

usage: hostile_inputs.py LOGWRIGHT_CLI [--log-size BYTES] [--data DIR] [--keep]"""
import argparse
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import log_generate  # noqa: E402
from log_import_bench import timed  # noqa: E402

MB = 1 << 20


def run_cli(cli, scratch, args, stdin_text=""):
    store = os.path.join(scratch, "registry.reg")
    report = os.path.join(scratch, "rusage.txt")
    with open(os.path.join(scratch, "stdin.txt"), "w") as f:
        f.write(stdin_text)
    with open(os.path.join(scratch, "stdin.txt")) as stdin:
        proc = subprocess.run(["/usr/bin/time", "-f", "%M %e", "-o", report, cli, "--registry", store] + args,
                              stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    with open(report) as f:
        peak, seconds = f.read().split()[-2:]
    return proc.returncode, int(peak), float(seconds), proc.stderr.decode("utf-8", "replace").strip()


def report(name, status, peak_kb, seconds, outcome):
    print(f"{name:<40} exit {status}  peak {peak_kb / 1024:8.1f} MB  {seconds:6.2f} s  {outcome}")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cli")
    parser.add_argument("--log-size", type=int, default=2 << 30)
    parser.add_argument("--data", default=os.path.join(here, "data", "hostile"))
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    scratch = os.path.abspath(args.data)
    os.makedirs(scratch, exist_ok=True)
    try:
        # A log larger than any buffer.
        big = os.path.join(scratch, "big.log")
        log_generate.generate(big, args.log_size, 7)
        status, peak, seconds, err = run_cli(cli, scratch, [big])
        out = os.path.join(scratch, "big.txt")
        report(f"log of {args.log_size / (1 << 30):.1f} GB", status, peak, seconds,
               f"import file {os.path.getsize(out) / MB:.0f} MB" if status == 0 else err)
        os.remove(big)
        os.remove(out)

        # One 100 MB line and no line end at all.
        line = os.path.join(scratch, "oneline.log")
        with open(line, "wb") as f:
            f.write(b"x" * (100 * MB))
        status, peak, seconds, err = run_cli(cli, scratch, [line])
        out = os.path.join(scratch, "oneline.txt")
        report("log of one 100 MB line", status, peak, seconds,
               f"import file {os.path.getsize(out)} bytes" if status == 0 else err)
        os.remove(line)

        # A mailbox whose index has a 10 MB line, and an entry claiming 4 GB.
        message = b"Subject: x\r\n\r\nbody\r\n" + b"\0\0\0"
        mailbox = os.path.join(scratch, "sent.mbx")
        with open(mailbox, "wb") as f:
            f.write(message.ljust(512, b"\0") + message)
        reply = b"<Nifty.FABC.3.12@niftyserve.or.jp>"
        fields = [b"0090", b"0", b"", b"", b"long", b"", b"", b"", reply, b"", b"", b"", b"", b"",
                  str(len(message)).encode(), b"y" * (10 * MB)]
        huge = [b"0090", b"1", b"", b"", b"huge", b"", b"", b"", reply, b"", b"", b"", b"", b"", b"4294967296"]
        index = os.path.join(scratch, "sent.idx")
        with open(index, "wb") as f:
            f.write(b"\t".join(fields) + b"\r\n" + b"\t".join(huge) + b"\r\n")
        status, peak, seconds, err = run_cli(cli, scratch, ["--set", "DatulaDir=" + scratch, "--set", "RWoutbox=1"])
        upload = os.path.join(scratch, "sent.txt")
        with open(index, "rb") as f:
            marked = [l[:4] for l in f.read().split(b"\r\n") if l]
        report("index with a 10 MB line and a 4 GB size", status, peak, seconds,
               (f"upload {os.path.getsize(upload)} bytes, flags now {b','.join(marked).decode()}"
                if status == 0 else err))
    finally:
        if not args.keep:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()

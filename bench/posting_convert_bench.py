#!/usr/bin/env python3
"""Posting one large mailbox message against iconv and nkf: the command line
posts a mailbox whose one waiting entry holds a 100 MB EUC-JP (then
ISO-2022-JP) body, and `iconv -f CODE -t CP932` and `nkf -s` convert the same
body from its own file into a file beside it. Every figure is for the whole
process, as a user would run it. Prints, as medians of alternating runs, wall
time, CPU seconds and peak memory of each, and how many times faster the
posting is (targets: at least 2.5 times iconv, 15 times nkf -s; peak memory
under 32 MB at any body size). The upload
file's body is compared with iconv's output first, so the figures are for a
correct conversion.

usage: posting_convert_bench.py LOGWRIGHT_CLI [--mb N] [--runs N] [--data DIR] [--keep]"""
import argparse
import os
import random
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_timing import instructions, measure, median, table  # noqa: E402

TARGETS = {"iconv": 2.5, "nkf -s": 15.0}
# The body streams through a fixed buffer: memory does not follow its size.
PEAK_LIMIT_MB = 32
HEADER = b"From: bench@example\r\nSubject: bench\r\n\r\n"
TRAILER = b"END"  # the last three bytes of a stored message are not its text
REPLY = "<Nifty.fbench.1.2@niftyserve.or.jp>"  # a reply: no question asked


class TextMaker:
    """Mail-like Japanese: hiragana and level-1 kanji, some katakana and
    punctuation, ASCII words mixed in, empty and pure ASCII lines, CR LF.
    Each line is made once as EUC-JP and as ISO-2022-JP."""

    WORDS = [b"the", b"Datula", b"NIFTY", b"FORUM", b"mail", b"http://www.example.jp/", b"2024/06/12", b"OK",
             b"Re:", b"PC-9801", b"MES(12)", b"1234", b"test", b"user@example.com", b"(^_^)"]

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.kanji = [(j1, j2) for j1 in range(0x30, 0x4F) for j2 in range(0x21, 0x7F)]
        self.hiragana = [(0x24, j2) for j2 in range(0x21, 0x74)]
        self.katakana = [(0x25, j2) for j2 in range(0x21, 0x77)]
        self.punctuation = [(0x21, 0x22), (0x21, 0x23), (0x21, 0x56), (0x21, 0x57), (0x21, 0x21), (0x21, 0x29)]

    def ascii_run(self, length):
        run = b" "
        while len(run) < length:
            run += self.rng.choice(self.WORDS) + b" "
        return run, run

    def japanese_run(self, length):
        euc, jis = bytearray(), bytearray(b"\x1b$B")
        for _ in range(length):
            r = self.rng.randrange(100)
            pool = self.kanji if r < 40 else self.hiragana if r < 85 else self.katakana if r < 96 else self.punctuation
            j1, j2 = self.rng.choice(pool)
            euc += bytes((j1 | 0x80, j2 | 0x80))
            jis += bytes((j1, j2))
        jis += b"\x1b(B"
        return bytes(euc), bytes(jis)

    def line(self):
        kind = self.rng.randrange(100)
        euc, jis = b"", b""
        if kind < 6:
            pass
        elif kind < 20:
            euc, jis = self.ascii_run(20 + self.rng.randrange(50))
        else:
            for _ in range(1 + self.rng.randrange(3)):
                e, j = self.japanese_run(4 + self.rng.randrange(20))
                euc, jis = euc + e, jis + j
                if self.rng.randrange(3) == 0:
                    e, j = self.ascii_run(3 + self.rng.randrange(15))
                    euc, jis = euc + e, jis + j
        return euc + b"\r\n", jis + b"\r\n"


def bodies(size):
    """An EUC-JP and an ISO-2022-JP body of about `size` bytes each, made of
    the same lines."""
    maker = TextMaker(12345)
    pool = [maker.line() for _ in range(4000)]
    rng = random.Random(7)
    euc, jis = [], []
    euc_size = jis_size = 0
    while euc_size < size:
        e, j = pool[rng.randrange(len(pool))]
        euc.append(e)
        euc_size += len(e)
    while jis_size < size:
        e, j = pool[rng.randrange(len(pool))]
        jis.append(j)
        jis_size += len(j)
    return b"".join(euc), b"".join(jis)


def build_mailbox(folder, body):
    os.makedirs(folder, exist_ok=True)
    stored = HEADER + body + TRAILER
    with open(os.path.join(folder, "sent.mbx"), "wb") as f:
        f.write(stored)
    fields = ["0090", "0", "", "", "bench", "", "", "", REPLY, "", "", "", "", "", str(len(stored)), ""]
    index = ("\t".join(fields) + "\r\n").encode("ascii")
    with open(os.path.join(folder, "body.txt"), "wb") as f:
        f.write(body)
    return index


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cli")
    parser.add_argument("--mb", type=int, default=100)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--data", default=os.path.join(here, "data", "posting"))
    parser.add_argument("--keep", action="store_true", help="keep the generated files")
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    data = os.path.abspath(args.data)
    results = []
    try:
        euc, jis = bodies(args.mb * 1000 * 1000)
        for label, code, body in (("EUC-JP", "EUC-JP", euc), ("ISO-2022-JP", "ISO-2022-JP", jis)):
            folder = os.path.join(data, code.lower())
            index = build_mailbox(folder, body)
            source = os.path.join(folder, "body.txt")
            upload = os.path.join(folder, "sent.txt")
            converted = os.path.join(folder, "converted.txt")
            registry = os.path.join(folder, "registry.reg")
            poster = [cli, "--registry", registry, "--ini", os.path.join(folder, "none.ini"),
                      "--set", "DatulaDir=" + folder, "--set", "RWoutbox=1", "--set", "RWdraft=0",
                      "--set", "RWno=0", "--set", "UpDir=" + folder]
            commands = {
                "logwright-cli posting": (poster, None),
                "iconv": (["iconv", "-f", code, "-t", "CP932", source], converted),
                "nkf -s": (["nkf", "-s", source], converted),
            }

            def fresh():
                with open(os.path.join(folder, "sent.idx"), "wb") as f:
                    f.write(index)
                for target in (upload, converted):
                    if os.path.exists(target):
                        os.remove(target)
                os.sync()

            def run(name):
                command, output = commands[name]
                fresh()
                if output is None:
                    return measure(command, folder)
                with open(output, "wb") as out:
                    return measure(command, folder, stdout=out)

            # Correctness first: the posted body must be iconv's conversion.
            for name in commands:
                if run(name).status != 0:
                    sys.exit("%s failed on the %s body" % (name, label))
                if name == "logwright-cli posting":
                    with open(upload, "rb") as f:
                        posted = f.read()
                elif name == "iconv":
                    with open(converted, "rb") as f:
                        reference = f.read()
            block_body = posted[posted.index(b"SUB:bench\r\n") + len(b"SUB:bench\r\n"):-len(b"/POST\r\n")]
            if block_body != reference:
                sys.exit("the posted %s body differs from iconv's CP932 conversion" % label)

            rows = {name: [] for name in commands}
            for _ in range(args.runs):
                for name in commands:
                    rows[name].append(run(name))
            counted = {}
            for name, (command, output) in commands.items():
                fresh()
                if output is None:
                    counted[name] = instructions(command)
                else:
                    with open(output, "wb") as out:
                        counted[name] = instructions(command, stdout=out)
            results.append((label, len(body), rows, counted))
    finally:
        if not args.keep:
            shutil.rmtree(data, ignore_errors=True)

    for label, size, rows, counted in results:
        mb = size / 1e6
        table("posting a %.1f MB %s body, whole process, median of %d alternating runs"
              % (mb, label, args.runs), rows, "logwright-cli posting", mb)
        ours = median([r.wall for r in rows["logwright-cli posting"]])
        ours_cpu = median([r.cpu for r in rows["logwright-cli posting"]])
        for name, target in TARGETS.items():
            theirs = median([r.wall for r in rows[name]])
            theirs_cpu = median([r.cpu for r in rows[name]])
            print("  posting is %5.1fx %s wall, %5.1fx CPU (target >= %.1fx) %s"
                  % (theirs / ours, name, theirs_cpu / max(ours_cpu, 1e-9), target,
                     "met" if theirs / ours >= target else "MISSED"))
        peak = max(r.peak_kb for r in rows["logwright-cli posting"]) / 1024
        print("  posting peak RSS: %.1f MB (target < %d MB at any body size) %s"
              % (peak, PEAK_LIMIT_MB, "met" if peak < PEAK_LIMIT_MB else "MISSED"))
        if all(v is not None for v in counted.values()):
            print("  instructions per body byte: " +
                  ", ".join("%s %.2f" % (name, count / size) for name, count in counted.items()))
        else:
            print("  instructions per body byte: not available (perf has no hardware counters here)")


if __name__ == "__main__":
    main()

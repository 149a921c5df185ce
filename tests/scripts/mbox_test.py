#!/usr/bin/env python3
"""End to end: the command-line program imports the bundled session log, and a
standard mbox reader finds in the import file the messages of the log, with
their Message-Id and Subject.

Usage: mbox_test.py CLI SOURCE_DIR"""
import mailbox
import pathlib
import shutil
import subprocess
import sys
import tempfile

from checks import check, summary

DOMAIN = "niftyserve.or.jp"

# (Message-Id or None, Subject) of every message of samples/session.log.
SAMPLE = [
    (f"<Nifty.FGALAQ.3.345@{DOMAIN}>", "望遠鏡の選び方を教えてください"),
    (f"<Nifty.FGALAQ.3.346@{DOMAIN}>", "Re: 望遠鏡の選び方を教えてください"),
    (f"<Nifty.FGALAQ.3.347@{DOMAIN}>", "RE:Re: 望遠鏡の選び方を教えてください"),
    (f"<Nifty.FGALAQ.5.120@{DOMAIN}>", "ペルセウス座流星群の計画"),
    (f"<Nifty.Patio.GHD09012.1.12@{DOMAIN}>", "パティオを開設しました"),
    (f"<Nifty.Patio.GHD09012.1.13@{DOMAIN}>", "Re: パティオを開設しました"),
    (None, "例会の日程について"),
    ("<199805120014.JAA01234@astro.example.ac.jp>", "Observatory open house"),
]

def header(message, name):
    """The first header of that name as the file holds it, decoded from
    Shift_JIS (the reader keeps undecodable bytes as surrogates)."""
    for key, value in message.raw_items():
        if key.lower() == name.lower():
            return value.encode("ascii", "surrogateescape").decode("cp932")
    return None


def import_sample(cli, source, scratch, *settings, runs=1):
    log = scratch / "session.log"
    shutil.copy(source / "samples" / "session.log", log)
    command = [cli, "--registry", str(scratch / "registry.reg"), "--ini", str(scratch / "none.ini"),
               "--set", "MyID=GHB01234"]
    for setting in settings:
        command += ["--set", setting]
    for _ in range(runs):
        result = subprocess.run(command + [str(log)], capture_output=True, timeout=60)
        check(result.returncode == 0, f"{' '.join(command)} exited {result.returncode}: {result.stderr!r}")
    return scratch / "session.txt"


def read_messages(path):
    box = mailbox.mbox(str(path), create=False)
    try:
        return [(header(m, "Message-Id"), header(m, "Subject"), m.get_from()) for m in box]
    finally:
        box.close()


def expect_messages(path, expected, label):
    if not path.exists():
        check(False, f"{label}: no import file {path}")
        return
    found = read_messages(path)
    check(len(found) == len(expected), f"{label}: {len(found)} messages, expected {len(expected)}")
    for i, ((msgid, subject, from_line), (want_id, want_subject)) in enumerate(zip(found, expected)):
        check(msgid == want_id, f"{label} message {i + 1}: Message-Id {msgid!r}, expected {want_id!r}")
        check(subject == want_subject, f"{label} message {i + 1}: Subject {subject!r}, expected {want_subject!r}")
        check(from_line.startswith("<") and "+0900" in from_line, f"{label} message {i + 1}: From line {from_line!r}")


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    cli, source = sys.argv[1], pathlib.Path(sys.argv[2])
    with tempfile.TemporaryDirectory(prefix="logwright-mbox-") as tmp:
        tmp = pathlib.Path(tmp)

        plain = tmp / "plain"
        plain.mkdir()
        expect_messages(import_sample(cli, source, plain), SAMPLE, "fresh settings")

        # A second run appends the same messages again.
        twice = tmp / "twice"
        twice.mkdir()
        expect_messages(import_sample(cli, source, twice, runs=2), SAMPLE + SAMPLE, "two runs")

        # Subject switches: one "Re: " and the room tag on forum messages only.
        rich = tmp / "rich"
        rich.mkdir()
        tagged = []
        for msgid, subject in SAMPLE:
            if subject.startswith("RE:Re: "):
                subject = "Re: " + subject[len("RE:Re: "):]
            if msgid and msgid.startswith("<Nifty."):
                group, number = msgid[len("<Nifty."):msgid.index("@")].rsplit(".", 1)
                forum, room = group.rsplit(".", 1)
                subject = f"[{forum}:{room}:{number}] {subject}"
            tagged.append((msgid, subject))
        expect_messages(import_sample(cli, source, rich, "NoDupRe=1", "RichSubject=1"), tagged, "rich subjects")

    return summary()


if __name__ == "__main__":
    sys.exit(main())

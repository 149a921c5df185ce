#!/usr/bin/env python3
"""End to end: the command-line program imports session logs as mbox and as
Maildir, and real readers open them: Python's mailbox finds as many messages
as the Datula import holds, every message parses under email.policy.default
with nothing flagged, and its decoded subject, sender and body equal the
Datula import's decoded from CP932; notmuch indexes the Maildir, threads it
as the rooms were, and finds a message by a Japanese subject word; a body
line "From the start" survives an mbox round trip.

Usage: standard_mailbox_test.py CLI SOURCE_DIR"""
import email
import email.policy
import email.utils
import mailbox
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

from checks import check, summary

DOMAIN = "niftyserve.or.jp"
MAIL_MENU = "受信後 (1:削除  2:保存  3:返信  4:返信＋削除  5:転送  6:転送＋削除  E:終了)"

# ---------------------------------------------------------------- the logs

def sj(text):
    return text.encode("cp932")


def pad(data, width):
    return data + b" " * max(0, width - len(data))


def room_header(forum, number, name, date):
    head = b"- " + (pad(sj(forum), 10) if forum else b"")
    return head + b"MES(%02d) " % number + pad(sj(name), 30) + b" " + date + b" -"


def forum_message(number, user, handle, subject, date, time, reply=None, body=()):
    first = pad(b"%04d/%04d %s " % (number, number + 5, user) + sj(handle), 38) + sj(subject)
    second = b"    " + date + b" " + time + (b"  %04d" % reply + sj("へのコメント") if reply else b"")
    return [first, second] + [sj(line) for line in body]


def mail_message(index, handle, user, subject, date, time, body=(), gateway_header=None):
    lines = [pad(pad(sj("%3d %s" % (index, handle)), 21) + user, 38) + date + b" " + time,
             sj("    題名：" + subject)]
    if gateway_header is not None:
        lines.append(sj("----- Internet Header -----"))
        lines += gateway_header + [b""]
    return lines + [sj(line) for line in body] + [sj(MAIL_MENU), sj("＞2")]


def shapes_log():
    """A forum thread, a Patio whose owner is unknown (its identifiers have
    an empty part), plain mail with MyID empty, gateway mail with Japanese
    in its own header, characters of the NEC and IBM extensions, a long
    subject and a handle that must be quoted."""
    lines = [sj("＞GO FGALAQ"), room_header("FGALAQ", 3, "初心者の質問室", b"98/05/12"), sj("＞RD 345-")]
    lines += forum_message(345, b"GHC05678", "ほしぞら", "望遠鏡の選び方を教えてください", b"98/05/11", b"21:34",
                           body=["はじめまして。", "", "  字下げした行と①②③、㈱、～、髙﨑の文字。"])
    lines += forum_message(346, b"GHD09012", "Dr.Moon", "Re: 望遠鏡の選び方を教えてください", b"98/05/11",
                           b"23:02", reply=345, body=["> はじめまして。", "こんばんは。"])
    lines += forum_message(347, b"GHC05678", "ほしぞら",
                           "RE:Re: 望遠鏡の選び方を教えてください、とても長い件名で七十八桁を超えるように書いてあります",
                           b"98/05/12", b"07:15", reply=346, body=["ありがとうございます。"])
    lines += [sj("＞E"), sj("＞GO PATIO"), sj("ID (改行のみ：自分のパティオ)"), sj("："),
              room_header("", 1, "雑談", b"98/05/10")]
    lines += forum_message(12, b"GHD09012", "月見うさぎ", "パティオを開設しました", b"98/05/10", b"22:10",
                           body=["気軽に書き込んでください。"])
    lines += forum_message(13, b"GHB01234", "北の空", "Re: パティオを開設しました", b"98/05/12", b"00:05",
                           reply=12, body=["おめでとうございます。"])
    lines += [sj("PATIO(N)>E"), sj("＞MAIL")]
    lines += mail_message(1, "月見うさぎ", b"GHD09012", "例会の日程について", b"98/05/11", b"19:20",
                          body=["北の空さん", "来月の例会はいかがでしょうか。"])
    lines += mail_message(2, "INET GATE", b"GHA00000", "天文台の公開", b"98/05/12", b"09:15",
                          body=["天文台の特別公開のご案内です。"],
                          gateway_header=[b"Date: Tue, 12 May 1998 09:14:52 +0900",
                                          b"From: " + sj("佐藤 健二") + b" <ksato@astro.example.ac.jp>",
                                          b"Subject: " + sj("天文台の特別公開"),
                                          b"Message-Id: <199805120014.JAA01234@astro.example.ac.jp>",
                                          b"X-Mailer: " + sj("とある") + b" Mailer 2.0"])
    lines += [sj("＞OFF")]
    return b"".join(line + b"\r\n" for line in lines)


def from_lines_log():
    lines = [room_header("FGALAQ", 3, "初心者の質問室", b"98/05/12")]
    lines += forum_message(345, b"GHC05678", "ほしぞら", "From lines", b"98/05/11", b"21:34",
                           body=["From the start", ">From here", ">>From there", "From", "Fromage"])
    lines += forum_message(346, b"GHC05678", "ほしぞら", "next", b"98/05/11", b"21:35", body=["last"])
    return b"".join(line + b"\r\n" for line in lines)


def generated_log(source, path):
    sys.path.insert(0, str(source / "bench"))
    import log_generate
    return log_generate.generate(str(path), 200_000, seed=7)


# ---------------------------------------------------------------- importing

def run_import(cli, scratch, log, fmt, *settings):
    ext = {"Datula": ".txt", "mbox": ".mbox", "Maildir": ".maildir"}[fmt]
    command = [cli, "--registry", str(scratch / "registry.reg"), "--ini", str(scratch / "none.ini"),
               "--set", "ImportFormat=" + fmt, "--set", "ImpExt=" + ext]
    for setting in settings:
        command += ["--set", setting]
    result = subprocess.run(command + [str(log)], capture_output=True, timeout=120)
    check(result.returncode == 0, f"{fmt} import of {log.name} exited {result.returncode}: {result.stderr!r}")
    return log.with_suffix(ext)


def maildir_order(name):
    """Delivery order: the counter after Q in the unique name."""
    return int(re.search(r"Q(\d+)", name).group(1))


def raw_messages(path, fmt):
    if fmt == "Maildir":
        box = mailbox.Maildir(str(path), factory=None, create=False)
        return [box.get_bytes(k) for k in sorted(box.keys(), key=maildir_order)]
    box = mailbox.mbox(str(path), factory=None, create=False)
    try:
        return [box.get_bytes(k) for k in box.keys()]
    finally:
        box.close()


def unquote_mboxrd(body):
    return "\n".join(line[1:] if re.match(r">+From ", line) else line for line in body.split("\n"))


def datula_view(raw):
    """Subject, sender and body of a Datula import message, decoded from
    CP932 (with the first Subject:, as a reader takes it)."""
    msg = email.message_from_bytes(raw, policy=email.policy.compat32)

    def header(name):
        for key, value in msg.raw_items():
            if key.lower() == name.lower():
                return value.encode("ascii", "surrogateescape").decode("cp932", "replace")
        return None

    body = msg.get_payload(decode=True).decode("cp932", "replace").replace("\r\n", "\n")
    name, address = email.utils.parseaddr(header("From"))
    return header("Subject"), (name, address), body


def standard_view(raw, fmt, label):
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    defects = list(msg.defects)
    for key in msg.keys():
        for value in msg.get_all(key):
            defects += list(getattr(value, "defects", []))
    check(not defects, f"{label}: defects {defects}")
    check(len(msg.get_all("Subject") or []) == 1, f"{label}: not one Subject")
    check(msg.get_content_charset() == "utf-8", f"{label}: charset {msg.get_content_charset()}")
    ids = msg.get_all("Message-Id") or []
    check(len(ids) == 1 and re.fullmatch(r"<[^<>@\s]+@[^<>@\s]+>", str(ids[0])) is not None,
          f"{label}: Message-Id {ids}")
    check(msg["Date"] is not None and msg["Date"].datetime is not None, f"{label}: Date {msg['Date']}")
    check(msg["To"] is None or len(msg["To"].defects) == 0, f"{label}: To {msg['To']}")
    for line in raw.split(b"\n"):
        if not line:
            break
        check(len(line) <= 78, f"{label}: header line of {len(line)} columns: {line!r}")
    body = msg.get_content()
    if fmt == "mbox":
        body = unquote_mboxrd(body)
    sender = msg["From"].addresses[0]
    return str(msg["Subject"]), (sender.display_name, sender.addr_spec), body, str(ids[0]) if ids else None


def compare_with_datula(cli, scratch, log, label, *settings):
    """Imports `log` in the three formats; returns the mbox and Maildir
    views, each checked against the Datula import."""
    datula = [datula_view(raw) for raw in raw_messages(run_import(cli, scratch, log, "Datula", *settings), "Datula")]
    views = {}
    for fmt in ("mbox", "Maildir"):
        raws = raw_messages(run_import(cli, scratch, log, fmt, *settings), fmt)
        check(len(raws) == len(datula), f"{label} {fmt}: {len(raws)} messages, the Datula import {len(datula)}")
        views[fmt] = []
        for i, (raw, want) in enumerate(zip(raws, datula)):
            where = f"{label} {fmt} message {i + 1}"
            subject, sender, body, msgid = standard_view(raw, fmt, where)
            check(subject == want[0], f"{where}: Subject {subject!r}, Datula {want[0]!r}")
            check(sender == want[1], f"{where}: sender {sender!r}, Datula {want[1]!r}")
            check(body == want[2], f"{where}: body {body!r}, Datula {want[2]!r}")
            views[fmt].append((subject, sender, body, msgid, raw))
    return views


# ---------------------------------------------------------------- notmuch

def notmuch(config, *args):
    env = dict(os.environ, NOTMUCH_CONFIG=str(config), XAPIAN_CJK_NGRAM="1")
    result = subprocess.run(["notmuch", *args], capture_output=True, env=env, timeout=120)
    check(result.returncode == 0, f"notmuch {' '.join(args)}: {result.stderr!r}")
    return result.stdout.decode()


def check_notmuch(maildir, scratch, messages, threads, gateway_word=None):
    if shutil.which("notmuch") is None:
        check(False, "notmuch is not installed (scripts/install-deps.sh installs it)")
        return
    config = scratch / "notmuch-config"
    config.write_text(f"[database]\npath={maildir}\n[new]\ntags=new\n[search]\nexclude_tags=\n")
    notmuch(config, "new", "--quiet")
    count = notmuch(config, "count").strip()
    check(count == str(messages), f"notmuch counts {count} messages, expected {messages}")
    count = notmuch(config, "count", "--output=threads").strip()
    check(count == str(threads), f"notmuch counts {count} threads, expected {threads}")
    found = notmuch(config, "search", "--output=messages", "subject:望遠鏡").split()
    check(found == ["id:Nifty.FGALAQ.3.345@" + DOMAIN, "id:Nifty.FGALAQ.3.346@" + DOMAIN,
                    "id:Nifty.FGALAQ.3.347@" + DOMAIN] or sorted(found) == sorted([
                        "id:Nifty.FGALAQ.3.345@" + DOMAIN, "id:Nifty.FGALAQ.3.346@" + DOMAIN,
                        "id:Nifty.FGALAQ.3.347@" + DOMAIN]),
          f"notmuch finds {found} by a Japanese subject word")
    if gateway_word:
        found = notmuch(config, "search", "--output=messages", "subject:" + gateway_word).split()
        check(len(found) == 1, f"notmuch finds {found} for the gateway mail's subject")


# ---------------------------------------------------------------- the cases

def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    cli, source = sys.argv[1], pathlib.Path(sys.argv[2])
    with tempfile.TemporaryDirectory(prefix="logwright-standard-") as tmp:
        tmp = pathlib.Path(tmp)

        # The bundled sample and a log of every shape, with the service's
        # header lines in the body so that the Datula import has its empty
        # line and a reader can take its body apart.
        for name, data in (("sample", (source / "samples" / "session.log").read_bytes()),
                           ("shapes", shapes_log())):
            scratch = tmp / name
            scratch.mkdir()
            log = scratch / (name + ".log")
            log.write_bytes(data)
            views = compare_with_datula(cli, scratch, log, name, "NiftyHeader=1", "MyID=", "References=1")
            if name == "shapes":
                mbox_views = views["mbox"]
                ids = [v[3] for v in mbox_views]
                check(len(set(ids)) == len(ids), f"shapes: identifiers not unique: {ids}")
                patio = [v for v in mbox_views if "パティオ" in v[0]]
                check(len(patio) == 2 and patio[0][3] == "<Nifty.Patio._.1.12@niftyserve.or.jp>",
                      f"shapes: Patio identifier {patio[0][3] if patio else None}")
                reply = email.message_from_bytes(patio[1][4], policy=email.policy.default) if patio else {}
                check(patio and str(reply["In-Reply-To"]) == patio[0][3] and str(reply["References"]) == patio[0][3],
                      "shapes: the Patio reply names the repaired identifier")
                mail = email.message_from_bytes(mbox_views[5][4], policy=email.policy.default)
                check(str(mail["To"]) == "undisclosed-recipients:;", f"shapes: To {mail['To']}")
                gate = email.message_from_bytes(mbox_views[6][4], policy=email.policy.default)
                mailers = [str(v) for v in gate.get_all("X-Mailer")]
                check(mailers == ["Logwright Version 1.2b", "とある Mailer 2.0"], f"shapes: gateway X-Mailer {mailers}")
                check(str(gate["Date"]) == "Tue, 12 May 1998 09:14:52 +0900", f"shapes: gateway Date {gate['Date']}")
                # Threads: the forum room, the Patio room, and one for each mail.
                check_notmuch(log.with_suffix(".maildir"), scratch, 7, 4, "公開")
            else:
                check_notmuch(log.with_suffix(".maildir"), scratch, 8, 5)

        # A log of the benchmark generator, with the default settings too.
        scratch = tmp / "generated"
        scratch.mkdir()
        log = scratch / "generated.log"
        messages = generated_log(source, log)
        compare_with_datula(cli, scratch, log, "generated", "NiftyHeader=1", "MyID=GHB01234")
        for fmt in ("mbox", "Maildir"):
            plain = scratch / "plain"
            shutil.rmtree(plain, ignore_errors=True)
            plain.mkdir()
            shutil.copy(log, plain / "generated.log")
            raws = raw_messages(run_import(cli, plain, plain / "generated.log", fmt), fmt)
            check(len(raws) == messages, f"generated {fmt}, default settings: {len(raws)} messages of {messages}")
            for i, raw in enumerate(raws[:200]):
                standard_view(raw, fmt, f"generated {fmt} default settings message {i + 1}")

        # "From " lines in a body: quoted in the file, the same once read.
        scratch = tmp / "from"
        scratch.mkdir()
        log = scratch / "from.log"
        log.write_bytes(from_lines_log())
        path = run_import(cli, scratch, log, "mbox")
        text = path.read_bytes()
        check(b"\n>From the start\n>>From here\n>>>From there\nFrom\nFromage\n" in text,
              f"From lines quoted as mboxrd: {text!r}")
        raws = raw_messages(path, "mbox")
        check(len(raws) == 2, f"From lines: {len(raws)} messages")
        if raws:
            body = standard_view(raws[0], "mbox", "From lines")[2]
            check(body == "From the start\n>From here\n>>From there\nFrom\nFromage\n", f"From lines body {body!r}")

        # Appending: a file cut inside a message (by a program that kept no
        # journal) gets its message closed; the same log imported again adds
        # no message the file holds already.
        before = path.read_bytes()
        path.write_bytes(before[:-5])
        run_import(cli, scratch, log, "mbox")
        raws = raw_messages(path, "mbox")
        check(len(raws) == 2, f"the same log again onto a cut file: {len(raws)} messages, expected 2")
        after = path.read_bytes()
        check(after.startswith(before[:-5]) and after.endswith(b"\n\n"),
              "appending kept what the file held and closed its last message")
        # Another log: its messages the file does not hold are appended, each
        # identifier once.
        def ids(raws):
            return [email.message_from_bytes(raw)["Message-Id"] for raw in raws]
        other = scratch / "shapes.log"
        other.write_bytes(shapes_log())
        alone = ids(raw_messages(run_import(cli, scratch, other, "mbox"), "mbox"))
        held = ids(raw_messages(path, "mbox"))
        shutil.copy(path, other.with_suffix(".mbox"))
        run_import(cli, scratch, other, "mbox")
        together = ids(raw_messages(other.with_suffix(".mbox"), "mbox"))
        check(len(alone) > 0 and together == held + [i for i in alone if i not in held],
              f"another log appended: {together}")

    return summary()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes a large, realistic session log (Shift_JIS, CR LF) for the log-import
benchmark: sessions that visit forum rooms, Patios and the mail box, with
prompts, menus, noise, replies, quoted lines, blank lines and the odd long
line, in the byte columns the service uses.

usage: log_generate.py OUTPUT [--size BYTES] [--seed N]
Prints the number of messages written (the import file must hold as many)."""
import argparse
import random

SENTENCES = [
    "はじめまして、よろしくお願いします。",
    "先日の例会ではお世話になりました。",
    "月と惑星なら屈折式が扱いやすいと思います。",
    "架台がしっかりしたものを選んでください。",
    "昨夜は晴れていたので、久しぶりに木星を見ました。",
    "大赤斑がはっきり見えて感激しました。",
    "パソコン通信を始めてまだ三ヶ月ですが、毎日が楽しいです。",
    "モデムを２８．８ｋｂｐｓに買い替えたら、ログの取り込みがずいぶん速くなりました。",
    "この件については、データライブラリの１２番に詳しい資料があります。",
    "次回のオフ会は６月２０日（土）の予定です。",
    "ところで、皆さんはどんな双眼鏡をお使いですか？",
    "７×５０の双眼鏡が一台あると、星座めぐりにとても便利です。",
    "Windows 95 の TCP/IP 設定で少しはまりました。",
    "See you at the star party!",
    "ＲＥＡＤＭＥ．ＴＸＴをよく読んでからインストールしてください。",
    "以上、取り急ぎご報告まで。",
]
QUOTED = ["> " + s for s in SENTENCES[:8]]
HANDLES = ["ほしぞら", "月見うさぎ", "北の空", "すばる", "てんとう虫", "ＫＯＭＥＴ", "Orion", "銀河鉄道"]
FORUMS = ["FGALAQ", "FPCUSER", "FTRAIN", "FMUSIC", "FBOOK"]
ROOMS = ["初心者の質問室", "観測報告", "機材の部屋", "雑談", "イベント情報", "ソフトウェア", "フリートーク"]
SUBJECTS = ["望遠鏡の選び方", "ペルセウス座流星群", "例会のお知らせ", "モデムの設定", "新刊の感想",
            "オフ会の報告", "はじめまして", "質問です"]
MAIL_MENU = "受信後 (1:削除  2:保存  3:返信  4:返信＋削除  5:転送  6:転送＋削除  E:終了)"


def sj(text):
    return text.encode("cp932")


def pad(data, width):
    return data + b" " * max(0, width - len(data))


def date(rng):
    return b"%02d/%02d/%02d" % (rng.choice([96, 97, 98, 99]), rng.randint(1, 12), rng.randint(1, 28))


def time_of_day(rng):
    return b"%02d:%02d" % (rng.randint(0, 23), rng.randint(0, 59))


def user_id(rng):
    return b"%s%05d" % (rng.choice([b"GHA", b"GHB", b"HCD", b"PXE"]), rng.randint(0, 99999))


def body(rng, out):
    for _ in range(rng.randint(3, 40)):
        r = rng.random()
        if r < 0.08:
            out.append(b"")
        elif r < 0.18:
            out.append(sj(rng.choice(QUOTED)))
        elif r < 0.19:
            out.append(sj("".join(rng.choice(SENTENCES) for _ in range(rng.randint(8, 30)))))
        else:
            out.append(sj("".join(rng.choice(SENTENCES) for _ in range(rng.randint(1, 2)))))


def room(rng, out, forum, number, width):
    out.append(sj("＞MES %d" % number))
    head = b"- " + (pad(sj(forum), 10) if forum else b"")
    out.append(head + b"MES(%02d) " % number + pad(sj(rng.choice(ROOMS)), 30) + b" " + date(rng) + b" -")
    first = rng.randint(1, 9000)
    out.append(sj("＞RD %d-" % first))
    count = rng.randint(5, 25)
    for n in range(first, first + count):
        start = b"%0*d/%0*d %s " % (width, n, width, first + count, user_id(rng))
        out.append(pad(start + sj(rng.choice(HANDLES)), 38) + sj(rng.choice(["", "Re: ", "Re:Re: "]) + rng.choice(SUBJECTS)))
        line2 = b"    " + date(rng) + b" " + time_of_day(rng)
        if n > first and rng.random() < 0.6:
            line2 += b"  %0*d" % (width, rng.randint(first, n - 1)) + sj("へのコメント")
        out.append(line2)
        body(rng, out)
    out.append(sj("PATIO(N)>E" if not forum else "＞E"))
    return count


def mail(rng, out, index):
    gateway = rng.random() < 0.3
    handle = "INET GATE" if gateway else rng.choice(HANDLES)
    out.append(pad(pad(sj("%3d %s" % (index, handle)), 21) + user_id(rng), 38) + date(rng) + b" " + time_of_day(rng))
    out.append(sj("    題名：" + rng.choice(SUBJECTS)))
    if gateway:
        out.append(sj("----- Internet Header -----"))
        out.append(b"Date: Tue, 12 May 1998 09:14:52 +0900")
        out.append(b"From: someone <someone@example.ac.jp>")
        out.append(b"Message-Id: <%d.bench@example.ac.jp>" % rng.randint(1, 10 ** 9))
        out.append(b"")
    body(rng, out)
    out.append(sj(MAIL_MENU))
    out.append(sj("＞2"))


def session(rng):
    """One connection: (bytes, number of messages)."""
    out = [b"ATDT0355550123", b"CONNECT 28800/ARQ", b"", sj("■ information ■ 今月のメンテナンス予定"), b""]
    messages = 0
    # Each forum and room once a session, so that no message is read twice.
    for forum in rng.sample(FORUMS, rng.randint(1, 3)):
        out.append(sj("＞GO " + forum))
        for number in rng.sample(range(1, 21), rng.randint(1, 4)):
            messages += room(rng, out, forum, number, rng.choice([4, 5]))
    if rng.random() < 0.5:
        out += [sj("＞GO PATIO"), sj("ID (改行のみ：自分のパティオ)"), sj("：") + user_id(rng)]
        messages += room(rng, out, "", rng.randint(1, 5), 4)
    out.append(sj("＞MAIL"))
    for index in range(1, rng.randint(1, 6) + 1):
        mail(rng, out, index)
        messages += 1
    out += [sj("＞OFF"), sj("ご利用ありがとうございました。"), b"NO CARRIER"]
    return b"".join(line + b"\r\n" for line in out), messages


def base36(number, width):
    digits = b""
    for _ in range(width):
        number, digit = divmod(number, 36)
        digits = b"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[digit:digit + 1] + digits
    return digits


def made_unique(data, copy):
    """A session of the pool as its `copy`-th appearance: every forum, Patio
    owner, mail subject and Internet message id gets a mark of its own, so
    no two messages of the log are the same message (a standard mailbox
    takes a message it already holds only once)."""
    for forum in FORUMS:
        # The same length, so that the header columns stay where they are.
        data = data.replace(forum.encode("ascii"), forum[:2].encode("ascii") + base36(copy, len(forum) - 2))
    mark = base36(copy, 5)
    data = data.replace(b"\r\n" + sj("："), b"\r\n" + sj("：") + mark)
    data = data.replace(sj("題名："), sj("題名：") + mark + b" ")
    return data.replace(b".bench@", b"." + mark + b".bench@")


def generate(path, size, seed=1):
    """Writes about `size` bytes of sessions (never less); returns the
    number of messages."""
    rng = random.Random(seed)
    # A pool of distinct sessions, written in a shuffled order and each made
    # unique, keeps a gigabyte quick to make and still varied.
    pool = [session(rng) for _ in range(600)]
    written = messages = copy = 0
    with open(path, "wb") as f:
        while written < size:
            data, count = pool[rng.randrange(len(pool))]
            data = made_unique(data, copy)
            copy += 1
            f.write(data)
            written += len(data)
            messages += count
    return messages


def one_room(path, count, seed=1):
    """Writes one session that reads `count` messages in a single room, so
    that DispGraph grows one row of `count` marks; returns `count`."""
    rng = random.Random(seed)
    out = [b"ATDT0355550123", b"CONNECT 28800/ARQ", b"", sj("＞GO FGALAQ"), sj("＞MES 3"),
           b"- " + pad(sj("FGALAQ"), 10) + b"MES(03) " + pad(sj(ROOMS[0]), 30) + b" " + date(rng) + b" -",
           sj("＞RD 1-")]
    with open(path, "wb") as f:
        f.write(b"".join(line + b"\r\n" for line in out))
        for n in range(1, count + 1):
            lines = [pad(b"%06d/%06d %s " % (n, count, user_id(rng)) + sj(rng.choice(HANDLES)), 38)
                     + sj(rng.choice(SUBJECTS)),
                     b"    " + date(rng) + b" " + time_of_day(rng)]
            body(rng, lines)
            f.write(b"".join(line + b"\r\n" for line in lines))
        f.write(b"".join(line + b"\r\n" for line in [sj("＞E"), sj("＞OFF"), b"NO CARRIER"]))
    return count


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("--size", type=int, default=1 << 30)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    print(generate(args.output, args.size, args.seed))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes session.log: a short session with the service as a terminal program
saves it (Shift_JIS, CR LF). It visits a forum's rooms, a Patio and the mail
box, with prompts, menus and noise between the messages.

The columns of the service are byte columns of the Shift_JIS text, so every
header line is laid out by its encoded length."""
import pathlib


def sj(text: str) -> bytes:
    return text.encode("cp932")


def pad(text: str, width: int) -> bytes:
    data = sj(text)
    assert len(data) <= width, (text, len(data), width)
    return data + b" " * (width - len(data))


def room_header(forum: str, number: int, name: str, date: str) -> bytes:
    # Forum name (absent in a Patio), "MES(nn) ", the room name, then the
    # date in the last ten bytes before " -".
    head = b"- " + (pad(forum, 10) if forum else b"")
    return head + b"MES(%02d) " % number + pad(name, 36) + b" " + sj(date) + b" -"


def forum_header(number: int, last: int, width: int, uid: str, handle: str, subject: str,
                 date: str, time: str, reply: str = "") -> list:
    first = b"%0*d/%0*d %s " % (width, number, width, last, sj(uid))
    line1 = first + pad(handle, 38 - len(first)) + sj(subject)
    assert len(line1) >= 40
    line2 = b"    " + sj(date) + b" " + sj(time) + (b"  " + sj(reply) if reply else b"")
    return [line1, line2]


def mail_header(index: int, handle: str, uid: str, subject: str, date: str, time: str) -> list:
    line1 = pad("%3d %s" % (index, handle), 21) + pad(uid, 17) + sj(date) + b" " + sj(time)
    assert line1[38:46] == sj(date)
    return [line1, sj("    題名：") + sj(subject)]


MAIL_MENU = "受信後 (1:削除  2:保存  3:返信  4:返信＋削除  5:転送  6:転送＋削除  E:終了)"

lines = [
    sj("ATZ"),
    sj("OK"),
    sj("ATDT0355550123"),
    sj("CONNECT 9600/ARQ"),
    b"",
    sj("Host name: NIFTY"),
    sj("User-ID: GHB01234"),
    sj("Password:"),
    b"",
    sj("■ information ■ 5月のメンテナンス予定は 25日 2:00～6:00 です"),
    b"",
    sj("＞GO FGALAQ"),
    sj("ギャラクシー愛好会フォーラム（ＦＧＡＬＡＱ）へようこそ"),
    sj("  1 お知らせ  2 会議室  3 データライブラリ  E 終了"),
    sj("＞MES 3"),
    room_header("FGALAQ", 3, "初心者の質問室", "98/05/12"),
    sj("  読む発言の番号を入力してください (00340-00352)"),
    sj("＞RD 345-"),
    *forum_header(345, 352, 5, "GHC05678", "ほしぞら", "望遠鏡の選び方を教えてください",
                  "98/05/11", "21:34"),
    sj("はじめまして、ほしぞらと申します。"),
    sj("最初の一台に口径８ｃｍの屈折式と１０ｃｍの反射式で迷っています。"),
    sj("  ベランダから月と惑星を見るのが主な目的です。"),
    b"",
    sj("よろしくお願いします。"),
    *forum_header(346, 352, 5, "GHD09012", "月見うさぎ", "Re: 望遠鏡の選び方を教えてください",
                  "98/05/11", "23:02", "00345へのコメント"),
    sj("ほしぞらさん、こんばんは。"),
    sj("月と惑星なら屈折式が扱いやすいと思います。"),
    sj("> 最初の一台に口径８ｃｍの屈折式と１０ｃｍの反射式で迷っています。"),
    sj("架台がしっかりしたものを選んでください。"),
    *forum_header(347, 352, 5, "GHC05678", "ほしぞら", "RE:Re: 望遠鏡の選び方を教えてください",
                  "98/05/12", "07:15", "00346"),
    sj("月見うさぎさん、ありがとうございます。"),
    sj("屈折式にしようと思います。"),
    sj("＞E"),
    sj("＞MES 5"),
    room_header("FGALAQ", 5, "観測報告", "98/05/12"),
    *forum_header(120, 121, 5, "GHB01234", "北の空", "ペルセウス座流星群の計画",
                  "98/05/12", "01:40"),
    sj("今年の８月は新月に近いので条件が良さそうです。"),
    sj("遠征先の候補を募集します。"),
    sj("＞E"),
    sj("＞GO PATIO"),
    sj("ID (改行のみ：自分のパティオ)"),
    sj("：GHD09012"),
    sj("月見うさぎのパティオへようこそ"),
    room_header("", 1, "雑談", "98/05/10"),
    *forum_header(12, 13, 4, "GHD09012", "月見うさぎ", "パティオを開設しました",
                  "98/05/10", "22:10"),
    sj("皆さん、気軽に書き込んでください。"),
    *forum_header(13, 13, 4, "GHB01234", "北の空", "Re: パティオを開設しました",
                  "98/05/12", "00:05", "0012"),
    sj("開設おめでとうございます。"),
    sj("PATIO(N)>E"),
    sj("＞MAIL"),
    sj("  未読メールが 2 通あります"),
    mail_header(1, "月見うさぎ", "GHD09012", "例会の日程について", "98/05/11", "19:20")[0],
    mail_header(1, "月見うさぎ", "GHD09012", "例会の日程について", "98/05/11", "19:20")[1],
    sj("北の空さん"),
    sj("来月の例会は２０日の土曜日でいかがでしょうか。"),
    sj(MAIL_MENU),
    sj("＞2"),
    *mail_header(2, "INET GATE", "GHA00000", "Observatory open house", "98/05/12", "09:15"),
    sj("----- Internet Header -----"),
    sj("Date: Tue, 12 May 1998 09:14:52 +0900"),
    sj("From: Kenji Sato <ksato@astro.example.ac.jp>"),
    sj("Subject: Observatory open house"),
    sj("Message-Id: <199805120014.JAA01234@astro.example.ac.jp>"),
    b"",
    sj("天文台の特別公開のご案内です。"),
    sj("日時：６月６日（土）１３時から"),
    sj(MAIL_MENU),
    sj("＞2"),
    sj("＞OFF"),
    sj("ご利用ありがとうございました。接続時間 00:23:41"),
    sj("NO CARRIER"),
]

target = pathlib.Path(__file__).resolve().parent / "session.log"
target.write_bytes(b"".join(line + b"\r\n" for line in lines))

#!/usr/bin/env python3
"""End to end under Wine: logwright-cli.exe, with Windows' own registry,
converts the sample log and the worked posting example into files that are
byte for byte those of the Linux program; settings set with `wine reg add`
take effect; a mailbox named by a Z:\\ path is posted and its index marked
in one atomic replacement; a REG_DWORD setting is the type error; the ini
file is found beside the program; a console shows the status lines; and the
Linux program offers the accounts of a Datula run under Wine.

Usage: wine_e2e_test.py LINUX_CLI WINDOWS_CLI SOURCE_DIR
Needs WINEPREFIX (a prefix of its own) and a locale whose ANSI code page is
932 under Wine (LANG=ja_JP.UTF-8)."""
import os
import pathlib
import pty
import select
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "scripts"))
from checks import check, summary  # noqa: E402
from worked_example import worked_example  # noqa: E402
from wine_support import wine_path  # noqa: E402

linux_cli, windows_cli, source = sys.argv[1], sys.argv[2], pathlib.Path(sys.argv[3])
SETTINGS = r"HKCU\Software\Kestrel\logwright\Settings"



def wine(*args, stdin=b""):
    # Output into files, not pipes: a Wine helper process that a run starts
    # inherits them and may outlive the run, and a pipe would stay open with it.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        result = subprocess.run(["wine", *args], input=stdin, stdout=out, stderr=err, timeout=120)
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(result.args, result.returncode, out.read(), err.read())


def reg(*args):
    result = wine("reg", *args)
    assert result.returncode == 0 or args[0] == "delete", result.stderr


def run_windows(cli, *args, stdin=b""):
    return wine(cli, *args, stdin=stdin)


def run_linux(store, *args, stdin=b""):
    return subprocess.run([linux_cli, "--registry", str(store), *args], input=stdin, capture_output=True, timeout=60)


def run_on_console(*args):
    """Runs under a terminal, which Wine gives the program as its console;
    returns what the terminal received."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp("wine", ["wine", *map(str, args)])
    received = b""
    while select.select([fd], [], [], 60)[0]:
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # the terminal closed with the program
            break
        if not chunk:
            break
        received += chunk
    os.waitpid(pid, 0)
    os.close(fd)
    return received


def restart_wine_server():
    """Ends the server, which writes the registry files, and starts a lasting
    one again, as scripts/test-windows.sh starts it."""
    subprocess.run(["wineserver", "-k"], check=False)
    subprocess.run(["wineserver", "-w"], check=False)
    subprocess.run(["wineserver", "-p"], check=False)


def reset_registry():
    reg("delete", r"HKCU\Software\Kestrel", "/f")


EXPORT = worked_example(source, "kWorkedExampleExport")
UPLOAD = worked_example(source, "kWorkedExampleUpload")


def index_line(flags, block, subject, reply, size):
    return f"{flags}\t{block}\t\t\t{subject}\t\t\t\t{reply}\t\t\t\t\t\t{size}\r\n".encode()


def write_account(folder, name):
    reply = b"H: r\r\n\r\nreply text\r\nEND"
    fresh = b"H: n\r\n\r\nnew text\r\nEND"
    folder.mkdir(parents=True)
    (folder / f"{name}.mbx").write_bytes(reply.ljust(512, b"\0") + fresh)
    index = (index_line("0090", 0, "a reply", "<Nifty.fabc.3.12@niftyserve.or.jp>", len(reply)) +
             index_line("0081", 0, "sent earlier", "", len(reply)) +
             index_line("0090", 1, "a new one", "", len(fresh)))
    (folder / f"{name}.idx").write_bytes(index)
    return index


with tempfile.TemporaryDirectory(prefix="logwright-wine-") as scratch_name:
    scratch = pathlib.Path(scratch_name)
    # The program in a folder of its own, so that an ini file can lie beside it.
    bin_dir = scratch / "bin"
    bin_dir.mkdir()
    exe = bin_dir / "logwright-cli.exe"
    shutil.copy(windows_cli, exe)
    store = scratch / "linux.reg"

    # 1. The sample log, with every setting at its default: the same bytes.
    reset_registry()
    for side in ("linux", "windows"):
        (scratch / side).mkdir()
        shutil.copy(source / "samples/session.log", scratch / side / "session.log")
    linux = run_linux(store, str(scratch / "linux/session.log"))
    windows = run_windows(exe, wine_path(scratch / "windows/session.log"))
    check(linux.returncode == 0 and windows.returncode == 0,
          f"log import: exit {linux.returncode}/{windows.returncode} {windows.stderr.decode(errors='replace')}")
    linux_out = (scratch / "linux/session.txt").read_bytes()
    windows_out = (scratch / "windows/session.txt").read_bytes() if (scratch / "windows/session.txt").exists() else b""
    check(linux_out == windows_out and len(linux_out) > 1000, "log import: import files differ")
    # The status lines are the same but for the paths in them.
    check(windows.stdout.replace(wine_path(scratch / "windows").encode(), b"DIR").replace(b"\\", b"/") ==
          linux.stdout.replace(str(scratch / "linux").encode(), b"DIR"), "log import: status lines differ")
    check(("入力: " + wine_path(scratch / "windows/session.log")).encode() in windows.stdout,
          "log import: no input line in UTF-8")

    # 2. The worked posting example, the new message answered on stdin.
    for side in ("linux", "windows"):
        (scratch / side / "export.dat").write_bytes(EXPORT)
    linux = run_linux(store, str(scratch / "linux/export.dat"), stdin=b"fxyz,5\n")
    windows = run_windows(exe, wine_path(scratch / "windows/export.dat"), stdin=b"fxyz,5\r\n")
    check(windows.returncode == 0, f"posting: exit {windows.returncode} {windows.stderr.decode(errors='replace')}")
    check((scratch / "linux/export.txt").read_bytes() == UPLOAD, "posting: the Linux upload file is not the example")
    windows_upload = scratch / "windows/export.txt"
    check(windows_upload.exists() and windows_upload.read_bytes() == UPLOAD, "posting: upload files differ")

    # 3. Settings from `wine reg add` take effect: ImpExt, UpDir, RWdraft and
    # DatulaDir, the mailbox posted through Z:\ paths.
    index = write_account(scratch / "account", "draft")
    (scratch / "up").mkdir()
    for name, value in (("ImpExt", ".imp"), ("UpDir", wine_path(scratch / "up")), ("RWoutbox", "0"),
                        ("RWdraft", "1"), ("DatulaDir", wine_path(scratch / "account"))):
        reg("add", SETTINGS, "/v", name, "/t", "REG_SZ", "/d", value, "/f")
    windows = run_windows(exe, wine_path(scratch / "windows/session.log"))
    check(windows.returncode == 0 and (scratch / "windows/session.imp").read_bytes() == linux_out,
          "ImpExt from the registry was not used")
    windows = run_windows(exe, stdin=b"fxyz,7\r\n")
    check(windows.returncode == 0, f"mailbox: exit {windows.returncode} {windows.stderr.decode(errors='replace')}")
    check((scratch / "up/draft.txt").exists() and (scratch / "up/draft.txt").read_bytes() ==
          b"FABC,3\r\nRE:12\r\nSUB:a reply\r\nreply text\r\n/POST\r\nFXYZ,7\r\nSUB:a new one\r\nnew text\r\n/POST\r\n",
          "mailbox: upload file in UpDir")
    marked = index.replace(b"0090\t", b"0081\t")
    check((scratch / "account/draft.idx").read_bytes() == marked, "mailbox: index not marked")
    check(not (scratch / "account/draft.$$$").exists(), "mailbox: temporary index left behind")
    check(("入力: " + wine_path(scratch / "account") + "\\draft.mbx").encode() in windows.stdout,
          "mailbox: path not joined with a backslash")

    # 4. The ini file beside the program.
    (bin_dir / "logwright.ini").write_bytes(b"[Options]\r\nPostFormat=%Subject%%n%\r\n")
    (scratch / "windows/export.txt").unlink()
    windows = run_windows(exe, wine_path(scratch / "windows/export.dat"), stdin=b"fxyz,5\r\n")
    check(windows.returncode == 0 and (scratch / "up/export.txt").read_bytes() == b"Re: question\r\nhello\r\n",
          "the ini file beside the program was not read")

    # 5. On a console the status lines are characters (WriteConsoleW), which
    # the terminal shows in its own encoding whatever the console code page:
    # Wine's console hands them to this terminal as UTF-8.
    (scratch / "console.log").write_bytes((source / "samples/session.log").read_bytes())
    shown = run_on_console(exe, "--registry", wine_path(scratch / "console.reg"), wine_path(scratch / "console.log"))
    check("変換完了".encode() in shown and "入力: ".encode() in shown, f"console: {shown[-200:]!r}")

    # 6. A number type where a string belongs: the type error, nothing done.
    reg("add", SETTINGS, "/v", "RWdraft", "/t", "REG_DWORD", "/d", "1", "/f")
    windows = run_windows(exe)
    check(windows.returncode == 1, f"type error: exit {windows.returncode}")
    check("'RWdraft' のデータ型が不正です".encode() in windows.stderr,
          f"type error: {windows.stderr.decode(errors='replace')}")
    reset_registry()

    # 7. Datula run under Wine: its accounts, set with `wine reg add`, are what
    # the Linux program offers when its own store has none. The account's
    # folder is a Windows path, reached through the prefix's C: drive.
    prefix = pathlib.Path(os.environ["WINEPREFIX"])
    datula = r"HKCU\Software\OnSystems\Datula\Properties"
    reg("add", datula, "/v", "rootPath", "/t", "REG_SZ", "/d", r"C:\Datula\Accounts", "/f")
    reg("add", datula + r"\user1", "/v", "caption", "/t", "REG_SZ", "/d", "仕事", "/f")
    reg("add", datula + r"\user2", "/v", "caption", "/t", "REG_SZ", "/d", "home", "/f")
    shutil.rmtree(prefix / "drive_c/Datula", ignore_errors=True)
    index = write_account(prefix / "drive_c/Datula/Accounts/user1", "sent")
    # Wine writes user.reg when its server ends.
    restart_wine_server()
    user_reg = (prefix / "user.reg").read_bytes()
    check("仕事".encode("utf-16-le") not in user_reg and b"\\x4ed5\\x4e8b" in user_reg,
          "user.reg does not hold the caption as Wine escapes it")
    store = scratch / "datula.reg"
    linux = run_linux(store, "--account", "仕事", "--set", "RWoutbox=1", stdin=b"fxyz,7\n")
    check(linux.returncode == 0, f"--account under Wine: exit {linux.returncode} {linux.stderr.decode(errors='replace')}")
    account = prefix / "drive_c/Datula/Accounts/user1"
    check((account / "sent.txt").exists() and (account / "sent.txt").read_bytes() ==
          b"FABC,3\r\nRE:12\r\nSUB:a reply\r\nreply text\r\n/POST\r\nFXYZ,7\r\nSUB:a new one\r\nnew text\r\n/POST\r\n",
          "--account under Wine: upload file in the account's folder")
    check((account / "sent.idx").read_bytes() == index.replace(b"0090\t", b"0081\t"),
          "--account under Wine: index not marked")
    check((prefix / "user.reg").read_bytes() == user_reg, "Wine's registry was written")
    check("仕事".encode() not in store.read_bytes(), "the accounts were copied into the program's store")
    linux = run_linux(store, "--account", "nobody")
    check(linux.returncode == 2 and b"nobody" in linux.stderr, f"--account of no account: exit {linux.returncode}")
    # On Windows the same option reads Datula's key in the system registry.
    windows = run_windows(exe, "--account", "HOME")
    check(windows.returncode == 1 and ("入力: " + r"C:\Datula\Accounts\user2\sent.mbx").encode() in windows.stdout,
          f"--account on Windows: {windows.stdout.decode(errors='replace')}")
    reg("delete", r"HKCU\Software\OnSystems", "/f")
    shutil.rmtree(prefix / "drive_c/Datula", ignore_errors=True)

print("wine end-to-end:", end=" ")
sys.exit(summary())

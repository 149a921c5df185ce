#!/usr/bin/env python3
"""Takes the pictures of scripts/screenshots-windows.sh: logwright.exe is
started on the sample log with DispGraph on and two Datula accounts, Start
converts it, the properties dialog is shown page by page, and a dropped
posting file brings up the new-message dialog and its preview. Each window
is captured with its frame (ImageMagick's import).

Usage: screenshots_windows.py LOGWRIGHT_EXE SOURCE_DIR OUTPUT_FOLDER"""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests/windows"))
import xdnd_drop  # noqa: E402
from worked_example import worked_example  # noqa: E402

exe, source, out = map(pathlib.Path, sys.argv[1:4])


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=60).stdout.split()


def wait_for_window(name, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = xdotool("search", "--onlyvisible", "--name", name)
        if found:
            return found[0]
        time.sleep(0.1)
    raise SystemExit(f"no window {name}")


def keys(window, *names):
    xdotool("windowactivate", "--sync", window)
    xdotool("key", *names)


def shoot(window, name):
    time.sleep(0.5)  # let it paint
    subprocess.run(["import", "-frame", "-window", window, str(out / f"{name}.png")], check=True, timeout=60)
    print("wrote", out / f"{name}.png")


def reg(key, name, value):
    subprocess.run(["wine", "reg", "add", "HKCU\\" + key, "/v", name, "/t", "REG_SZ", "/d", value, "/f"],
                   capture_output=True, timeout=60)


subprocess.run(["wine", "reg", "delete", r"HKCU\Software\Kestrel", "/f"], capture_output=True, timeout=60)
reg(r"Software\Kestrel\logwright\Settings", "DispGraph", "1")
reg(r"Software\OnSystems\Datula\Properties", "rootPath", r"C:\Datula")
reg(r"Software\OnSystems\Datula\Properties\main", "caption", "メイン")
reg(r"Software\OnSystems\Datula\Properties\work", "caption", "仕事用")

with tempfile.TemporaryDirectory(prefix="logwright-shots-") as scratch_name:
    scratch = pathlib.Path(scratch_name)
    log = scratch / "0612.log"
    shutil.copy(source / "samples/session.log", log)
    posting = scratch / "export.dat"
    posting.write_bytes(worked_example(source, "kWorkedExampleExport"))
    program = subprocess.Popen(["wine", str(exe), "Z:" + str(log).replace("/", "\\")],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        main = wait_for_window("^Logwright$")
        # Start, clicked where the bar puts it.
        height = int(dict(line.split("=") for line in subprocess.run(
            ["xdotool", "getwindowgeometry", "--shell", main], capture_output=True, text=True).stdout.split())["HEIGHT"])
        xdotool("windowactivate", "--sync", main)
        xdotool("mousemove", "--window", main, 8 + 97 + 8 + 48, height - 17)
        xdotool("click", "1")
        deadline = time.monotonic() + 30
        while not (scratch / "0612.txt").exists() and time.monotonic() < deadline:
            time.sleep(0.1)
        xdotool("mousemove", 0, 0)  # no hint over the picture
        time.sleep(1)
        shoot(main, "main-window")

        keys(main, "alt+p")
        dialog = wait_for_window("のプロパティ$")
        for page in ("nifty", "datula", "header", "program"):
            shoot(dialog, f"properties-{page}")
            keys(dialog, "ctrl+Tab")
        keys(dialog, "Escape")

        xdotool("windowactivate", "--sync", main)
        xdnd_drop.drop(int(main), posting.as_uri())
        keys(main, "alt+s")
        new_message = wait_for_window("^新規メッセージ$")
        xdotool("windowactivate", "--sync", new_message)
        xdotool("type", "FGALAQ")
        shoot(new_message, "new-message")
        keys(new_message, "alt+v")
        preview = wait_for_window("^メッセージ内容$")
        shoot(preview, "preview")
        keys(preview, "Escape")
        keys(new_message, "Escape")
        keys(main, "alt+c")
        program.wait(timeout=30)
    finally:
        if program.poll() is None:
            program.kill()

#!/usr/bin/env python3
"""logwright.exe under Wine, driven from outside as a person would: it is
started on a log named on the command line, Start is clicked with the mouse,
the properties dialog is opened with a click and closed with Esc, and a log
is dropped on the window from another X client (XDND). Needs DISPLAY (an X
server with a window manager) and WINEPREFIX; xdotool does the clicks.

Usage: wine_window_test.py LOGWRIGHT_EXE SOURCE_DIR
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "scripts"))
from checks import check, summary  # noqa: E402
import xdnd_drop  # noqa: E402
from wine_support import visible_window, wait_for, wine_path, xdotool  # noqa: E402



def click(window, x, y):
    """A left click at client pixel (x, y) of the window."""
    xdotool("windowactivate", "--sync", window)
    xdotool("mousemove", "--window", window, x, y)
    xdotool("click", "1")


def reg_set(name, value):
    subprocess.run(["wine", "reg", "add", r"HKCU\Software\Kestrel\logwright\Settings", "/v", name, "/t", "REG_SZ",
                    "/d", value, "/f"], capture_output=True, timeout=60)


exe, source = map(pathlib.Path, sys.argv[1:3])
subprocess.run(["wine", "reg", "delete", r"HKCU\Software\Kestrel\logwright", "/f"], capture_output=True, timeout=60)
with tempfile.TemporaryDirectory(prefix="logwright-window-") as scratch_name:
    scratch = pathlib.Path(scratch_name)
    log = scratch / "typed.log"
    shutil.copy(source / "samples/session.log", log)
    program = subprocess.Popen(["wine", str(exe), wine_path(log)], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        main = wait_for(lambda: visible_window("^Logwright$"))
        check(main is not None, "the main window opens")
        geometry = dict(line.split("=") for line in
                        subprocess.run(["xdotool", "getwindowgeometry", "--shell", main], capture_output=True,
                                       text=True).stdout.split())
        height = int(geometry["HEIGHT"])

        # Start, clicked: the log named on the command line is converted.
        click(main, 8 + 97 + 8 + 48, height - 17)
        output = scratch / "typed.txt"
        check(wait_for(lambda: output.exists() and output.read_bytes().startswith(b"From ")),
              "a click on Start converts the log")

        # Properties, clicked, opens the dialog; Esc closes it.
        click(main, 8 + 48, height - 17)
        dialog = wait_for(lambda: visible_window("のプロパティ$"))
        check(dialog is not None, "a click on Properties opens the dialog")
        if dialog:
            xdotool("windowactivate", "--sync", dialog)
            xdotool("key", "Escape")
            check(wait_for(lambda: visible_window("のプロパティ$") is None), "Esc closes the dialog")

        # Close: the program ends.
        click(main, 8 + 2 * (97 + 8) + 48, height - 17)
        check(wait_for(lambda: program.poll() is not None), "a click on Close ends the program")
    finally:
        if program.poll() is None:
            program.kill()

    # A log dropped from another program, with ConvertNow on: converted at
    # once.
    reg_set("ConvertNow", "1")
    dropped = scratch / "dropped.log"
    shutil.copy(source / "samples/session.log", dropped)
    program = subprocess.Popen(["wine", str(exe)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        main = wait_for(lambda: visible_window("^Logwright$"))
        check(main is not None, "the main window opens again")
        if main:
            xdotool("windowactivate", "--sync", main)
            check(xdnd_drop.drop(int(main), dropped.as_uri()), "the window takes the drop")
            check(wait_for(lambda: (scratch / "dropped.txt").exists()), "a dropped log is converted at once")
            # Keys go to the active window: one sent to a window directly
            # leaves Alt held down in Wine's view of the keyboard.
            xdotool("windowactivate", "--sync", main)
            xdotool("key", "alt+c")
            check(wait_for(lambda: program.poll() is not None), "Alt+C ends the program")
    finally:
        if program.poll() is None:
            program.kill()

print("wine window test:", end=" ")
sys.exit(summary())

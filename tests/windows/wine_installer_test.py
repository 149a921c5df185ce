#!/usr/bin/env python3
"""The installer under Wine: a silent install puts both programs under
Program Files and the program into the Start menu; the installed program
starts and ends; a silent uninstall takes it all away again. Needs DISPLAY
(an X server with a window manager) and WINEPREFIX.

Usage: wine_installer_test.py MSI
"""
import os
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "scripts"))
from checks import check, summary  # noqa: E402
from wine_support import visible_window, wait_for, wine_path  # noqa: E402


def wine(*args):
    return subprocess.run(["wine", *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)


msi = wine_path(pathlib.Path(sys.argv[1]).resolve())
drive = pathlib.Path(os.environ["WINEPREFIX"]) / "drive_c"
folder = drive / "Program Files" / "Logwright"

check(wine("msiexec", "/i", msi, "/qn").returncode == 0, "the silent install succeeds")
check((folder / "logwright.exe").is_file() and (folder / "logwright-cli.exe").is_file(),
      "both programs are installed")
shortcuts = [p.name for p in drive.rglob("*.lnk") if "Start Menu" in str(p)]
check("Logwright.lnk" in shortcuts, f"the Start menu has the program ({shortcuts})")
check("Uninstall Logwright.lnk" in shortcuts, "the Start menu has the uninstaller")

program = subprocess.Popen(["wine", r"C:\Program Files\Logwright\logwright.exe"], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
try:
    window = wait_for(lambda: visible_window("^Logwright$"))
    check(window, "the installed program opens its window")
    if window:
        window = visible_window("^Logwright$")
        subprocess.run(["xdotool", "windowactivate", "--sync", window, "key", "alt+c"], timeout=60)
        check(wait_for(lambda: program.poll() is not None), "the installed program ends on Close")
finally:
    if program.poll() is None:
        program.kill()

check(wine("msiexec", "/x", msi, "/qn").returncode == 0, "the silent uninstall succeeds")
check(not folder.exists() or not any(folder.iterdir()), "the uninstall removes the programs")
check(not any("Logwright" in p.name for p in drive.rglob("*.lnk")), "the uninstall removes the shortcuts")

print("wine installer test:", end=" ")
sys.exit(summary())

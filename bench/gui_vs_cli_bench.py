#!/usr/bin/env python3
"""The desktop program against the command line on the same logs: the window
started with the log on its command line, ConvertNow and QuitWhenDone on,
under the offscreen platform, against logwright-cli. DispGraph is on for
both, so the status list grows a mark per message. Two inputs:

  - a 256 MB generated log (many rooms, many short rows of marks);
    target: the window takes at most 1.1 times as long;
  - one room of 200,000 messages (one row of 200,000 marks);
    target: at most 1.5 times as long.

The two programs run alternately; the figures are medians of wall time, with
the user CPU time beside them.

usage: gui_vs_cli_bench.py LOGWRIGHT LOGWRIGHT_CLI [--runs N] [--size BYTES]
                           [--messages N] [--data DIR] [--keep]"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import log_generate  # noqa: E402

SETTINGS = {"MyID": "GHB01234", "DispGraph": "1", "ConvertNow": "1", "QuitWhenDone": "1"}


def write_registry(path):
    with open(path, "w", newline="") as f:
        f.write("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kestrel\\logwright\\Settings]\r\n")
        for name, value in SETTINGS.items():
            f.write('"%s"="%s"\r\n' % (name, value))


def timed(command, env):
    """Wall seconds and user CPU seconds of one run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime
    start = time.perf_counter()
    status = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit("%s failed with status %d" % (command[0], status))
    return wall, resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime - before


def compare(title, log, target, args, env, registry):
    imported = os.path.splitext(log)[0] + ".txt"
    size = os.path.getsize(log)
    with open(log, "rb") as f:
        while f.read(1 << 24):
            pass
    commands = {"cli": [args.cli, "--registry", registry, log], "gui": [args.gui, log]}
    walls = {"cli": [], "gui": []}
    users = {"cli": [], "gui": []}
    for run in range(args.runs):
        sizes = {}
        # Alternate which program goes first, so neither always meets a
        # warmer cache.
        for name in ("cli", "gui") if run % 2 == 0 else ("gui", "cli"):
            write_registry(registry)
            if os.path.exists(imported):
                os.remove(imported)
            wall, user = timed(commands[name], env)
            if not os.path.exists(imported):
                sys.exit("%s wrote no import file" % name)
            sizes[name] = os.path.getsize(imported)
            walls[name].append(wall)
            users[name].append(user)
        if sizes["cli"] != sizes["gui"]:
            sys.exit("the import files differ in size: cli %d, gui %d bytes" % (sizes["cli"], sizes["gui"]))
        print("    run %d: logwright-cli %.2f s, logwright %.2f s" % (run + 1, walls["cli"][-1], walls["gui"][-1]),
              flush=True)
    os.remove(imported)
    cli, gui = statistics.median(walls["cli"]), statistics.median(walls["gui"])
    print("  %s: %.1f MB, DispGraph on, median of %d alternating runs" % (title, size / 1e6, args.runs))
    print("    logwright-cli          %6.2f s  %7.1f MB/s  (user %.2f s)"
          % (cli, size / 1e6 / cli, statistics.median(users["cli"])))
    print("    logwright (offscreen)  %6.2f s  %7.1f MB/s  (user %.2f s)"
          % (gui, size / 1e6 / gui, statistics.median(users["gui"])))
    ratio = gui / cli
    print("    window / command line: %.2f (target <= %.2f) %s" % (ratio, target, "met" if ratio <= target else "MISSED"),
          flush=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("gui")
    parser.add_argument("cli")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--size", type=int, default=256 << 20, help="bytes of the generated log")
    parser.add_argument("--messages", type=int, default=200000, help="messages of the one room")
    parser.add_argument("--data", default=os.path.join(here, "data", "gui"))
    parser.add_argument("--keep", action="store_true", help="keep the generated logs")
    args = parser.parse_args()

    os.makedirs(args.data, exist_ok=True)
    registry = os.path.join(args.data, "registry.reg")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LOGWRIGHT_REGISTRY=registry,
               XDG_CONFIG_HOME=os.path.join(args.data, "config"))
    big = os.path.join(args.data, "big.log")
    room = os.path.join(args.data, "room.log")
    try:
        if not os.path.exists(big):
            log_generate.generate(big, args.size)
        if not os.path.exists(room):
            log_generate.one_room(room, args.messages)
        compare("generated log", big, 1.1, args, env, registry)
        compare("one room of %d messages" % args.messages, room, 1.5, args, env, registry)
    finally:
        if not args.keep:
            shutil.rmtree(args.data, ignore_errors=True)


if __name__ == "__main__":
    main()

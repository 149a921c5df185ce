#!/usr/bin/env python3
"""The desktop program against the command line on the same big log: the
window started with the log on its command line, ConvertNow and QuitWhenDone
on, under the offscreen platform, against logwright-cli. DispGraph is on for
both, so the status list grows a mark per message. Prints both times and
their ratio (target: the window takes at most 1.3 times as long).

usage: gui_vs_cli_bench.py LOGWRIGHT LOGWRIGHT_CLI [--size BYTES] [--runs N] [--data DIR] [--keep]"""
import argparse
import os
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
    start = time.perf_counter()
    status = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    return time.perf_counter() - start, status


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("gui")
    parser.add_argument("cli")
    parser.add_argument("--size", type=int, default=1 << 30)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--data", default=os.path.join(here, "data", "gui"))
    parser.add_argument("--keep", action="store_true", help="keep the generated log")
    args = parser.parse_args()

    os.makedirs(args.data, exist_ok=True)
    log = os.path.join(args.data, "bench.log")
    imported = os.path.join(args.data, "bench.txt")
    registry = os.path.join(args.data, "registry.reg")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LOGWRIGHT_REGISTRY=registry,
               XDG_CONFIG_HOME=os.path.join(args.data, "config"))
    try:
        if not os.path.exists(log):
            t = time.perf_counter()
            messages = log_generate.generate(log, args.size)
            print("generated %.1f MB log with %d messages in %.1f s"
                  % (os.path.getsize(log) / 1e6, messages, time.perf_counter() - t), flush=True)
        size = os.path.getsize(log)
        with open(log, "rb") as f:
            while f.read(1 << 24):
                pass

        cli_times, gui_times = [], []
        for run in range(args.runs):
            outputs = []
            for name, command, times in (("cli", [args.cli, "--registry", registry, log], cli_times),
                                         ("gui", [args.gui, log], gui_times)):
                write_registry(registry)
                if os.path.exists(imported):
                    os.remove(imported)
                os.sync()
                seconds, status = timed(command, env)
                if status != 0:
                    sys.exit("%s failed with status %d" % (name, status))
                if not os.path.exists(imported):
                    sys.exit("%s wrote no import file" % name)
                outputs.append(os.path.getsize(imported))
                times.append(seconds)
            if outputs[0] != outputs[1]:
                sys.exit("the import files differ in size: cli %d, gui %d bytes" % tuple(outputs))
            print("  run %d: logwright-cli %.2f s, logwright %.2f s" % (run + 1, cli_times[-1], gui_times[-1]),
                  flush=True)
    finally:
        if not args.keep:
            shutil.rmtree(args.data, ignore_errors=True)

    cli, gui = statistics.median(cli_times), statistics.median(gui_times)
    print("window benchmark: %.1f MB log, DispGraph on, %d runs (median)" % (size / 1e6, args.runs))
    print("  logwright-cli          %6.2f s  %7.1f MB/s" % (cli, size / 1e6 / cli))
    print("  logwright (offscreen)  %6.2f s  %7.1f MB/s" % (gui, size / 1e6 / gui))
    ratio = gui / cli
    print("  window / command line time ratio: %.2f (target <= 1.30) %s" % (ratio, "met" if ratio <= 1.3 else "MISSED"))


if __name__ == "__main__":
    main()

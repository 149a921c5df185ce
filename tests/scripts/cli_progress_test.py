#!/usr/bin/env python3
"""End to end: logwright-cli shows a progress line on standard error when
that is a terminal (a pseudo-terminal here), rewritten in place and cleared
by the end, and writes none when standard error is a pipe.

Usage: cli_progress_test.py CLI SOURCE_DIR"""
import os
import pathlib
import pty
import subprocess
import sys
import tempfile



def run(cli, log, registry, stderr_on_terminal):
    """Standard output and standard error of one import of `log`."""
    output = log.with_suffix(".txt")
    if output.exists():
        output.unlink()
    command = [cli, "--registry", str(registry), "--set", "DispGraph=1", str(log)]
    if not stderr_on_terminal:
        done = subprocess.run(command, capture_output=True)
        return done.returncode, done.stdout, done.stderr
    leader, follower = pty.openpty()
    # Standard output to a file, so that the program never waits on it
    # while the terminal is read.
    stdout_file = tempfile.TemporaryFile()
    process = subprocess.Popen(command, stdout=stdout_file, stderr=follower)
    os.close(follower)
    stderr = b""
    while True:
        try:
            chunk = os.read(leader, 4096)
        except OSError:  # the program has closed its end
            break
        if not chunk:
            break
        stderr += chunk
    os.close(leader)
    status = process.wait()
    stdout_file.seek(0)
    return status, stdout_file.read(), stderr


def main():
    cli, source = sys.argv[1], pathlib.Path(sys.argv[2])
    sample = (source / "samples" / "session.log").read_bytes()
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        log = pathlib.Path(scratch) / "big.log"
        log.write_bytes(sample * (3 * 1024 * 1024 // len(sample) + 1))  # three megabytes
        registry = pathlib.Path(scratch) / "registry.reg"

        status, stdout, stderr = run(cli, log, registry, True)
        if status != 0:
            failures.append("terminal run failed with %d: %r" % (status, stderr))
        if not (stderr.startswith(b"\r") and b"% " in stderr and b" MB of " in stderr):
            failures.append("no progress line on the terminal: %r" % stderr[:200])
        # Blanked at the end: the last thing written is a line of blanks.
        if not (stderr.endswith(b"\r") and stderr.rstrip(b"\r").rsplit(b"\r", 1)[-1].strip(b" ") == b""):
            failures.append("the progress line is not cleared at the end: %r" % stderr[-80:])
        if b"\r" in stdout or "変換完了".encode() not in stdout:
            failures.append("standard output is not the plain status list")

        status, stdout, stderr = run(cli, log, registry, False)
        if status != 0 or stderr != b"":
            failures.append("a pipe got something on standard error: %r" % stderr[:200])

    for failure in failures:
        print("FAIL:", failure)
    print("cli_progress_test: %d failed" % len(failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

"""What the tests under Wine share besides the counting check of
tests/scripts/checks.py: Wine's name for a Linux path, waiting for a state
to come, and finding a window on the X display through xdotool."""
import subprocess
import time


def wine_path(path):
    """The Z: drive path Wine gives a Linux path."""
    return "Z:" + str(path).replace("/", "\\")


def wait_for(condition, seconds=30):
    """Polls condition until it gives something true or time runs out; gives
    its last answer."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    return condition()


def xdotool(*args):
    result = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=60)
    return result.stdout.split()


def visible_window(name):
    found = xdotool("search", "--onlyvisible", "--name", name)
    return found[0] if found else None

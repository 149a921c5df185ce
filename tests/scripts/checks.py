"""What the script tests share: a check that counts instead of stopping at
the first failure, and the closing line that ctest and CI read."""

passed = 0
failed = 0


def check(condition, what):
    global passed, failed
    if condition:
        passed += 1
    else:
        failed += 1
        print("FAIL:", what)


def summary():
    """Prints "N passed, N failed" and returns the exit status."""
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0

#!/usr/bin/env bash
# The Windows part of the tests: cross-builds logwright-cli.exe, logwright.exe,
# the installer and the Windows tests with MinGW-w64 and runs them under
# Wine, in a fresh Wine prefix with a Japanese locale (so that Windows' ANSI
# code page is 932, as on a Japanese Windows), inside an X server of its own
# with a window manager. The end-to-end test compares the .exe's output with
# that of the Linux program in LINUX_BUILD (default build/release); the
# window is then driven from outside as a person would, and the installer
# installed.
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=${1:-build/release}
dir=build/windows
start=$(date +%s)

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
cmake --build "$dir" -j "$(nproc)"
cp "$dir/cli/logwright-cli.exe" "$dir/app/win32/logwright.exe" "$dir/"

source scripts/wine-session.sh
use_japanese_locale "$PWD/$dir/locale"
export WINEPREFIX="$PWD/$dir/wineprefix" WINEARCH=win64 WINEDEBUG=-all

start_wine_display
trap 'wineserver -k 2>/dev/null || true; stop_wine_display' EXIT

rm -rf "$WINEPREFIX"
# No Mono or Gecko: console programs need neither, and nothing is fetched.
WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d" wineboot -i >/dev/null 2>&1
wineserver -w
booted=$(date +%s)
# One server for every run (the end-to-end test starts it the same way): a
# server, or a helper, that a run started would hold the test's output pipes
# open until it lingered out.
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1 || true

ctest --test-dir "$dir" --output-on-failure
python3 tests/windows/wine_e2e_test.py "$linux_build/cli/logwright-cli" "$dir/cli/logwright-cli.exe" .
python3 tests/windows/wine_window_test.py "$dir/logwright.exe" .
python3 tests/windows/wine_installer_test.py "$dir"/logwright-*.msi

end=$(date +%s)
echo "Windows part: $((end - start)) s in all ($((booted - start)) s build and fresh prefix, $((end - booted)) s tests under Wine)"

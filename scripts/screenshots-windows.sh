#!/usr/bin/env bash
# Every window of logwright.exe and every page of its properties dialog, as
# PNG files, under Wine on a virtual X screen with a window manager, in a
# Wine prefix of their own with a Japanese locale:
#   scripts/screenshots-windows.sh [BUILD_DIR] [OUTPUT_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/windows}
out=${2:-build/screenshots-windows}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
cmake --build "$build" --target logwright >/dev/null

source scripts/wine-session.sh
use_japanese_locale "$PWD/$build/locale"
export WINEPREFIX="$PWD/$build/screenshot-prefix" WINEARCH=win64 WINEDEBUG=-all
start_wine_display
trap 'wineserver -k 2>/dev/null || true; stop_wine_display' EXIT
if [ ! -d "$WINEPREFIX" ]; then
  WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d" wineboot -i >/dev/null 2>&1
  wineserver -w
fi
mkdir -p "$out"
python3 scripts/screenshots_windows.py "$build/app/win32/logwright.exe" . "$out"

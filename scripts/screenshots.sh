#!/usr/bin/env bash
# Renders every window and every page of the properties dialog to PNG files
# on a virtual X screen, under a Japanese locale:
#   scripts/screenshots.sh [BUILD_DIR] [OUTPUT_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
out=${2:-build/screenshots}
cmake --build "$build" --target logwright_screenshots >/dev/null
LANG=ja_JP.UTF-8 LC_ALL= xvfb-run -a -s "-screen 0 1024x768x24" \
  "$build/app/gui/logwright_screenshots" "$out" samples/session.log

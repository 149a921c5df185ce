#!/usr/bin/env bash
# Opens and closes the window several times under a real window manager
# (openbox on a virtual X screen) with a fresh store, opening and closing the
# properties dialog on the way, and prints the main window's and the
# dialog's saved placement after each close. Every line must be the same.
#   scripts/placement-check.sh [BUILD_DIR] [TIMES]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
times=${2:-3}
program="$PWD/$build/app/gui/logwright"
work=$(mktemp -d)
display=:$((90 + RANDOM % 9))

cleanup() {
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5

export LOGWRIGHT_REGISTRY="$work/registry.reg"
placement() {
  # Height Width Top Left of both windows, as stored.
  tr -d '\r' <"$LOGWRIGHT_REGISTRY" | awk '/MainForm]|PropertyForm]/{s=$0} /^"(Height|Width|Top|Left)"/{if(s!="")printf "%s ", $0} END{print ""}' |
    sed 's/"//g'
}
for run in $(seq "$times"); do
  "$program" 2>/dev/null &
  pid=$!
  window=$(xdotool search --sync --onlyvisible --name '^Logwright$' | head -1)
  sleep 0.5  # let the window manager settle the frame
  xdotool windowactivate --sync "$window" key alt+p
  xdotool search --sync --onlyvisible --name 'Logwright .+' >/dev/null
  sleep 0.3
  xdotool key Escape
  sleep 0.3
  xdotool windowactivate --sync "$window" key Return
  wait "$pid"
  echo "close $run: $(placement)"
done

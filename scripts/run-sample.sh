#!/usr/bin/env bash
# Copies the bundled sample log into a scratch folder and converts it with the
# command-line program, showing the status lines, where the result went and
# the first lines of the result.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cli="$build/cli/logwright-cli"
[ -x "$cli" ] || cli="$build/logwright-cli"
if [ ! -x "$cli" ]; then
  echo "No logwright-cli under $build: build first (make build)." >&2
  exit 1
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/logwright-sample-XXXXXX")
cp samples/session.log "$scratch/"
# A settings store of its own, so that the sample leaves yours alone.
store="$scratch/registry.reg"

# Shift_JIS text made readable on this terminal.
show() { iconv -f CP932 -t UTF-8 2>/dev/null || cat; }

gui="$build/app/gui/logwright"
if { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; } && [ -x "$gui" ] && [ "${LOGWRIGHT_NO_WINDOW:-}" = "" ]; then
  # With a display: the window, converting the sample at once.
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrel\\logwright\\Settings]\n"ConvertNow"="1"\n' >"$store"
  echo "Scratch folder: $scratch"
  echo "Opening the window on $scratch/session.log; the import file goes to $scratch/session.txt."
  echo "(Set LOGWRIGHT_NO_WINDOW=1 for the command-line run instead.)"
  exec env LOGWRIGHT_REGISTRY="$store" "$gui" "$scratch/session.log"
fi

echo "Scratch folder: $scratch"
echo "Input:          $scratch/session.log (a session log of the NIFTY service, Shift_JIS)"
echo
echo "\$ logwright-cli --registry $store $scratch/session.log"
set +e
"$cli" --registry "$store" "$scratch/session.log" </dev/null
status=$?
set -e
echo

if [ $status -ne 0 ]; then
  echo "The conversion failed (exit status $status); the message above says why."
  exit $status
fi

result="$scratch/session.txt"
messages=$(grep -c '^From ' "$result" || true)
echo "Result: $result"
echo "        $(wc -c <"$result") bytes, $messages messages for Datula to import (Shift_JIS, CR LF)."
echo
echo "The first message, as Datula will read it:"
echo "----------------------------------------------------------------------"
awk 'NR > 1 && /^From / { exit } { print }' "$result" | tr -d '\r' | show
echo "----------------------------------------------------------------------"
echo
echo "Converting the same log again appends its messages a second time."
echo "Settings used: the defaults; see README.md for the settings file and --set."

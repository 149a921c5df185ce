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

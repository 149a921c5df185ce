#!/usr/bin/env bash
# Copies the bundled sample log into a scratch folder and converts it with the
# command-line program, showing the status lines and where the result went.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/logwright-sample-XXXXXX")
cp samples/*.log "$scratch"/
export LOGWRIGHT_REGISTRY="$scratch/registry.reg"
echo "Scratch folder: $scratch"
for log in "$scratch"/*.log; do
  "$build/logwright-cli" "$log"
done
echo
echo "Import file(s) written:"
ls -l "$scratch"/*.txt 2>/dev/null || echo "  (none)"

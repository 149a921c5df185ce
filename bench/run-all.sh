#!/usr/bin/env bash
# Runs every benchmark against one build and prints their figures:
#   bench/run-all.sh BUILD_DIR
# The data they generate lives under bench/data/ and is removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}
cli="$build/cli/logwright-cli"
gui="$build/app/gui/logwright"

echo "== Japanese code conversion against nkf and iconv (100 MB each)"
"$build/bench/encoding_convert_bench"
echo
echo "== Log import of a 1 GB log against cp and cat"
python3 bench/log_import_bench.py "$cli"
echo
echo "== Log import as an mbox file against the Datula import, 256 MB log"
python3 bench/mbox_import_bench.py "$cli"
echo
echo "== Posting a 100 MB EUC-JP and ISO-2022-JP mailbox body against iconv and nkf (whole processes)"
python3 bench/posting_convert_bench.py "$cli"
echo
echo "== Mailbox posting: 10 MB against 1 GB mailbox, same waiting entries"
python3 bench/mailbox_bench.py "$cli"
echo
echo "== Big and hostile inputs: memory follows the longest line, not the file"
python3 bench/hostile_inputs.py "$cli"
echo
echo "== Durability: a 1 GB import and a small run, synced against not synced"
python3 bench/durability_bench.py "$cli"
if [ -x "$gui" ]; then
  echo
  echo "== Status list cost per call with 10 and 1,000,000 lines"
  QT_QPA_PLATFORM=offscreen "$build/app/gui/gui_status_bench"
  echo
  echo "== The window against the command line: a 256 MB log, and one room of 200,000 messages"
  python3 bench/gui_vs_cli_bench.py "$gui" "$cli"
fi

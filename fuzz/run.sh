#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and gives each
# the same number of seconds on a copy of its seed corpus. A crash, leak,
# timeout or broken invariant stops the script with the failing input saved
# under fuzz/corpus-work/<target>/.
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
build=build/fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLOGWRIGHT_FUZZ=ON -DLOGWRIGHT_GUI=OFF -DLOGWRIGHT_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

passed=0
failed=0
for t in "${targets[@]}"; do
  work=fuzz/corpus-work/$t
  mkdir -p "$work"
  [ -d "fuzz/corpus/$t" ] && cp -n fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
  # Earlier failures are regression inputs: every one must now pass.
  if [ -d "fuzz/regressions/$t" ] && ls fuzz/regressions/"$t"/* >/dev/null 2>&1; then
    "$build/fuzz/$t" -runs=0 fuzz/regressions/"$t"/* >/dev/null 2>&1 || { echo "FAIL $t (regression input)"; failed=$((failed+1)); continue; }
  fi
  log=$(mktemp)
  if ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
       -max_len=65536 -artifact_prefix="$work/" -print_final_stats=1 "$work" >"$log" 2>&1; then
    stats=$(grep -E 'stat::number_of_executed_units|cov:' "$log" | tail -2 | tr '\n' ' ')
    echo "ok   $t ${seconds}s: $stats"
    passed=$((passed+1))
  else
    echo "FAIL $t (see $work for the input)"
    tail -40 "$log"
    failed=$((failed+1))
  fi
  rm -f "$log"
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

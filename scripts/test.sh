#!/usr/bin/env bash
# Builds and runs every test twice: optimised, and under AddressSanitizer with
# UndefinedBehaviorSanitizer (that one without the vectorised paths, so the
# scalar fallbacks are tested too); then the Windows programs under Wine.
# Then gives each fuzz target a short run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

run_config() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_config build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOGWRIGHT_GUI=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_config build/asan -DCMAKE_BUILD_TYPE=Debug -DLOGWRIGHT_SANITIZE=ON -DLOGWRIGHT_GUI=ON -DLOGWRIGHT_SIMD=OFF
scripts/test-windows.sh build/release

if [ -x fuzz/run.sh ]; then
  fuzz/run.sh "${FUZZ_SMOKE_SECONDS:-20}"
fi

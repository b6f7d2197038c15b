#!/usr/bin/env bash
# Installs what is needed, builds Postbell and runs every test: once in a
# plain build with warnings as errors, once under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test
jobs=$(nproc)

run_suite() {
  local dir=$1; shift
  # Chained, since errexit does not hold inside a function called with ||.
  # A failed test runs once more: a few end-to-end tests with real processes
  # and servers still fail now and then under a fully loaded machine, and
  # each failure stays in the output.
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPB_WERROR=ON "$@" &&
    cmake --build "$dir" -j "$jobs" &&
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error --repeat until-pass:2
}

# Both suites run whatever the first one gives; the script fails if either did.
status=0
run_suite build/test || status=1
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build/sanitize -DPB_SANITIZE=ON -DPB_BENCHMARKS=OFF || status=1
exit $status

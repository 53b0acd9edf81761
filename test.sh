#!/usr/bin/env bash
# Installs what is missing, builds the debug build (AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# every test with ctest; then builds the threaded pieces under ThreadSanitizer and runs their tests.
set -euo pipefail
cd "$(dirname "$0")"

scripts/deps.sh test

jobs=$(nproc 2>/dev/null || echo 2)
echo "== Building the debug build (build/dev)"
cmake --preset dev >/dev/null
cmake --build build/dev -j "$jobs"

echo "== Running the tests"
ctest --preset dev -j "$jobs"

echo "== Threaded tests under ThreadSanitizer (build/tsan)"
cmake --preset tsan >/dev/null
cmake --build build/tsan -j "$jobs" --target engine_tests
TSAN_OPTIONS="halt_on_error=1" build/tsan/tests/engine_tests --gtest_filter='Threaded*'

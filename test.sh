#!/usr/bin/env bash
# Installs what is missing, builds the debug build (AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# every test with ctest; then builds the threaded pieces under ThreadSanitizer and runs their tests; then
# builds the browser build (build/web) and plays it in headless chromium; then, when clang-14 is
# installed, runs every fuzz target for a few seconds.
set -euo pipefail
cd "$(dirname "$0")"

scripts/deps.sh test

echo "== Layering: engine/ includes nothing from game/ or app/"
scripts/check-layers.sh

jobs=$(nproc 2>/dev/null || echo 2)
echo "== Building the debug build (build/dev)"
cmake --preset dev >/dev/null
cmake --build build/dev -j "$jobs"

echo "== Running the tests"
log=build/dev/ctest-output.txt
ctest --preset dev -j "$jobs" | tee "$log"
total=$(sed -n 's/.* tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n1)

echo "== Each test binary whole, in one process (a test that leaves shared state behind shows here)"
for suite in engine_tests game_tests app_tests; do
  build/dev/tests/$suite --gtest_brief=1
done

echo "== Threaded tests under ThreadSanitizer (build/tsan)"
cmake --preset tsan >/dev/null
cmake --build build/tsan -j "$jobs" --target engine_tests game_tests
TSAN_OPTIONS="halt_on_error=1" build/tsan/tests/engine_tests --gtest_filter='Threaded*' | tee build/tsan/threaded.txt
# The game's main-thread queue and the ad service over the network's thread.
TSAN_OPTIONS="halt_on_error=1" build/tsan/tests/game_tests --gtest_filter='Threaded*:AdService*' |
  tee build/tsan/threaded-game.txt
threaded=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' build/tsan/threaded.txt | tail -n1)
threadedGame=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' build/tsan/threaded-game.txt | tail -n1)
threaded=$(( ${threaded:-0} + ${threadedGame:-0} ))

echo "== The browser build in headless chromium (build/web; its libraries are built once, then cached)"
scripts/build-web.sh
# Debian's python3, which has the DevTools driver's websocket and the image comparison.
/usr/bin/python3 tests/web/web_test.py build/web build/dev/seatmates | tee build/web/browser-tests.txt
browser=$(grep -c '^ok: ' build/web/browser-tests.txt || true)

fuzzed=0
if command -v clang++-14 >/dev/null; then
  echo "== Short fuzz runs of every fuzz target (build/fuzz; tools/fuzz.sh SECONDS runs them longer)"
  # From the seeds alone, so a corpus grown by long runs does not make this slow.
  rm -rf build/fuzz/short-corpus
  FUZZ_CORPUS=build/fuzz/short-corpus tools/fuzz.sh 3 | tee build/fuzz-short.txt
  fuzzed=$(grep -c ': ok,' build/fuzz-short.txt || true)
fi

# Reached only when everything passed (any failure stops the script above).
echo "tests: $(( ${total:-0} + ${threaded:-0} + ${browser:-0} + ${fuzzed:-0} )) passed, 0 failed"

#!/usr/bin/env bash
# The long crash test: KILLS SIGKILLs of the headless autoplay (inside the store's syncs, in torn
# writes, at random moments and right after wins, with every win's coins counted exactly), split over SHARDS data folders run side by side, each checked after
# every kill as the suite's CrashKills test does. Uses build/dev (run ./test.sh or build it first);
# SEATMATES_BIN=build/release/seatmates plays the optimised game instead.
# Usage: tools/crash_kills.sh [KILLS] [SHARDS]   e.g. tools/crash_kills.sh 1000 4
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${1:-1000}
shards=${2:-4}
if ! [[ "$kills" =~ ^[0-9]+$ && "$shards" =~ ^[0-9]+$ ]] || [ "$shards" -lt 1 ] || [ "$kills" -lt "$shards" ]; then
  echo "usage: tools/crash_kills.sh [KILLS] [SHARDS] (whole numbers, KILLS at least SHARDS)" >&2
  exit 2
fi
tests=build/dev/tests/app_tests
[ -x "$tests" ] || { echo "build the tests first: cmake --preset dev && cmake --build build/dev" >&2; exit 2; }
mkdir -p build/crash
start=$(date +%s)
pids=()
for s in $(seq 1 "$shards"); do
  n=$(( kills / shards + (s <= kills % shards ? 1 : 0) ))
  SEATMATES_CRASH_KILLS=$n SEATMATES_CRASH_SEED=$(( 1000 + s )) SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "$tests" --gtest_filter='CrashKills.*' >"build/crash/shard-$s.txt" 2>&1 &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
grep -h '^crash kills:' build/crash/shard-*.txt
awk '/^crash kills:/ { for (i = 1; i <= NF; i++) { if ($(i) == "corrupt,") c += $(i-1); if ($(i) == "mixed,") m += $(i-1);
       if ($(i) == "checked:") k += $(i-2); if ($(i) == "of") d += $(i-1) } }
     END { printf "total: %d kills, %d records checked, %d corrupt, %d mixed\n", d, k, c, m }' build/crash/shard-*.txt
echo "took $(( $(date +%s) - start )) s; logs in build/crash/"
[ "$status" -eq 0 ] || { echo "a shard failed: see build/crash/shard-*.txt"; exit 1; }

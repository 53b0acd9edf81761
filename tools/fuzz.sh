#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each (default 60) on the fuzz build (clang-14, libFuzzer, ASan,
# UBSan), building it first. Corpora grow under build/fuzz/corpus/<target>, seeded from
# fuzz/corpora/<name>; a crash leaves its input under build/fuzz/crashes/ and fails the script.
# Usage: tools/fuzz.sh [SECONDS] [TARGET...]   e.g. tools/fuzz.sh 600   or   tools/fuzz.sh 5 fuzz_level
#        FUZZ_PARALLEL=6 tools/fuzz.sh 600   runs six targets at once
#        FUZZ_CORPUS=DIR keeps the growing corpora under DIR instead of build/fuzz/corpus
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: tools/fuzz.sh [SECONDS] [TARGET...] (SECONDS a whole number, 1 or more)" >&2
  exit 2
fi
if ! command -v clang++-14 >/dev/null; then
  echo "tools/fuzz.sh needs clang-14 (scripts/deps.sh test installs it)" >&2
  exit 2
fi
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j "$jobs" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in build/fuzz/fuzz/fuzz_*; do [ -x "$t" ] && targets+=("$(basename "$t")"); done
fi
mkdir -p build/fuzz/crashes build/fuzz/logs
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# FUZZ_PARALLEL=N runs up to N targets side by side (default 1: one after another).
parallel=${FUZZ_PARALLEL:-1}
run_target() {
  local t=$1 name seeds corpus log start runs
  name=${t#fuzz_}
  seeds=fuzz/corpora/$name
  [ "$name" = level_structured ] && seeds=fuzz/corpora/level
  corpus=${FUZZ_CORPUS:-build/fuzz/corpus}/$t
  mkdir -p "$corpus"
  local dict=()
  [ -f "fuzz/dicts/$name.dict" ] && dict=(-dict="fuzz/dicts/$name.dict")
  [ "$name" = level_structured ] && dict=(-dict=fuzz/dicts/level.dict)
  log=build/fuzz/logs/$t.txt
  start=$(date +%s)
  # -max_len fits the largest authored level; -timeout flags a single input that runs away.
  if build/fuzz/fuzz/"$t" "$corpus" "$seeds" "${dict[@]}" -max_total_time="$seconds" -timeout=60 \
       -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix=build/fuzz/crashes/"$t"- \
       >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
    echo "$t: ok, ${runs:-?} inputs in $(( $(date +%s) - start )) s"
  else
    echo "$t: FAILED after $(( $(date +%s) - start )) s; see $log and build/fuzz/crashes/"
    grep -m3 -E 'ERROR|runtime error|deadly signal' "$log" || true
    return 1
  fi
}
failed=()
pending=()
for t in "${targets[@]}"; do
  if [ "$parallel" -le 1 ]; then
    run_target "$t" || failed+=("$t")
    continue
  fi
  run_target "$t" >"build/fuzz/logs/$t.result" &
  pending+=("$t:$!")
  if [ ${#pending[@]} -ge "$parallel" ] || [ "$t" = "${targets[-1]}" ]; then
    for p in "${pending[@]}"; do
      wait "${p#*:}" || failed+=("${p%%:*}")
      cat "build/fuzz/logs/${p%%:*}.result"
    done
    pending=()
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz targets that failed: ${failed[*]}"; exit 1; }

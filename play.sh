#!/usr/bin/env bash
# Installs what is missing, builds the optimised game and opens its window. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"

scripts/deps.sh play

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release >/dev/null
cmake --build build/release -j "$jobs" --target seatmates

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --headless "* ]]; then
  echo "There is no display to open the game window on, so run the game headless instead:"
  echo "  build/release/seatmates --headless --script examples/level1.txt"
  exit 1
fi
exec build/release/seatmates "$@"

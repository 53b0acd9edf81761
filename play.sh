#!/usr/bin/env bash
# Installs what is missing, builds the optimised game and opens its window. Extra arguments go to the game.
#   ./play.sh --web [--port N] [--host ADDRESS]
# builds the browser build instead (build/web) and serves it on http://127.0.0.1:8080/ (or the port and
# address given) until Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")"

if [ "${1:-}" = "--web" ]; then
  shift
  port=8080
  host=127.0.0.1
  while [ $# -gt 0 ]; do
    case "$1" in
      --port) [ $# -ge 2 ] || { echo "error: --port needs a number" >&2; exit 2; }; port=$2; shift 2 ;;
      --port=*) port=${1#--port=}; shift ;;
      --host) [ $# -ge 2 ] || { echo "error: --host needs an address" >&2; exit 2; }; host=$2; shift 2 ;;
      --host=*) host=${1#--host=}; shift ;;
      *) echo "error: ./play.sh --web takes --port N and --host ADDRESS, not \"$1\"" >&2; exit 2 ;;
    esac
  done
  [[ "$port" =~ ^[0-9]+$ ]] || { echo "error: --port $port is not a number" >&2; exit 2; }
  scripts/build-web.sh
  exec python3 tools/serve_web.py --dir build/web --port "$port" --host "$host"
fi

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

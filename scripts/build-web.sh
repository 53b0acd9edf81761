#!/usr/bin/env bash
# Builds the browser build into build/web: its libraries first (once, scripts/deps-web.sh), then the
# web preset. Used by ./play.sh --web and ./test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(scripts/deps-web.sh | tail -n1)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -gt 4 ] && jobs=4
export NODE_PATH=/usr/share/nodejs
SEATMATES_WEB_DEPS=$prefix cmake --preset web -DSEATMATES_WEB_DEPS="$prefix" >/dev/null
cmake --build build/web -j "$jobs"

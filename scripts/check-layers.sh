#!/usr/bin/env bash
# The layers keep their order: engine/ includes nothing from game/ or app/, game/ nothing from app/.
# Prints every offending include with its file and line; exit code 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
check() {  # folder, pattern of forbidden include roots, what it may not include
  local hits
  hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($2)/" "$1" --include='*.cpp' \
           --include='*.hpp' --include='*.h' --include='*.c' || true)
  if [ -n "$hits" ]; then
    echo "layering: $1 must not include $3:" >&2
    echo "$hits" >&2
    status=1
  fi
}
check engine 'game|app' "game/ or app/ headers"
check game 'app' "app/ headers"
[ $status -eq 0 ] && echo "layering: engine/ includes nothing above it; game/ nothing from app/"
exit $status

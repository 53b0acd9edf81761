#!/usr/bin/env bash
# The layers keep their order: engine/ includes nothing from game/ or app/, game/ nothing from app/, and
# inside game/ a folder includes only folders below it in this order (lowest first):
#
#   data < solver < puzzle < player < audio < popups < features < flow < scene
#   features: hints, ads, setpieces, tutorial, settings, editor (side by side: no feature includes another)
#
# What a lower folder must tell a higher one, it raises as an event; the higher one subscribes.
# Prints every offending include with its file and line; exit code 1 when there is one.
# Usage: check-layers.sh [ROOT]   (ROOT defaults to the repository this script lives in)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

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

# The rank of each game/ folder; folders of one rank are features and may not include each other.
# Files directly in game/ belong to the scene's rank. A new folder must be given its rank here.
ranks='data 1
solver 2
puzzle 3
player 4
audio 5
popups 6
hints 7
ads 7
setpieces 7
tutorial 7
settings 7
editor 7
flow 8
scene 9
. 9'

game_hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"game/' game --include='*.cpp' \
              --include='*.hpp' --include='*.h' --include='*.c' || true)
bad=$(awk -v ranks="$ranks" '
  BEGIN {
    n = split(ranks, lines, "\n")
    for (i = 1; i <= n; i++) { split(lines[i], f, " "); rank[f[1]] = f[2] }
  }
  function folder(path,   parts, k) {  # game/X/... -> X, game/File -> .
    k = split(path, parts, "/")
    return k > 2 ? parts[2] : "."
  }
  {
    file = $0; sub(/:.*/, "", file)
    inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
    from = folder(file); to = folder(inc)
    if (from == to) next
    if (!(from in rank)) { print $0 "   (game/" from "/ has no rank in scripts/check-layers.sh)"; next }
    if (!(to in rank)) { print $0 "   (game/" to "/ has no rank in scripts/check-layers.sh)"; next }
    if (rank[to] < rank[from]) next
    why = rank[to] == rank[from] ? "two features include each other" : "runs up: " from " is below " to
    print $0 "   (" why ")"
  }' <<<"$game_hits")
if [ -n "$bad" ]; then
  echo "layering: inside game/ a folder includes only folders below it" \
       "(data < solver < puzzle < player < audio < popups < features < flow < scene):" >&2
  echo "$bad" >&2
  status=1
fi
[ $status -eq 0 ] && echo "layering: engine/ includes nothing above it; game/ nothing from app/; game/ folders in order"
exit $status

#!/usr/bin/env bash
# scripts/check-layers.sh on a copy of the tree: the tree as it is passes, and each injected include that
# runs against the order is refused with its file named.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fresh_copy() {
  rm -rf "$work/tree" && mkdir -p "$work/tree/scripts"
  cp -r "$repo/engine" "$repo/game" "$work/tree/"
  cp "$repo/scripts/check-layers.sh" "$work/tree/scripts/"
}

# case name, file to append to, line to append, text the refusal must contain
refuses() {
  fresh_copy
  mkdir -p "$(dirname "$work/tree/$2")"
  echo "$3" >>"$work/tree/$2"
  local out rc
  out=$("$work/tree/scripts/check-layers.sh" "$work/tree" 2>&1)
  rc=$?
  if [ $rc -ne 1 ] || ! grep -qF "$2" <<<"$out" || ! grep -qF "$4" <<<"$out"; then
    echo "FAIL: $1: exit $rc, expected 1 naming $2 and \"$4\"; output:"
    echo "$out"
    failures=$((failures + 1))
  else
    echo "ok: $1"
  fi
}

fresh_copy
if out=$("$work/tree/scripts/check-layers.sh" "$work/tree" 2>&1); then
  echo "ok: the tree as it is passes"
else
  echo "FAIL: the tree as it is is refused:"
  echo "$out"
  failures=$((failures + 1))
fi

refuses "the shared records include the controller" game/data/Enums.hpp \
  '#include "game/flow/GameManager.hpp"' "runs up: data is below flow"
refuses "the referee includes the player model" game/puzzle/CharacterController.cpp \
  '#include "game/player/UserManager.hpp"' "runs up: puzzle is below player"
refuses "a feature includes the composition root" game/tutorial/Tutorials.hpp \
  '#include "game/scene/GameScene.hpp"' "runs up: tutorial is below scene"
refuses "a hint includes the tutorial" game/hints/HintStar.cpp \
  '#include "game/tutorial/Tutorials.hpp"' "two features include each other"
refuses "a hint includes the controller" game/hints/Boosters.cpp \
  '#include "game/flow/GameManager.hpp"' "runs up: hints is below flow"
refuses "a hint includes the ad client" game/hints/HintBoardController.cpp \
  '#include "game/ads/AdmobAdsScript.hpp"' "two features include each other"
refuses "a tutorial includes the controller" game/tutorial/Tutorials.cpp \
  '#include "game/flow/GameManager.hpp"' "runs up: tutorial is below flow"
refuses "a folder without a rank" game/lobby/Lobby.cpp \
  '#include "game/data/Enums.hpp"' "game/lobby/ has no rank"
refuses "the engine includes the game" engine/core/Object.hpp \
  '#include "game/data/Enums.hpp"' "engine must not include"
refuses "the game includes the app" game/data/Enums.hpp \
  '#include "app/Runner.hpp"' "game must not include"

[ $failures -eq 0 ] && echo "check-layers: every injected include refused"
exit $((failures > 0))

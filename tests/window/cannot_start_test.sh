#!/usr/bin/env bash
# The window build with no level to play: the window opens with the notice that says why, and when
# it is closed (SIGTERM arrives as a quit) the game exits with code 1 and the message on stderr.
set -euo pipefail
bin=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/levels"
echo '[]' > "$dir/levels/order.json"
export ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER

code=$(xvfb-run -a -s "-screen 0 720x1280x24" bash -c '
  "$0" --levels "$1/levels" --data-dir "$1/data" 2>"$1/stderr.txt" &
  pid=$!
  for i in $(seq 1 100); do
    xdotool search --name "^Seatmates$" >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 0.5
  kill -TERM $pid
  set +e
  wait $pid
  echo $?
' "$bin" "$dir")
grep -q "The game cannot start" "$dir/stderr.txt" || { echo "no message on stderr:"; cat "$dir/stderr.txt"; exit 1; }
grep -q "the level order is empty" "$dir/stderr.txt" || { echo "the message does not say why"; exit 1; }
[ "$code" = 1 ] || { echo "exit code $code, expected 1"; exit 1; }
echo "window without levels: exit code 1 with its message"

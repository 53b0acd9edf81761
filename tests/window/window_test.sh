#!/usr/bin/env bash
# Opens the real game window under a virtual X display, clicks the demo button with the mouse,
# closes the window with SIGTERM, and checks that the click was saved.
set -euo pipefail
bin=$1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER

xvfb-run -a -s "-screen 0 720x1280x24" bash -c '
  set -euo pipefail
  "$0" --scene Demo --data-dir "$1" &
  pid=$!
  for i in $(seq 1 100); do
    win=$(xdotool search --name "^Seatmates$" 2>/dev/null | head -n1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { echo "no game window appeared"; kill $pid; exit 1; }
  # A loaded machine can take a while to draw the first frame and start taking input.
  sleep 2.5
  # The demo button sits at 25% of the height from the bottom, centred.
  xdotool mousemove --window "$win" 270 720 click 1
  sleep 1.5
  kill -TERM $pid
  wait $pid
' "$bin" "$data"

clicks=$(printf 'prefs\n' | SDL_VIDEODRIVER=dummy "$bin" --headless --scene Demo --data-dir "$data" --script - |
         grep -o '"DemoClicks":[0-9]*' || true)
[ "$clicks" = '"DemoClicks":1' ] || { echo "expected one saved click, got '$clicks'"; exit 1; }
echo "window opened, took a mouse click and closed cleanly"

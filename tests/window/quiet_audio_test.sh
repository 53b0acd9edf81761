#!/usr/bin/env bash
# The window build where SDL picks the sound system itself (no SDL_AUDIODRIVER): on a machine without a
# sound card, standard error carries the game's one-line notice and none of ALSA's own error lines.
set -euo pipefail
bin=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export ASAN_OPTIONS=detect_leaks=0
unset SDL_VIDEODRIVER SDL_AUDIODRIVER

xvfb-run -a -s "-screen 0 720x1280x24" bash -c '
  "$0" --data-dir "$1/data" 2>"$1/stderr.txt" &
  pid=$!
  for i in $(seq 1 100); do
    xdotool search --name "^Seatmates$" >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 1
  kill -TERM $pid
  wait $pid || true
' "$bin" "$dir"
if grep -q "ALSA lib" "$dir/stderr.txt"; then
  echo "the sound system's own errors reached stderr:"
  cat "$dir/stderr.txt"
  exit 1
fi
if [ ! -e /dev/snd ] && ! grep -q "No sound device: the game runs silent" "$dir/stderr.txt"; then
  echo "no sound card, and no notice that the game runs silent:"
  cat "$dir/stderr.txt"
  exit 1
fi
echo "stderr: $(grep -c . "$dir/stderr.txt" || true) line(s), none of them ALSA's"

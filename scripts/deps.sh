#!/usr/bin/env bash
# Installs the Debian packages the game needs, only those that are missing.
# Usage: scripts/deps.sh [build|test|play|bench|web]
#   play:  only what building and playing the game needs (no test or benchmark libraries)
#   build: also GoogleTest, for the default configuration with its tests
#   test:  also the virtual display for the window test, python3-jsonschema for the level schema test,
#          chromium with python3-websocket and python3-pil for the browser tests
#          and clang-14 with its runtime libraries for the fuzz targets
#   bench: also Google Benchmark and Z3, which only the benchmarks link against
#   web:   the browser build's libraries, built once from Debian's sources (scripts/deps-web.sh; the
#          last line it prints is the folder they are in)
set -euo pipefail

mode=${1:-build}
if [ "$mode" = web ]; then exec "$(dirname "$0")/deps-web.sh"; fi
pkgs=(build-essential cmake ninja-build pkg-config
      libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
      libsqlite3-dev nlohmann-json3-dev libcli11-dev fonts-dejavu-core)
case "$mode" in
  build) pkgs+=(libgtest-dev libgmock-dev) ;;
  test) pkgs+=(libgtest-dev libgmock-dev xvfb xauth xdotool python3 python3-jsonschema clang-14
               libclang-rt-14-dev chromium python3-websocket python3-pil) ;;
  bench) pkgs+=(libgtest-dev libgmock-dev libbenchmark-dev libz3-dev) ;;
  play) ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO=sudo; else
    echo "error: these packages are missing and this user cannot install them: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

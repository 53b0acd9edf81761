#!/bin/sh
# Writes the screenshot tests' reference pictures (tests/screenshots/*.png) from the current build.
# Run it after a change that is meant to move pixels, then look at the pictures before committing.
set -e
cd "$(dirname "$0")/.."
cmake --build build/dev -j 4 --target app_tests seatmates
SEATMATES_UPDATE_SCREENSHOTS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  build/dev/tests/app_tests --gtest_filter='KeyScreens/Screenshots.*'
ls -l tests/screenshots

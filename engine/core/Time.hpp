#pragma once
// Frame clock. Game (scaled) time follows timeScale; real (unscaled) time does not.
#include <cstdint>

namespace eng {

struct Time {
  float deltaTime = 0;          // seconds of game time this frame
  float unscaledDeltaTime = 0;  // seconds of real time this frame
  float timeScale = 1;
  double time = 0;          // game seconds since start
  double unscaledTime = 0;  // real seconds since start
  uint64_t frameCount = 0;
  int targetFrameRate = 60;  // the desktop backend paces to this; -1 means as fast as possible

  void Advance(float realStep) {
    unscaledDeltaTime = realStep;
    deltaTime = realStep * timeScale;
    unscaledTime += realStep;
    time += deltaTime;
    ++frameCount;
  }
};

}  // namespace eng

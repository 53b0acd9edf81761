#pragma once
// The browser (the web build only): the SDL window on the page's canvas (WebGL), touch and mouse as on
// the desktop. The browser paces the frames (its animation frames), so Present never waits; the jobs
// of the background worker and the answers of the ad network, which have no threads here, run in what
// is left of the frame's time. Hiding the tab pauses the app and showing it resumes it; every save of
// the preference store is handed to the page, which copies it to the browser's storage.
#include <string>

#include "engine/backend/sdl/DesktopBackend.hpp"

namespace eng {

class WebBackend : public DesktopBackend {
 public:
  WebBackend();
  ~WebBackend() override;
  // Opens the window at the canvas's size on the page (the page lays the canvas out).
  bool Open(const AppConfig& config) override;
  float NextStep(World& world) override;
  void Present(World& world, const DrawList& frame) override;

  // While not 0, every step is `seconds` long: the runner's commands called from the page step the
  // game as the headless runner does. 0: the browser's real time.
  static void SetFixedStep(float seconds);
  // Seconds the last frame spent on background jobs and ad answers after presenting (the benchmark).
  static double LastWorkBetweenFrames();
  // Where the last frame's time went, in seconds (the benchmark): the game's step, its paint, and the
  // background jobs and ad answers after it, and the longest single step of a background job among
  // them with the name of its job; the textures the paint made and the bytes it uploaded.
  struct FrameParts {
    double step = 0, paint = 0, between = 0;
    double longestJobStep = 0;
    std::string longestJob;
    size_t texturesMade = 0, uploadedBytes = 0;  // by the paint
  };
  static FrameParts LastFrameParts();
};

}  // namespace eng

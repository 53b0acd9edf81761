#pragma once
// The host loop: a world, a backend (SDL window or headless), input, drawing, fonts and audio.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.hpp"
#include "engine/render/DrawList.hpp"

namespace eng {

struct AppConfig {
  bool headless = false;
  int width = 540;  // pixels; a phone-shaped portrait window by default
  int height = 960;
  std::string title = "Seatmates";
  float fixedStep = 1.f / 60;  // headless step in seconds
};

class Application {
 public:
  explicit Application(AppConfig config);
  ~Application();
  // Opens the window or the headless surface, fonts and audio; false with an error line on failure.
  bool Initialize();
  World& world();
  // One frame: pump events (queueing input), step the world, present. False once the user closed the window.
  bool Frame();
  // Frames until the window closes; returns the process exit code.
  int Run();
  // Ends Run() (and makes Frame() return false) after the current frame.
  void Quit();
  // Paints the last frame with SDL's software renderer into a PNG; false with an error line on failure.
  bool Screenshot(const std::string& pngPath);
  // Headless: every later frame is also painted offscreen as the window paints it (pictures and texts
  // rasterised on the background worker, drawn from the paint after they are ready), to check what a
  // player would see frame by frame. Off by default.
  void PaintEveryFrame(bool on);
  bool PaintsEveryFrame() const;
  // The texts the last such paint could not draw from rasters of their own words (empty when off).
  std::vector<std::string> TextsLeftOut() const;
  const DrawList& lastFrame() const;
  const AppConfig& config() const { return config_; }
  static Application* Current();
  // True when an X11 or Wayland display is there to open a window on.
  static bool DisplayAvailable();

 private:
  struct Impl;
  AppConfig config_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng

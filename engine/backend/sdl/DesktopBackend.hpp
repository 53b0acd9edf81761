#pragma once
// A resizable SDL window with an accelerated renderer (software when none is there), paced to the
// world's target frame rate. Mouse left button = finger 0; touch fingers by index; y flipped so the
// origin is bottom-left.
#include <map>
#include <memory>

#include "engine/backend/Backend.hpp"

struct SDL_Window;
struct SDL_Renderer;

namespace eng {
namespace sdl {
class Painter;
}

class DesktopBackend : public Backend {
 public:
  DesktopBackend();
  ~DesktopBackend() override;
  bool Open(const AppConfig& config) override;
  bool Pump(World& world) override;
  float NextStep(World& world) override;
  void Present(World& world, const DrawList& frame) override;

 protected:
  // False where the platform paces the frames itself (the browser's animation frames): Present then
  // never waits.
  bool pace_ = true;
  // Null until Open succeeded.
  sdl::Painter* painter() { return painter_.get(); }

 private:
  void UpdateSize();
  int FingerIndex(long long sdlFinger, bool create);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<sdl::Painter> painter_;
  bool videoStarted_ = false;
  bool minimised_ = false;
  float mouseScaleX_ = 1, mouseScaleY_ = 1;  // window points to output pixels
  unsigned long long lastTick_ = 0, frameStart_ = 0;
  std::map<long long, int> fingers_;
};

}  // namespace eng

#pragma once
// What the host loop needs from a platform: events in, a step length, pixels out.
#include "engine/core/World.hpp"
#include "engine/render/DrawList.hpp"

namespace eng {

struct AppConfig;

class Backend {
 public:
  virtual ~Backend() = default;
  // Opens the output (window or nothing) and sets Screen's size; false with an error line on failure.
  virtual bool Open(const AppConfig& config) = 0;
  // Queues this frame's input and forwards pause and focus changes; false once the user asked to quit.
  virtual bool Pump(World& world) = 0;
  // Seconds the next world step covers.
  virtual float NextStep(World& world) = 0;
  // Shows the frame and waits as long as the frame rate asks.
  virtual void Present(World& world, const DrawList& frame) = 0;
};

}  // namespace eng

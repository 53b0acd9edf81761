#pragma once
// No window and no video device: fixed steps, frames only recorded (the render system keeps the
// last draw list; screenshots paint it offscreen). SIGTERM and SIGINT end the run.
#include "engine/backend/Backend.hpp"

namespace eng {

class HeadlessBackend : public Backend {
 public:
  bool Open(const AppConfig& config) override;
  bool Pump(World& world) override;
  float NextStep(World& world) override;
  void Present(World& world, const DrawList& frame) override;

 private:
  float step_ = 1.f / 60;
};

}  // namespace eng

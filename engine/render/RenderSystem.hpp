#pragma once
// Collects the frame's draw list in step 5 of the frame: world sprites and texts through the main
// camera, then every registered collector (canvases, overlays). Backends paint or record the result.
#include <functional>

#include "engine/core/World.hpp"
#include "engine/render/DrawList.hpp"

namespace eng {

using DrawCollector = std::function<void(World&, DrawList&)>;

class RenderSystem : public WorldSystem {
 public:
  // Collectors run in registration order after the world items; they live for the program.
  static void AddCollector(DrawCollector collector);
  void Draw(World& world) override;
  // The sorted list of the last frame drawn.
  const DrawList& lastFrame() const { return last_; }
  static RenderSystem* Current();
  RenderSystem();
  ~RenderSystem() override;

 private:
  DrawList last_;
};

}  // namespace eng

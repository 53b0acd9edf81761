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
  // The sorted list of the last frame drawn; kept from frame to frame and updated for what changed.
  const DrawList& lastFrame() const { return last_; }
  static RenderSystem* Current();
  // The list a collection from nothing gives for the world as it stands (what a kept list must equal);
  // it leaves every render system's kept list as it was.
  static DrawList CollectFresh(World& world);
  RenderSystem();
  ~RenderSystem() override;

 private:
  static void CollectInto(World& world, class Camera* camera, DrawList& list);
  struct View {
    ObjectId camera;
    uint64_t transform = 0;
    Vec3 position;
    float orthographicSize = 0;
    Vec2 screen;
    bool operator==(const View&) const = default;
  };
  DrawList last_;
  View view_;
};

}  // namespace eng

#include "engine/render/RenderSystem.hpp"

#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"

namespace eng {
namespace {
std::vector<DrawCollector>& Collectors() {
  static std::vector<DrawCollector> collectors;
  return collectors;
}
RenderSystem* gCurrent = nullptr;
}  // namespace

void RenderSystem::AddCollector(DrawCollector collector) {
  if (collector) Collectors().push_back(std::move(collector));
}

RenderSystem::RenderSystem() { gCurrent = this; }

RenderSystem::~RenderSystem() {
  if (gCurrent == this) gCurrent = nullptr;
}

RenderSystem* RenderSystem::Current() { return gCurrent; }

void RenderSystem::Draw(World& world) {
  last_.Clear();
  if (Camera* camera = Camera::main()) {
    last_.SetBackground(camera->backgroundColor);
    // Creation order, so equal drawing orders keep the order the objects were made in.
    for (Renderer* r : world.FindObjectsOfType<Renderer>())
      if (r->enabled()) r->Collect(*camera, last_);
  }
  auto& collectors = Collectors();
  for (size_t i = 0; i < collectors.size(); ++i) {
    DrawCollector c = collectors[i];  // a collector may register another
    c(world, last_);
  }
  last_.Sort();
}

}  // namespace eng

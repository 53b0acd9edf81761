#include "engine/render/RenderSystem.hpp"

#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Screen.hpp"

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
  Camera* camera = Camera::main();
  // Everything in the world is placed through the camera: when it moved, zoomed or the screen changed
  // size, every item is worked out again.
  View view;
  if (camera) {
    view.camera = camera->Id();
    view.transform = camera->transform().worldVersion();
    view.position = camera->transform().position();
    view.orthographicSize = camera->orthographicSize;
  }
  view.screen = Screen::size();
  last_.BeginFrame(!(view == view_));
  view_ = view;
  CollectInto(world, camera, last_);
  last_.EndFrame();
}

void RenderSystem::CollectInto(World& world, Camera* camera, DrawList& list) {
  list.SetBackground(camera ? camera->backgroundColor : Color::Black());
  if (camera) {
    // Creation order, so equal drawing orders keep the order the objects were made in.
    world.ForEachObjectOfType<Renderer>([&](Renderer* r) {
      if (r->enabled()) r->Collect(*camera, list);
    });
  }
  auto& collectors = Collectors();
  for (size_t i = 0; i < collectors.size(); ++i) {
    DrawCollector c = collectors[i];  // a collector may register another
    c(world, list);
  }
}

DrawList RenderSystem::CollectFresh(World& world) {
  DrawList list;
  CollectInto(world, Camera::main(), list);
  list.Sort();
  return list;
}

}  // namespace eng

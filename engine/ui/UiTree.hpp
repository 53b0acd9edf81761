#pragma once
// The screen UI of a world flattened in drawing order: every enabled Graphic on an active object under
// a canvas, with its laid-out frame and what the CanvasGroups and masks above it say. Drawing and the
// pointer's raycasts both walk this list (raycasts backwards).
#include <vector>

#include "engine/core/World.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"

namespace eng {

struct UiElement {
  Graphic* graphic = nullptr;
  UiDrawContext ctx;
  bool blocksRaycasts = true;
  bool interactable = true;
};

std::vector<UiElement> CollectUi(World& world);
// The canvas groups on `go`, from the typed view of its UI components kept on the object.
const std::vector<CanvasGroup*>& CanvasGroupsOf(const GameObject& go);
// The same into `out` (cleared first), reusing its storage.
void CollectUi(World& world, std::vector<UiElement>& out);

}  // namespace eng

#include "engine/ui/Canvas.hpp"

#include <algorithm>

#include "engine/core/GameObject.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/render/Screen.hpp"
#include "engine/ui/UiTree.hpp"

namespace eng {
namespace {

struct WalkState {
  float alpha = 1;
  bool blocks = true;
  bool interactable = true;
  std::optional<Rect> clip;
};

std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
  if (!a) return b;
  float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
  float x1 = std::min(a->x + a->w, b.x + b.w), y1 = std::min(a->y + a->h, b.y + b.h);
  return Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

void ApplyGroup(const GameObject& go, WalkState& st) {
  for (CanvasGroup* g : go.GetComponents<CanvasGroup>()) {
    if (!g->enabled()) continue;
    if (g->ignoreParentGroups) st = WalkState{1, true, true, st.clip};
    st.alpha *= g->alpha;
    st.blocks = st.blocks && g->blocksRaycasts;
    st.interactable = st.interactable && g->interactable;
  }
}

void ApplyMask(const GameObject& go, const UiFrame& frame, WalkState& st) {
  auto* m = go.GetComponent<RectMask2D>();
  if (m && m->enabled()) st.clip = Intersect(st.clip, frame.Bounds());
}

void Walk(const GameObject& go, const UiFrame& parentFrame, WalkState st, int layer, bool isRoot,
          std::vector<UiElement>& out) {
  if (!go.activeSelf()) return;
  if (!isRoot) {
    auto* c = go.GetComponent<Canvas>();
    if (c && c->enabled() && c->overrideSorting) return;  // drawn in its own run
  }
  UiFrame frame = parentFrame;
  if (auto* rt = go.GetComponent<RectTransform>())
    frame = rt->IsRootCanvas() ? UiFrame::Screen() : rt->FrameIn(parentFrame);
  ApplyGroup(go, st);
  for (Graphic* g : go.GetComponents<Graphic>())
    if (g->enabled())
      out.push_back({g, UiDrawContext{frame, st.alpha, layer, st.clip}, st.blocks, st.interactable});
  ApplyMask(go, frame, st);
  for (Transform* child : go.transform().children()) Walk(child->gameObject(), frame, st, layer, false, out);
}

// What the objects above a sorting root pass down to it.
WalkState Inherited(const GameObject& root, UiFrame& parentFrame) {
  std::vector<const GameObject*> chain;
  for (const Transform* t = root.transform().parent(); t; t = t->parent()) chain.push_back(&t->gameObject());
  std::reverse(chain.begin(), chain.end());
  WalkState st;
  parentFrame = UiFrame::Screen();
  for (const GameObject* go : chain) {
    if (auto* rt = go->GetComponent<RectTransform>())
      parentFrame = rt->IsRootCanvas() ? UiFrame::Screen() : rt->FrameIn(parentFrame);
    ApplyGroup(*go, st);
    ApplyMask(*go, parentFrame, st);
  }
  return st;
}

bool gCollectorAdded = false;

}  // namespace

void Canvas::Awake() {
  if (!gameObject().GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
  EnsureUiCollector();
}

float Canvas::scaleFactor() {
  int h = Screen::height();
  return h > 0 ? float(h) / kReferenceHeight : 1.f;
}

bool Canvas::IsSortingRoot() const {
  if (overrideSorting) return true;
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->enabled()) return false;
  return true;
}

std::vector<UiElement> CollectUi(World& world) {
  std::vector<Canvas*> roots;
  for (Canvas* c : world.FindObjectsOfType<Canvas>())
    if (c->enabled() && c->IsSortingRoot()) roots.push_back(c);
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<UiElement> out;
  for (Canvas* c : roots) {
    UiFrame parentFrame;
    WalkState st = Inherited(c->gameObject(), parentFrame);
    Walk(c->gameObject(), parentFrame, st, c->layer(), true, out);
  }
  return out;
}

void EnsureUiCollector() {
  if (gCollectorAdded) return;
  gCollectorAdded = true;
  RenderSystem::AddCollector([](World& world, DrawList& list) {
    for (const UiElement& e : CollectUi(world)) e.graphic->AddDrawItems(e.ctx, list);
  });
}

}  // namespace eng

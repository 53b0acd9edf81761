/*
 * Flattens a world's UI trees into one back-to-front list of elements, used for drawing and, read
 * backwards, for pointer hits. CollectUi sorts the enabled sorting roots, works out what each
 * inherits from the objects above it, then lets Walk descend depth first. WalkState is passed down
 * by value, so a group or mask reaches its own subtree but not its siblings.
 */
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

// An absent clip means unlimited, so the first mask simply becomes the clip. Disjoint rectangles
// give an empty clip, not an absent one: x spans 0..100 and 150..200 give x0 = 150, x1 = 100 and
// width 0.
std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
  if (!a) return b;
  float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
  float x1 = std::min(a->x + a->w, b.x + b.w), y1 = std::min(a->y + a->h, b.y + b.h);
  return Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// The UI components of one object, found once and kept on the object until its components change.
struct UiView : GameObject::TypedView {
  RectTransform* rect = nullptr;
  Canvas* canvas = nullptr;
  RectMask2D* mask = nullptr;
  std::vector<CanvasGroup*> groups;
  std::vector<Graphic*> graphics;
};

const UiView& ViewOf(const GameObject& go) {
  auto* view = static_cast<UiView*>(go.typedView());
  // The version covers which components exist, not their enabled flags, so callers test enabled()
  // on every walk.
  if (view && view->version == go.componentsVersion()) return *view;
  auto fresh = std::make_unique<UiView>();
  fresh->version = go.componentsVersion();
  fresh->rect = go.GetComponent<RectTransform>();
  fresh->canvas = go.GetComponent<Canvas>();
  fresh->mask = go.GetComponent<RectMask2D>();
  fresh->groups = go.GetComponents<CanvasGroup>();
  fresh->graphics = go.GetComponents<Graphic>();
  view = fresh.get();
  go.SetTypedView(std::move(fresh));
  return *view;
}

void ApplyGroup(const UiView& view, WalkState& st) {
  for (CanvasGroup* g : view.groups) {
    if (!g->enabled()) continue;
    // The reset drops what came from above, and from earlier groups on this object, but keeps the
    // clip, since masks are not groups. With 0.5 from above and an alpha of 0.8 here, the result
    // is 0.8 instead of 0.4.
    if (g->ignoreParentGroups) st = WalkState{1, true, true, st.clip};
    st.alpha *= g->alpha;
    st.blocks = st.blocks && g->blocksRaycasts;
    st.interactable = st.interactable && g->interactable;
  }
}

// Clips are axis-aligned, so a rotated mask clips to its bounding box.
void ApplyMask(const UiView& view, const UiFrame& frame, WalkState& st) {
  if (view.mask && view.mask->enabled()) st.clip = Intersect(st.clip, frame.Bounds());
}

// Below the run's root there is always a canvas above, so no object there is a root canvas.
void Walk(const GameObject& go, const UiFrame& parentFrame, WalkState st, int layer, bool isRoot,
          std::vector<UiElement>& out) {
  if (!go.activeSelf()) return;
  const UiView& view = ViewOf(go);
  // CollectUi skips disabled canvases, so a disabled override canvas has no run of its own and its
  // subtree is drawn here.
  if (!isRoot && view.canvas && view.canvas->enabled() && view.canvas->overrideSorting)
    return;  // drawn in its own run
  UiFrame frame = parentFrame;
  if (RectTransform* rt = view.rect)
    frame = isRoot && rt->IsRootCanvas() ? UiFrame::Screen() : rt->FrameIn(parentFrame);
  ApplyGroup(view, st);
  for (Graphic* g : view.graphics)
    if (g->enabled())
      out.push_back({g, UiDrawContext{frame, st.alpha, layer, st.clip}, st.blocks, st.interactable});
  // Must come after the graphics are pushed: they keep the clip from above, and only the children
  // get the narrowed one.
  ApplyMask(view, frame, st);
  for (Transform* child : go.transform().children()) Walk(child->gameObject(), frame, st, layer, false, out);
}

// What the objects above a sorting root pass down to it.
WalkState Inherited(const GameObject& root, UiFrame& parentFrame) {
  std::vector<const GameObject*> chain;
  for (const Transform* t = root.transform().parent(); t; t = t->parent()) chain.push_back(&t->gameObject());
  // Collected from the bottom up, but frames and group resets depend on what lies above, so they
  // are applied from the top down.
  std::reverse(chain.begin(), chain.end());
  WalkState st;
  parentFrame = UiFrame::Screen();
  for (const GameObject* go : chain) {
    const UiView& view = ViewOf(*go);
    if (RectTransform* rt = view.rect)
      parentFrame = rt->IsRootCanvas() ? UiFrame::Screen() : rt->FrameIn(parentFrame);
    ApplyGroup(view, st);
    ApplyMask(view, parentFrame, st);
  }
  return st;
}

bool gCollectorAdded = false;

}  // namespace

const std::vector<CanvasGroup*>& CanvasGroupsOf(const GameObject& go) { return ViewOf(go).groups; }

void Canvas::Awake() {
  if (!gameObject().GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
  EnsureUiCollector();
}

float Canvas::scaleFactor() {
  // On a 960 pixel high screen a unit is half a pixel. The fallback of 1 keeps UiFrame::Screen
  // from dividing by zero.
  int h = Screen::height();
  return h > 0 ? float(h) / kReferenceHeight : 1.f;
}

// Disabled canvases above do not count here, though they do in RectTransform::IsRootCanvas.
bool Canvas::IsSortingRoot() const {
  if (overrideSorting) return true;
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->enabled()) return false;
  return true;
}

void CollectUi(World& world, std::vector<UiElement>& out) {
  out.clear();
  static std::vector<Canvas*> roots;
  roots.clear();
  world.ForEachObjectOfType<Canvas>([](Canvas* c) {
    if (c->enabled() && c->IsSortingRoot()) roots.push_back(c);
  });
  // Stable, so canvases of equal sortingOrder keep the order in which the world visits them.
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* c : roots) {
    UiFrame parentFrame;
    WalkState st = Inherited(c->gameObject(), parentFrame);
    Walk(c->gameObject(), parentFrame, st, c->layer(), true, out);
  }
}

std::vector<UiElement> CollectUi(World& world) {
  std::vector<UiElement> out;
  CollectUi(world, out);
  return out;
}

void EnsureUiCollector() {
  if (gCollectorAdded) return;
  gCollectorAdded = true;
  RenderSystem::AddCollector([](World& world, DrawList& list) {
    static std::vector<UiElement> elements;  // kept, so a frame allocates nothing
    CollectUi(world, elements);
    for (const UiElement& e : elements) e.graphic->AddDrawItems(e.ctx, list);
  });
}

}  // namespace eng

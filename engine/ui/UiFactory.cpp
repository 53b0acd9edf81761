/*
 * Assembles widgets from game objects and components. The makers that take a parent go through
 * MakeRect and Child, so a missing world comes back as a null result before any component is
 * touched. Composite widgets reuse the simpler makers for their inner parts, and StackVertically
 * then lays out children by writing their anchors and positions once; it must be called again
 * after children change.
 */
#include "engine/ui/UiFactory.hpp"

#include "engine/core/GameObject.hpp"

namespace eng {
namespace {

// An empty sprite fails the first test, so its borders are not read and the image stays Simple.
bool HasBorders(const Sprite& s) {
  return s && (s->border[0] > 0 || s->border[1] > 0 || s->border[2] > 0 || s->border[3] > 0);
}

// Without a parent the object is created in the current world with a null parent; the result is
// null only when there is no current world either.
GameObject* Child(GameObject* parent, const std::string& name) {
  World* w = parent ? &parent->world() : World::Current();
  if (!w) return nullptr;
  return w->CreateObject(name, parent);
}

}  // namespace

GameObject* UiFactory::MakeCanvas(World& world, const std::string& name, int sortingOrder) {
  GameObject* go = world.CreateObject(name);
  go->AddComponent<RectTransform>();
  auto* canvas = go->AddComponent<Canvas>();
  canvas->sortingOrder = sortingOrder;
  return go;
}

EventSystem* UiFactory::MakeEventSystem(World& world) {
  return world.CreateObject("EventSystem")->AddComponent<EventSystem>();
}

RectTransform* UiFactory::MakeRect(GameObject* parent, const std::string& name) {
  GameObject* go = Child(parent, name);
  return go ? go->AddComponent<RectTransform>() : nullptr;
}

Image* UiFactory::MakePanel(GameObject* parent, const std::string& name, Color color, Sprite sprite) {
  RectTransform* rt = MakeRect(parent, name);
  if (!rt) return nullptr;
  rt->Stretch();
  auto* img = rt->gameObject().AddComponent<Image>();
  img->color = color;
  // The type is chosen before the sprite is moved into the image, because the parameter can no
  // longer be relied on after the move.
  img->type = HasBorders(sprite) ? Image::Type::Sliced : Image::Type::Simple;
  img->sprite = std::move(sprite);
  return img;
}

Image* UiFactory::MakeImage(GameObject* parent, const std::string& name, Sprite sprite, Color color) {
  RectTransform* rt = MakeRect(parent, name);
  if (!rt) return nullptr;
  auto* img = rt->gameObject().AddComponent<Image>();
  img->color = color;
  img->type = HasBorders(sprite) ? Image::Type::Sliced : Image::Type::Simple;
  img->sprite = std::move(sprite);
  // Must follow the sprite assignment, since the size comes from the image's sprite.
  img->SetNativeSize();
  return img;
}

Text* UiFactory::MakeText(GameObject* parent, const std::string& name, const std::string& text,
                          float fontSize, Color color, TextAlign align) {
  RectTransform* rt = MakeRect(parent, name);
  if (!rt) return nullptr;
  rt->sizeDelta = {600, 100};
  auto* t = rt->gameObject().AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->alignment = align;
  return t;
}

Button* UiFactory::MakeButton(GameObject* parent, const std::string& name, const std::string& label,
                              Sprite sprite, Vec2 size, float fontSize) {
  RectTransform* rt = MakeRect(parent, name);
  if (!rt) return nullptr;
  rt->sizeDelta = size;
  GameObject& go = rt->gameObject();
  auto* img = go.AddComponent<Image>();
  img->type = HasBorders(sprite) ? Image::Type::Sliced : Image::Type::Simple;
  img->sprite = std::move(sprite);
  auto* button = go.AddComponent<Button>();
  button->targetGraphic = img;
  if (!label.empty()) {
    // The parent is a real object here, so Child takes its world and MakeText does not take its
    // null exit.
    Text* t = MakeText(&go, "Label", label, fontSize, Color::White());
    t->rectTransform()->Stretch(10);
    t->wrap = false;
  }
  return button;
}

ScrollRect* UiFactory::MakeScrollView(GameObject* parent, const std::string& name, Vec2 size) {
  RectTransform* rt = MakeRect(parent, name);
  if (!rt) return nullptr;
  rt->sizeDelta = size;
  GameObject& go = rt->gameObject();
  auto* hitArea = go.AddComponent<Image>();  // lets a drag start between the items
  hitArea->color = Color::Clear();
  // With the mask already in place, ScrollRect::LateUpdate finds it and adds no second one.
  go.AddComponent<RectMask2D>();
  RectTransform* content = MakeRect(&go, "Content");
  // Anchors and pivot all sit on the top edge, so a larger sizeDelta.y grows the content downwards
  // while its top stays put. The horizontal anchors span the viewport, so a sizeDelta.x of 0 means
  // the full width.
  content->anchorMin = {0, 1};
  content->anchorMax = {1, 1};
  content->pivot = {0.5f, 1};
  content->anchoredPosition = {0, 0};
  content->sizeDelta = {0, size.y};
  auto* scroll = go.AddComponent<ScrollRect>();
  scroll->content = content;
  scroll->viewport = rt;
  return scroll;
}

// With padding 10, spacing 5 and children 100 and 50 high, the children land at -10 and -115 and
// the content becomes 175 high. Without any children the height is twice the padding.
void UiFactory::StackVertically(RectTransform& content, float spacing, float padding) {
  float y = padding;
  bool first = true;
  for (Transform* child : content.transform().children()) {
    GameObject& go = child->gameObject();
    auto* rt = go.GetComponent<RectTransform>();
    // Skipped before spacing is added, so an inactive child leaves no gap.
    if (!rt || !go.activeSelf()) continue;
    if (!first) y += spacing;
    first = false;
    // Equal vertical anchors make sizeDelta.y the child's actual height, which the running sum
    // below depends on. Horizontal placement is left as it was.
    rt->anchorMin.y = rt->anchorMax.y = 1;
    rt->pivot.y = 1;
    rt->anchoredPosition.y = -y;
    y += rt->sizeDelta.y;
  }
  content.sizeDelta.y = y + padding;
}

}  // namespace eng

#pragma once
// Builds common screen widgets in code. Every maker creates a child object of `parent` (which should
// be under a canvas) with a RectTransform, and returns the interesting component.
//
//   GameObject* canvas = UiFactory::MakeCanvas(world, "HUD", 10);
//   Button* claim = UiFactory::MakeButton(canvas, "Claim", "Claim", Sprites::Load("art/ui/button.svg"));
//   claim->gameObject().GetComponent<RectTransform>()->Place({0.5f, 0.2f}, {0, 0}, {500, 160});
#include <string>

#include "engine/core/World.hpp"
#include "engine/render/DrawList.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"

namespace eng {

struct UiFactory {
  // A root canvas object (Canvas + RectTransform filling the screen).
  static GameObject* MakeCanvas(World& world, const std::string& name, int sortingOrder = 0);
  // The scene's EventSystem object.
  static EventSystem* MakeEventSystem(World& world);
  // An empty rectangle, centred in its parent, 100 x 100 UI units.
  static RectTransform* MakeRect(GameObject* parent, const std::string& name);
  // A full-parent image (a plain colour rectangle when `sprite` is empty); sliced when the sprite has
  // borders.
  static Image* MakePanel(GameObject* parent, const std::string& name, Color color, Sprite sprite = {});
  // An image at its sprite's natural size (or 100 x 100 without a sprite).
  static Image* MakeImage(GameObject* parent, const std::string& name, Sprite sprite,
                          Color color = Color::White());
  // A label 600 x 100 UI units, wrapping.
  static Text* MakeText(GameObject* parent, const std::string& name, const std::string& text,
                        float fontSize = 40, Color color = Color::White(),
                        TextAlign align = TextAlign::Center);
  // Image + Button, with a child "Label" Text filling it (no label when `label` is empty).
  static Button* MakeButton(GameObject* parent, const std::string& name, const std::string& label,
                            Sprite sprite, Vec2 size = {400, 140}, float fontSize = 48);
  // A vertical scroll view of `size`: this object is the clipped viewport, its child "Content" is pinned
  // to the top and stretches horizontally; give the content its height (sizeDelta.y) and children.
  static ScrollRect* MakeScrollView(GameObject* parent, const std::string& name, Vec2 size);
  // Places `children` of `content` top to bottom, `spacing` apart, and sets the content's height to fit.
  static void StackVertically(RectTransform& content, float spacing = 0, float padding = 0);
};

}  // namespace eng

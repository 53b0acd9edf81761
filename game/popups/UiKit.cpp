/*
 * Builds the pictures, labels, pills and buttons that screens are laid out from. Most builders
 * create the object through UiFactory, then place it with Centre or stretch it over its parent.
 * Nine-slice art goes through SlicedArt, which turns pixel borders into fractions of the picture.
 */
#include "game/popups/UiKit.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFactory.hpp"

namespace game::ui {

using eng::Sprites;
using eng::UiFactory;
using eng::Vec2;

// Centre and the builders here use the result unchecked, so the component must sit on an object
// with a RectTransform.
eng::RectTransform* Rect(eng::Component* c) { return c->gameObject().GetComponent<eng::RectTransform>(); }

void Centre(eng::RectTransform* r, Vec2 anchor, Vec2 centre, Vec2 size) {
  // With both anchors on one point, sizeDelta is the actual size, whatever the parent measures.
  // The middle pivot makes anchoredPosition the position of the centre.
  r->anchorMin = r->anchorMax = anchor;
  r->pivot = {0.5f, 0.5f};
  r->anchoredPosition = centre;
  r->sizeDelta = size;
}

eng::Image* Picture(eng::GameObject* parent, const PictureSpec& s) {
  return Picture(parent, s.name, s.art, s.anchor, s.position, s.artSize);
}

eng::Image* Picture(eng::GameObject* parent, const std::string& name, const std::string& art, Vec2 anchor,
                    Vec2 position, Vec2 artSize) {
  eng::Image* image = UiFactory::MakeImage(parent, name, Sprites::Load("art/ui/" + art));
  // Art 100 pixels wide becomes 100 * 1.2 = 120 units.
  Centre(Rect(image), anchor, position, {artSize.x * kArtScale, artSize.y * kArtScale});
  return image;
}

eng::Sprite SlicedArt(const std::string& art, float w, float h, float left, float top, float right,
                      float bottom) {
  // The order is left, bottom, right, top, unlike the parameters. For the button art that gives
  // 32/240 = 0.133, 40/100 = 0.4, 0.133 and 32/100 = 0.32.
  const float border[4] = {left / w, bottom / h, right / w, top / h};
  return Sprites::LoadSliced("art/ui/" + art, border);
}
// These borders are measured on a picture of exactly this size; art of other proportions would be
// cut in the wrong places.
eng::Sprite ButtonArt(const std::string& art) { return SlicedArt(art, 240, 100, 32, 32, 32, 40); }
eng::Sprite PillArt(const std::string& art) { return SlicedArt(art, 220, 70, 35, 30, 35, 30); }
eng::Sprite CoinPillArt() { return SlicedArt("coin_counter.svg", 240, 70, 35, 30, 35, 30); }
eng::Sprite PanelArt() { return SlicedArt("panel.svg", 300, 300, 60, 60, 60, 60); }

eng::Image* Sliced(eng::GameObject* parent, const std::string& name, eng::Sprite sprite) {
  eng::Image* image = UiFactory::MakeImage(parent, name, std::move(sprite));
  image->type = eng::Image::Type::Sliced;
  return image;
}

eng::RectTransform* HudPill(eng::GameObject* parent, const std::string& name, eng::Vec2 anchor,
                            eng::Vec2 centre, eng::Vec2 size) {
  eng::RectTransform* pill = UiFactory::MakeRect(parent, name);
  Centre(pill, anchor, centre, size);
  // The base is made before the frame so that the frame lies over it. Only the base is tinted; the
  // frame keeps its own colours.
  eng::Image* base = Sliced(&pill->gameObject(), "PillBase", PillArt("level_label.svg"));
  eng::Image* frame = Sliced(&pill->gameObject(), "PillFrame", CoinPillArt());
  base->color = kHudPillTint;
  for (eng::Image* layer : {base, frame}) {
    // Both layers are switched off as pointer targets, or the pill would take touches meant for
    // what lies beneath.
    layer->raycastTarget = false;
    Rect(layer)->Stretch();
  }
  return pill;
}

eng::Image* FullScreen(eng::GameObject* parent, const std::string& name, const std::string& art) {
  eng::Image* image = UiFactory::MakePanel(parent, name, eng::Color::White(), Sprites::Load("art/ui/" + art));
  image->raycastTarget = false;
  return image;
}

eng::Text* Label(eng::GameObject* parent, const std::string& name, const std::string& text, float size,
                 eng::Color color, eng::TextAlign align) {
  eng::Text* label = UiFactory::MakeText(parent, name, text, size, color, align);
  label->bold = true;
  // Long text therefore does not break into lines, and ShownSizeOf reports a wrap width of 0 for
  // it.
  label->wrap = false;
  return label;
}

eng::Button* MakeButton(eng::GameObject* parent, const ButtonSpec& s) {
  eng::Button* button = UiFactory::MakeButton(parent, s.name, s.label, ButtonArt(s.art), s.size, s.fontSize);
  // Sets the anchor and position, which the factory call was not given, and applies the same size
  // again.
  Centre(Rect(button), s.anchor, s.position, s.size);
  return button;
}

}  // namespace game::ui

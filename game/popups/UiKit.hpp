#pragma once
// The game's screen layout helpers, shared by the HUD, the overlays and every popup. Sizes are UI units
// of the 1080 x 1920 canvas; the art under content/art/ui/ is drawn for a 900 x 1600 screen, so a
// picture's art size is multiplied by kArtScale. Layout that is only numbers and art names is written as
// data (PictureSpec, ButtonSpec) and built by one call.
//
//   ui::Picture(panel, {"Glow", "glow.svg", {0.5f, 0.5f}, {0, 300}, {600, 600}});
//   eng::Button* ok = ui::MakeButton(panel, {"Button - OK", "OK", "button.svg", {0.5f, 0}, {0, 100}});
#include <string>

#include "engine/core/Math.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/ui/Graphic.hpp"

namespace eng {
class Button;
class Component;
class GameObject;
class RectTransform;
}  // namespace eng

namespace game::ui {

constexpr float kArtScale = 1080.f / 900.f;

// Text colours of the panels.
constexpr eng::Color kInk{0.231f, 0.184f, 0.290f, 1};    // body text on a light panel (#3b2f4a)
constexpr eng::Color kTitle{0.878f, 0.322f, 0.310f, 1};  // titles on a light panel (#e0524f)

// The RectTransform of a component's object.
eng::RectTransform* Rect(eng::Component* c);

// Fixed size, centred `centre` UI units from the anchor point (turns and scales about the centre).
void Centre(eng::RectTransform* r, eng::Vec2 anchor, eng::Vec2 centre, eng::Vec2 size);

// A picture from content/art/ui/ at its art size.
struct PictureSpec {
  std::string name;
  std::string art;  // file under art/ui/
  eng::Vec2 anchor{0.5f, 0.5f};
  eng::Vec2 position{0, 0};     // of its centre, from the anchor
  eng::Vec2 artSize{100, 100};  // art pixels; drawn kArtScale times larger
};
eng::Image* Picture(eng::GameObject* parent, const PictureSpec& spec);
eng::Image* Picture(eng::GameObject* parent, const std::string& name, const std::string& art,
                    eng::Vec2 anchor, eng::Vec2 position, eng::Vec2 artSize);

// A nine-slice sprite of art/ui/`art`, a w x h picture whose borders are given in its own pixels.
eng::Sprite SlicedArt(const std::string& art, float w, float h, float left, float top, float right,
                      float bottom);
eng::Sprite ButtonArt(const std::string& art);  // the 240 x 100 button pictures (button*.svg)
eng::Sprite PillArt(const std::string& art);    // the 220 x 70 pills (level_label.svg)
eng::Sprite CoinPillArt();                      // the coin counter's 240 x 70 pill
eng::Sprite PanelArt();                         // the 300 x 300 light panel (panel.svg)

// An image drawn as a sliced frame (give it a size or stretch it).
eng::Image* Sliced(eng::GameObject* parent, const std::string& name, eng::Sprite sprite);
// The HUD's dark label pill ("Lvl. 05", "Ready!", a spent booster's "-1"): the coin counter's frame over
// a level pill darkened to kHudPillTint, placed like Centre, letting the pointer through. White text
// reads on it over any ground.
constexpr eng::Color kHudPillTint{0.2f, 0.25f, 0.6f, 1};
eng::RectTransform* HudPill(eng::GameObject* parent, const std::string& name, eng::Vec2 anchor,
                            eng::Vec2 centre, eng::Vec2 size);
// A picture filling its parent that lets the pointer through.
eng::Image* FullScreen(eng::GameObject* parent, const std::string& name, const std::string& art);
// A bold, unwrapped label.
eng::Text* Label(eng::GameObject* parent, const std::string& name, const std::string& text, float size,
                 eng::Color color = eng::Color::White(), eng::TextAlign align = eng::TextAlign::Center);

// A button with a sliced button picture and a label, placed like Centre.
struct ButtonSpec {
  std::string name;
  std::string label;
  std::string art = "button.svg";  // one of the 240 x 100 button pictures
  eng::Vec2 anchor{0.5f, 0.5f};
  eng::Vec2 position{0, 0};
  eng::Vec2 size{300, 125};
  float fontSize = 56;
};
eng::Button* MakeButton(eng::GameObject* parent, const ButtonSpec& spec);

}  // namespace game::ui

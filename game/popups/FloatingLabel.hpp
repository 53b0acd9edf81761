#pragma once
// The short floating label of the HUD: an icon beside a text that rises (or sinks) from where it is put
// and fades at the end of its move, then destroys itself. The floating coin change (CoinEffect) and the
// "-1" of a spent booster (ResourceUse) are two uses of it: each sets what the label says, this moves it.
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "engine/render/DrawList.hpp"

namespace eng {
class CanvasGroup;
class Image;
class RectTransform;
class Text;
}  // namespace eng

namespace game {

class FloatingLabel : public eng::Component {
 public:
  float moveAmount = 150;     // UI units risen (negative: sinks)
  float moveDuration = 1.5f;  // seconds of the move, out-quadratic
  float fadeDuration = 0.5f;  // seconds of in-quadratic fading, ending with the move
  bool realTime = false;      // moves on real time (on while the game's time stands still)
  eng::Ref<eng::Image> icon;  // the first image among the children (not the backing), found at creation
  eng::Ref<eng::Text> text;   // the first text among the children, found at creation

  void Awake() override;
  // Shows `label` (the text keeps its colour), sets the group's alpha to 1 and activates the label, then
  // moves and fades it and destroys its object at the end. Without its own layout rectangle it only
  // waits out the move; without its group it does not fade. Does nothing without its text.
  void Float(const std::string& label);
  // The label's text while it is alive.
  std::string Label() const;

 protected:
  eng::Ref<eng::RectTransform> rect_;
  eng::Ref<eng::CanvasGroup> group_;
};

// How a label's template is drawn: an icon and a text side by side in a fading group that lets taps
// through. Positions are centres in UI units from the label's centre.
inline constexpr const char* kBackingName = "Backing";

struct FloatingLabelLook {
  std::string name = "FloatingLabel";  // the label's object
  eng::Vec2 size{220, 90};
  std::string iconName = "Icon";
  eng::Sprite iconSprite;
  eng::Vec2 iconAt{-50, 0};
  eng::Vec2 iconSize{0, 0};  // 0 by 0: the sprite's own size
  std::string textName = "Count";
  float fontSize = 56;
  eng::Color textColor = eng::Color::White();  // a use may set its own colour at each Float
  eng::Vec2 textAt{60, 0};
  eng::Vec2 textSize{140, 80};
  // A backing drawn under the icon and the text (the HUD's dark pill), so that the label reads over
  // whatever it floats across; 0 by 0: none.
  eng::Vec2 backingAt{0, 0};
  eng::Vec2 backingSize{0, 0};
};

// The label's objects under `parent` (root with its layout rectangle and fading group, the backing named
// kBackingName when the look has one, the icon, the text in bold, in the look's colour, left-aligned,
// unwrapped); the caller adds its FloatingLabel. Null without a
// parent.
eng::GameObject* MakeFloatingLabelObjects(eng::GameObject* parent, const FloatingLabelLook& look);

// Where a label goes from its screen position: up, or down from just under a HUD button (a booster's
// "-1" must not rise into the coin counter above it and read as part of the count).
enum class EffectPath { Rise, SinkBelow };
inline constexpr float kSinkStart = 90;  // UI units under the position where a sinking label starts
inline constexpr float kSinkAmount = 60;

// A label made from `labelTemplate` under `parent`, placed at a screen position (pixels) on `path`; the
// caller then says what it shows. Null when the template makes nothing or carries no FloatingLabel.
FloatingLabel* SpawnFloatingLabel(eng::World& world, const eng::Template& labelTemplate,
                                  eng::GameObject& parent, eng::Vec2 screenPosition,
                                  EffectPath path = EffectPath::Rise);

}  // namespace game

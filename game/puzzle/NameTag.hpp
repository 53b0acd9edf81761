#pragma once
// A small tag with the person's name across a character's chin, so a wish that names someone can be
// acted on without tapping everyone. It sits within the character's own outline, above the reach of the
// head of a passenger seated one row in front (1.1 lower) and under the face, never over a seat or the
// status badge; it stays upright when the character is turned (a turntable), and hides while the
// character is dragged and while its own bubble is open.
#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"

namespace eng {
class GameObject;
}

namespace game {

class CharacterController;

class NameTag : public eng::Component {
 public:
  static constexpr float kCentreY = 0.3f;    // local height of the tag's middle above the feet
  static constexpr float kFontSize = 0.21f;  // world units
  static constexpr float kHeight = 0.27f;
  static constexpr float kPadding = 0.09f;  // left and right of the name

  eng::Ref<CharacterController> character;
  eng::Ref<eng::GameObject> tag;  // the pill with the name; shown and hidden as a whole

  // Sizes the pill to the name.
  void Start() override;
  static constexpr float kMaxWidth = 1.05f;  // under the seat spacing, so two tags side by side never touch

  // Shown exactly while the character is not dragged and its bubble is closed; kept upright.
  void LateUpdate() override;
  bool IsShown() const;
};

// Adds the tag under `character`'s object (drawn just above its sprites).
NameTag* AddNameTag(CharacterController& character);

}  // namespace game

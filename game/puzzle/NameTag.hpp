#pragma once
// A small tag with the person's name across a character's chin, so a wish that names someone can be
// acted on without tapping everyone. It sits within the character's own outline, above the reach of the
// head of a passenger seated one row in front (1.1 lower) and under the face, never over a seat or the
// status badge. Its words are always upright; it hides while the character is dragged, while its own
// bubble is open and while the character is turned off upright (on a turntable): an upright tag on a
// turned chin would lie across the face.
#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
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

  // How far a character may be turned (degrees either way) and still show its tag: an upright tag that
  // wide on a chin turned further reaches into the face.
  static constexpr float kMaxTurn = 4.f;

  // Shown exactly while the character is not dragged, its bubble is closed and it stands within kMaxTurn
  // of upright; kept upright.
  void LateUpdate() override;
  bool IsShown() const;
  // The shown tag's pill in world units ({min, max}); an empty box while hidden.
  void WorldBox(eng::Vec2& min, eng::Vec2& max) const;
};

// Adds the tag under `character`'s object (drawn just above its sprites).
NameTag* AddNameTag(CharacterController& character);

}  // namespace game

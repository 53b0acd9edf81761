#pragma once
// Sits on every character: the hit test of a press and the announcement that a character was tapped.
// A tap is announced when the finger goes down (the touch input calls CheckTap), not when it lifts.
#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace eng {
class Collider2D;
}

namespace game {

class CharacterController;

class CharacterTapHandler : public eng::Component {
 public:
  // Raised when a press lands on a character; the level listens.
  static eng::OwnedEvent<CharacterTapHandler, CharacterController*> OnCharacterTapped;
  // The character on the same object, found at creation.
  eng::Ref<CharacterController> characterController;

  // Pick radius of the hit test (world units).
  static constexpr float kPickRadius = 0.125f;
  // Object tag of a character's hit area.
  static constexpr const char* kCharacterTag = "Character";

  void Awake() override;

  // Hit-tests a press (screen pixels): outlines only the hit character, raises OnCharacterTapped and
  // returns true; false when no character is under the point.
  static bool CheckTap(eng::Vec2 screenPosition);

  // The screen point in the world through the main camera (screen depth 0); the point itself without
  // a camera.
  static eng::Vec3 ScreenToWorld(eng::Vec2 screenPosition);
  // Every collider within the pick radius of the world point, in the physics engine's order, that sits
  // on an object tagged "Character".
  static std::vector<eng::Collider2D*> HitCharacters(eng::Vec3 worldPoint);
};

}  // namespace game

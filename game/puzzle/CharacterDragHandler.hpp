#pragma once
// Sits on every character: the pick-up, the following of the finger and the release. At most one
// character is dragged at a time (draggingHandler). While dragged, the character's sprites draw at
// 100 + i, above the board, whose sprites stay below 100.
#include <unordered_map>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace game {

class CharacterController;

class CharacterDragHandler : public eng::Component {
 public:
  // Drawing orders saved at pick-up, given back at release.
  std::unordered_map<eng::Ref<eng::SpriteRenderer>, int> originalSortingOrders;
  bool isDragging = false;
  // Raised at pick-up (the seat is already vacated) and at release (drawing orders already restored).
  static eng::OwnedEvent<CharacterDragHandler, CharacterController*> OnDragStart;
  static eng::OwnedEvent<CharacterDragHandler, CharacterController*> OnDragEnd;
  // The character on the same object, found at creation.
  eng::Ref<CharacterController> characterController;
  // The handler of the character being dragged; empty between drags.
  static eng::Ref<CharacterDragHandler> draggingHandler;
  // Character position minus the touch's world point at pick-up (x, y); z is the character's depth.
  static eng::Vec3 dragOffset;

  // Drawing order of the first sprite of a dragged character.
  static constexpr int kDragSortingBase = 100;
  // The character is held this far above the finger (world units).
  static constexpr float kLift = 0.4f;
  // Share of the remaining way covered each frame of a drag.
  static constexpr float kFollow = 0.3f;

  void Awake() override;

  // Hit-tests the screen point (pixels) and picks the character up; null when none is under it.
  static CharacterController* TryStartDrag(eng::Vec2 screenPosition);
  // One frame of a drag: eases the character towards the finger and outlines the nearest reachable seat.
  static void Drag(eng::Vec2 screenPosition);
  // Releases the character; the level decides the drop from its position (the point is not used).
  static void EndDrag(eng::Vec2 screenPosition);
};

}  // namespace game

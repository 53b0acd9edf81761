/*
 * Moves one passenger by touch, from pick-up to release. A press is hit-tested against the
 * characters, and the one found is raised above the board, taken off its seat and announced
 * through OnDragStart. Its handler is then kept in shared static state, so later moves and the
 * release need only a screen point. Drag does nothing without a running drag, while EndDrag may be
 * called at any time and then just clears the seat outline.
 */
#include "game/puzzle/CharacterDragHandler.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/physics/Collider2D.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/CharacterTapHandler.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/puzzle/SeatController.hpp"

namespace game {

eng::OwnedEvent<CharacterDragHandler, CharacterController*> CharacterDragHandler::OnDragStart;
eng::OwnedEvent<CharacterDragHandler, CharacterController*> CharacterDragHandler::OnDragEnd;
eng::Ref<CharacterDragHandler> CharacterDragHandler::draggingHandler;
eng::Vec3 CharacterDragHandler::dragOffset;

void CharacterDragHandler::Awake() { characterController = gameObject().GetComponent<CharacterController>(); }

CharacterController* CharacterDragHandler::TryStartDrag(eng::Vec2 screenPosition) {
  eng::Vec3 touch = CharacterTapHandler::ScreenToWorld(screenPosition);
  CharacterDragHandler* handler = nullptr;
  for (eng::Collider2D* collider : CharacterTapHandler::HitCharacters(touch)) {
    handler = collider->gameObject().GetComponent<CharacterDragHandler>();
    if (handler) break;
  }
  if (!handler) return nullptr;
  CharacterController* character = handler->characterController.Get();
  if (!character) character = handler->gameObject().GetComponent<CharacterController>();
  if (!character) return nullptr;

  // Saved orders are keyed by reference, so a sprite destroyed during the drag is skipped at
  // release. Inactive children are raised too.
  handler->originalSortingOrders.clear();
  int i = 0;
  for (eng::SpriteRenderer* sprite :
       character->gameObject().GetComponentsInChildren<eng::SpriteRenderer>(true)) {
    handler->originalSortingOrders.try_emplace(sprite, sprite->sortingOrder);
    sprite->sortingOrder = kDragSortingBase + i++;
  }

  if (SeatController* seat = character->SeatController().Get()) {
    seat->RemoveCharacter();
    character->SetSeatController(nullptr);
  }

  // Set before the event, so listeners already find the drag running.
  draggingHandler = handler;
  handler->isDragging = true;
  eng::Vec3 position = character->transform().position();
  dragOffset = {position.x - touch.x, position.y - touch.y, position.z};
  // A listener may destroy the character; the reference then yields null instead of a dangling
  // pointer.
  eng::Ref<CharacterController> alive = character;
  OnDragStart.Raise(character);
  return alive.Get();
}

void CharacterDragHandler::Drag(eng::Vec2 screenPosition) {
  CharacterDragHandler* handler = draggingHandler.Get();
  if (!handler || !handler->isDragging) return;
  CharacterController* character = handler->characterController.Get();
  if (!character) return;
  eng::Vec3 p = CharacterTapHandler::ScreenToWorld(screenPosition);
  // Keeps the grip: picked up at x 2.0 by a touch at 1.7, the offset is 0.3, so a finger at 3.0
  // aims for 3.3.
  eng::Vec3 target{p.x + dragOffset.x, p.y + dragOffset.y + kLift, 0};
  eng::Transform& t = character->transform();
  eng::Vec3 current = t.position();
  // With 1.0 to go, one call covers 0.3 and the next 0.21, leaving 0.49.
  t.SetPosition(current + (target - current) * kFollow);
  if (LevelContainer* level = LevelContainer::Current()) level->HighlightNearestSeat(character);
}

void CharacterDragHandler::EndDrag(eng::Vec2 /*screenPosition*/) {
  CharacterDragHandler* handler = draggingHandler.Get();
  if (handler) {
    for (auto& [sprite, order] : handler->originalSortingOrders)
      if (eng::SpriteRenderer* s = sprite.Get()) s->sortingOrder = order;
    handler->originalSortingOrders.clear();
  }
  if (LevelContainer* level = LevelContainer::Current()) level->UnhighlightSeat();
  if (handler && handler->isDragging) {
    // Cleared before the event, so an EndDrag called by a listener raises no second one.
    handler->isDragging = false;
    CharacterController* character = handler->characterController.Get();
    if (character) OnDragEnd.Raise(character);
    draggingHandler.Reset();
  }
}

}  // namespace game

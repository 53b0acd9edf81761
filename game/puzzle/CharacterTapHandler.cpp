/*
 * Turns a press in screen pixels into one chosen character: the point is projected into the world,
 * the colliders around it are filtered by tag, and the first one that carries a
 * CharacterController wins. The outline moves to that character before the event is raised, so
 * listeners run with the new highlight in place. The hit test is static and depends on no
 * particular handler instance.
 */
#include "game/puzzle/CharacterTapHandler.hpp"

#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/render/Camera.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/LevelContainer.hpp"

namespace game {

eng::OwnedEvent<CharacterTapHandler, CharacterController*> CharacterTapHandler::OnCharacterTapped;

void CharacterTapHandler::Awake() { characterController = gameObject().GetComponent<CharacterController>(); }

eng::Vec3 CharacterTapHandler::ScreenToWorld(eng::Vec2 screenPosition) {
  eng::Camera* camera = eng::Camera::main();
  if (!camera) return {screenPosition.x, screenPosition.y, 0};
  return camera->ScreenToWorldPoint({screenPosition.x, screenPosition.y, 0});
}

std::vector<eng::Collider2D*> CharacterTapHandler::HitCharacters(eng::Vec3 worldPoint) {
  std::vector<eng::Collider2D*> hits;
  for (eng::Collider2D* collider :
       eng::Physics2D::OverlapCircleAll({worldPoint.x, worldPoint.y}, kPickRadius))
    if (collider->gameObject().CompareTag(kCharacterTag)) hits.push_back(collider);
  return hits;
}

bool CharacterTapHandler::CheckTap(eng::Vec2 screenPosition) {
  CharacterController* character = nullptr;
  // A tagged collider without a controller is passed over, so one such hit does not hide a
  // character behind it.
  for (eng::Collider2D* collider : HitCharacters(ScreenToWorld(screenPosition))) {
    character = collider->gameObject().GetComponent<CharacterController>();
    if (character) break;
  }
  if (!character) return false;
  if (LevelContainer* level = LevelContainer::Current()) level->UnhighlightAllCharacters();
  character->SetHighlight(true);
  // Listeners run inside Raise and may destroy the character, so its name is read afterwards
  // through a Ref that is tested first.
  eng::Ref<CharacterController> alive = character;
  OnCharacterTapped.Raise(character);
  if (alive) eng::Log::Info(eng::Str("Tapped character ", alive->gameObject().name));
  return true;
}

}  // namespace game

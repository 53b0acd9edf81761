/*
 * Taps a character through the camera and the input queue, as a finger would, and reads the
 * authored level ids with the game's own loaders.
 */
#include "tests/game/flow/FlowFixture.hpp"

#include "engine/core/Transform.hpp"
#include "game/puzzle/CharacterController.hpp"

namespace flowtest {

void FlowFixture::Tap(game::CharacterController* character) {
  ASSERT_NE(character, nullptr);
  eng::Camera* cam = eng::Camera::main();
  ASSERT_NE(cam, nullptr);
  // Aims 0.6 along the character's own up axis from its origin, so the point follows the character
  // when it is tilted.
  eng::Vec3 world = character->transform().position() + character->transform().up() * 0.6f;
  eng::Vec2 px = cam->WorldToScreenPoint(world).xy();
  eng::Input::Queue({eng::PointerEvent::Type::Down, 0, px, false});
  // Press and release each get a frame of their own.
  world_->Step(kFrame);
  eng::Input::Queue({eng::PointerEvent::Type::Up, 0, px, false});
  world_->Step(kFrame);
}

std::vector<std::string> FlowFixture::AuthoredLevelIds() {
  std::vector<std::string> files, ids;
  std::vector<game::LevelProblem> problems;
  game::LoadLevelOrder(eng::Content::Path("levels"), files, problems);
  game::PeopleTable people = game::LoadPeople(eng::Content::Path("people.json"), problems);
  for (const auto& f : files) {
    game::LevelFile level;
    if (game::LoadLevelFile(f, people, level, problems)) ids.push_back(level.levelId);
  }
  return ids;
}

}  // namespace flowtest

#pragma once
// One character's wish about where it sits, with links to the characters, seats and areas it names.
// An absent list and an empty list mean the same: no targets of that kind.
#include <string>
#include <vector>

#include "engine/core/Object.hpp"
#include "game/data/Enums.hpp"

namespace game {

class CharacterController;
class SeatController;
class AreaController;

struct Requirement {
  using WishType = game::WishType;

  eng::Ref<CharacterController> character;  // whose wish this is
  WishType wishType = WishType::Special;
  std::vector<eng::Ref<CharacterController>> targetCharacters;
  std::vector<eng::Ref<SeatController>> targetSeats;
  std::vector<eng::Ref<AreaController>> targetAreas;
  std::string description;  // the wish as the player reads it
};

}  // namespace game

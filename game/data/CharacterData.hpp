#pragma once
// A person as the board shows it: the name, the pictures and where the emoji sits. Shared by every
// character that shows the same person.
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/render/DrawList.hpp"

namespace game {

struct CharacterData {
  int characterId = 0;  // no game rule reads it
  std::string characterName;
  std::vector<eng::Sprite> spriteEmojis;  // indexed by EmotionState: neutral, happy, angry
  eng::Sprite head;
  eng::Sprite shoe;       // both feet
  eng::Vec2 emojiOffset;  // local position of the emoji; its depth is always 0

  const std::string& DisplayName() const { return characterName; }
};

}  // namespace game

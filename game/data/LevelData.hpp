#pragma once
// The level's own settings: its id, its music and its countdown.
#include <string>

namespace game {

struct LevelData {
  std::string levelId;          // no game rule reads it
  std::string backgroundMusic;  // a music track name ("" = none); the audio service turns it into a clip
  float timeLimit = -1.f;       // seconds; exactly -1 means no limit
};

}  // namespace game

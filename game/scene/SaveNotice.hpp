#pragma once
// Tells the player when progress cannot be saved, and when it is saved again: watches how the
// preference store's saves go (eng::Prefs::Health) and, once per stretch of failed saves, shows an
// error popup that says why ("Storage Full" on a full disk); when a save reaches the file again
// after that, a second popup says the progress is being saved again. The told state lasts across
// loads of "Game", so a stretch that spans several levels is told once. Main thread only.
#include "engine/core/Component.hpp"

namespace game {

struct GameSceneBuild;

class SaveNotice : public eng::Component {
 public:
  static constexpr const char* FULL_TITLE = "Storage Full";
  static constexpr const char* FULL_MESSAGE =
      "There is no space left on this device, so your progress cannot be saved until some space is freed. "
      "Keep playing: it is saved as soon as there is room.";
  static constexpr const char* FAILED_TITLE = "Progress Not Saved";
  static constexpr const char* FAILED_MESSAGE =
      "Your progress cannot be saved right now. Keep playing: the game keeps trying.";
  static constexpr const char* SAVED_TITLE = "Progress Saved";
  static constexpr const char* SAVED_MESSAGE = "Your progress is being saved again.";

  // One look at the store's state a frame (a lock and a compare).
  void Update() override;
};

// The notice's part: one object beside the level controller.
void BuildSaveNoticePart(GameSceneBuild& build);

}  // namespace game

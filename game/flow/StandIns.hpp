#pragma once
// Stand-ins for the win and fail screens. The scene builds them in the screens' place until the real
// screens exist; a real screen replaces its stand-in's builder line and nothing in GameManager changes.
#include <functional>

#include "engine/core/Object.hpp"
#include "game/flow/Features.hpp"

namespace eng {
class GameObject;
}

namespace game {

struct GameSceneBuild;

// In place of the win screen: a won level goes straight on, the way the plain claim does (progress
// saved, the scene "Game" loaded for the next level). Shown by GameClear before it chooses the next
// layout, so the save and the load wait for the end of that frame.
class DirectNextLevel : public WinScreen {
 public:
  void Show() override;
  void Hide(std::function<void()> onComplete) override;

 private:
  eng::Routine GoOn();
};

// In place of the fail screen: a lost level shows its "Time's up!" notice and is retried after
// RETRY_DELAY real seconds by loading the scene "Game" again.
class TimeOutRetry : public FailScreen {
 public:
  static constexpr float RETRY_DELAY = 2.f;  // real seconds
  eng::Ref<eng::GameObject> timeUpNotice;    // the HUD's "TimeUpNotice", shown while waiting

  void Show() override;
  // Hides the notice (a continue brings the level back); the pending retry stays.
  void Hide(std::function<void()> onComplete) override;
};

// Their part builders: each links its stand-in into the controller in the screen's place.
void BuildDirectNextLevelPart(GameSceneBuild& build);
void BuildTimeOutRetryPart(GameSceneBuild& build);

}  // namespace game

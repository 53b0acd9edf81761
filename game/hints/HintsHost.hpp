#pragma once
// What the hint features ask of the level controller above them: the state of the level in play and of its
// countdown, the booster offer's hold on the countdown, the time freeze, the coin counter and the error
// popup. The hint components hold a link to it (`host`); the scene puts the controller's side behind it
// (game/scene/FeatureHosts.hpp). While the link is empty the level counts as neither started nor over
// and nothing is shown.
#include <string>

#include "engine/core/Component.hpp"

namespace game {

class LevelContainer;

class HintsHost : public eng::Component {
 public:
  virtual bool IsLevelComplete() const = 0;  // won or lost
  virtual bool IsLevelStart() const = 0;     // the countdown has begun
  virtual bool IsTimeFrozen() const = 0;     // the time booster's freeze runs
  virtual LevelContainer* CurrentLevel() const = 0;
  // The booster offer's hold: the countdown stands while it is held (other holders keep their own).
  virtual void PauseTimer() = 0;
  virtual void ResumeTimer() = 0;
  virtual void StartTimeFreeze() = 0;  // the time booster's freeze
  virtual void UpdateCoinDisplay() = 0;
  virtual void ShowErrorPopup(const std::string& title, const std::string& message) = 0;
};

}  // namespace game

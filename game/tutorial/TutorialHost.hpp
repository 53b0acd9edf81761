#pragma once
// What the tutorials ask of the level controller above them: the state of the level in play, the time
// left, the tutorial's hold on the countdown and the level-started event. The tutorial manager holds a
// link to it (`host`); the scene puts the controller's side behind it (game/scene/FeatureHosts.hpp).
#include <functional>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Object.hpp"

namespace game {

class TutorialHost : public eng::Component {
 public:
  virtual bool IsLevelComplete() const = 0;  // won or lost
  virtual bool IsLevelStart() const = 0;     // the countdown has begun
  virtual float TimeLeft() const = 0;        // seconds; infinity: untimed
  // The tutorial's hold: the countdown stands while it is held (other holders keep their own).
  virtual void PauseTimer() = 0;
  virtual void ResumeTimer() = 0;
  // `fn` gets the player's level number when the game scene starts a level; it falls silent once `owner`
  // is destroyed.
  [[nodiscard]] virtual eng::Subscription SubscribeLevelStarted(std::function<void(int)> fn,
                                                                const eng::Object* owner) = 0;
};

}  // namespace game

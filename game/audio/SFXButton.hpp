#pragma once
// Makes the button on its object play a keyed sound effect when clicked (no haptic).
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"
#include "engine/ui/Button.hpp"
#include "game/audio/AudioService.hpp"

namespace game {

class SFXButton : public eng::Component {
 public:
  std::string sfxKey = AudioService::SFXKeys::ButtonClick;  // an AudioService::SFXKeys value
  eng::Ref<eng::Button> button;                             // the button on this object, found at creation

  // Plays sfxKey through the scene's AudioService, when there is one and the key is not empty.
  void PlaySFX();
  void SetSFXKey(const std::string& newKey) { sfxKey = newKey; }

  // Finds the button and adds PlaySFX to its click listeners.
  void Awake() override;
  // The listener goes quiet with this component.
  void OnDestroy() override;

 private:
  eng::Subscription clickSubscription_;
};

}  // namespace game

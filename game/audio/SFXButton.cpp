#include "game/audio/SFXButton.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/World.hpp"
#include "game/audio/AudioService.hpp"

namespace game {

void SFXButton::Awake() {
  button = gameObject().GetComponent<eng::Button>();
  if (!button) return;
  clickSubscription_ = button->onClick.AddListener([this] { PlaySFX(); }, this);
}

void SFXButton::OnDestroy() { clickSubscription_.Reset(); }

void SFXButton::PlaySFX() {
  // The scene's own service, found by search rather than through Instance.
  AudioService* service = world().FindObjectOfType<AudioService>();
  if (service && !sfxKey.empty()) service->PlaySFXByKey(sfxKey);
}

}  // namespace game

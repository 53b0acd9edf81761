#include "game/audio/SFXButton.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/World.hpp"
#include "game/audio/AudioService.hpp"

namespace game {

void SFXButton::Awake() {
  button = gameObject().GetComponent<eng::Button>();
  if (!button) return;
  listening_ = true;
  // The button's listener list cannot drop a single entry, so the listener checks that this
  // component still exists and still listens.
  eng::Ref<SFXButton> self = this;
  button->onClick.AddListener([self] {
    if (SFXButton* me = self.Get(); me && me->listening_) me->PlaySFX();
  });
}

void SFXButton::OnDestroy() { listening_ = false; }

void SFXButton::PlaySFX() {
  // The scene's own service, found by search rather than through Instance.
  AudioService* service = world().FindObjectOfType<AudioService>();
  if (service && !sfxKey.empty()) service->PlaySFXByKey(sfxKey);
}

}  // namespace game

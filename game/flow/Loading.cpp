/*
 * Switches the loading overlay on and off and animates its picture and spinner on unscaled time.
 * Show(true) stamps the time and grows the picture; Show(false) measures from that stamp and
 * either hides at once or parks the hide in pendingHide_, which a later Show cancels.
 */
#include "game/flow/Loading.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/World.hpp"

namespace game {

namespace {
double UnscaledNow() {
  eng::World* w = eng::World::Current();
  return w ? w->time().unscaledTime : 0.0;
}
}  // namespace

eng::GameObject* Loading::Overlay() const {
  if (eng::GameObject* o = overlay.Get()) return o;
  return &gameObject();
}

bool Loading::IsShown() const { return Overlay()->activeSelf(); }

void Loading::Show(bool show) {
  if (pendingHide_.IsActive()) pendingHide_.Kill();
  pendingHide_ = {};
  if (show) {
    Overlay()->SetActive(true);
    showTimestamp = UnscaledNow();
    if (eng::GameObject* image = imageLoading.Get()) {
      eng::Tweens::Kill(image);
      image->transform().SetLocalScale(0.f);
      eng::Tweens::Scale(image->transform(), 1.f, kGrowTime).SetEase(eng::Ease::Linear).SetUpdate(true);
    }
    return;
  }
  // Shown at 10.0 and told to hide at 10.4, elapsed is 0.4, so the hide waits 1.1 s and starts at
  // 11.5; the shrink then ends at 12.0. A repeated Show(false) keeps the same end, as the stamp is
  // unchanged.
  double elapsed = UnscaledNow() - showTimestamp;
  if (elapsed < minShowTime) {
    float wait = static_cast<float>(minShowTime - elapsed);
    pendingHide_ = eng::Tweens::DelayedCall(
                       wait,
                       [this] {
                         pendingHide_ = {};
                         HideNow();
                       },
                       this)
                       .SetUpdate(true);
    return;
  }
  HideNow();
}

void Loading::HideNow() {
  eng::GameObject* image = imageLoading.Get();
  if (!image) {
    Overlay()->SetActive(false);
    return;
  }
  eng::Tweens::Kill(image);
  image->transform().SetLocalScale(1.f);
  // Held as a Ref because the overlay may be gone before the shrink ends.
  eng::Ref<eng::GameObject> target(Overlay());
  eng::Tweens::Scale(image->transform(), 0.f, kGrowTime)
      .SetEase(eng::Ease::Linear)
      .SetUpdate(true)
      .OnComplete([target] {
        if (eng::GameObject* o = target.Get()) o->SetActive(false);
      });
}

void LoadingSpinner::Update() {
  transform().SetLocalRotation(transform().localRotation() +
                               degreesPerSecond * world().time().unscaledDeltaTime);
}

}  // namespace game

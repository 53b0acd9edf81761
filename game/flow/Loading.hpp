#pragma once
// The full-screen loading overlay of the game scene. It covers the scene while a level is set up and
// while an app-open advertisement is awaited, and never starts hiding sooner than minShowTime after it
// was last shown, so short waits do not flicker. Its animations run on real time.
#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"
#include "engine/tween/Tween.hpp"

namespace eng {
class GameObject;
}

namespace game {

class Loading : public eng::Component {
 public:
  // The picture in the middle that grows in and shrinks out.
  eng::Ref<eng::GameObject> imageLoading;
  // The object switched on and off; this component's own object when empty.
  eng::Ref<eng::GameObject> overlay;
  static constexpr float minShowTime = 1.5f;  // seconds between the last show and the start of hiding
  static constexpr float kGrowTime = 0.5f;    // seconds of the grow-in and shrink-out
  double showTimestamp = -100;                // unscaled seconds of the last show

  // true: shows at once; false: hides, honouring minShowTime.
  void Show(bool show);
  // The overlay is up (including while it waits out its minimum time or shrinks).
  bool IsShown() const;
  bool HidePending() const { return pendingHide_.IsActive(); }

 private:
  void HideNow();
  eng::GameObject* Overlay() const;
  eng::Tween pendingHide_;
};

// Keeps the loading overlay's spinner turning, on real time.
class LoadingSpinner : public eng::Component {
 public:
  float degreesPerSecond = -270;
  void Update() override;
};

}  // namespace game

#pragma once
// Makes the texts of the screens that open later (popups, the end screens, the settings panel, the hint
// board, the booster offer) ready before they first show. In the window a text line never drawn before
// is rasterised on the background worker and shows from the paint after it is ready, so a popup growing
// in for the first time would show blank labels. At the scene's start this draws, for a few seconds, an
// all-but-invisible copy (alpha 1/255) of every text that is hidden now, at the size and width it opens
// at, so its lines are rasterised by the time a player can open anything. Headless runs and screenshots
// rasterise at once and are unaffected (a copy moves no pixel by more than one level).
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"

namespace game {

class TextWarmup : public eng::Component {
 public:
  float keepFor = 3;  // real seconds the copies are drawn

  // Every object has woken: copies every hidden text of every canvas.
  void Start() override;
  // Counts the real time down and then removes the copies.
  void Update() override;
  size_t Copies() const { return copies_; }

 private:
  eng::Ref<eng::GameObject> canvas_;
  size_t copies_ = 0;
  float left_ = 0;
};

}  // namespace game

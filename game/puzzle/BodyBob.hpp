#pragma once
// The rise and fall of a standing passenger, drawn as an offset of the body's pictures: the body's
// placement (and everything placed under it) stays still, so a bobbing passenger costs a frame only
// the moves of its pictures' draw items. It runs in game time, as the poses' tweens do; the
// character's poses start it and settle it.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace game {

class BodyBob : public eng::Component {
 public:
  // The body's pictures (head, shoes, emoji, status badge); set when the character is built.
  std::vector<eng::Ref<eng::SpriteRenderer>> renderers;

  // World units along the character's up direction (the body's own local y).
  float Height() const { return height_; }
  bool IsBobbing() const { return bobbing_; }
  // After `delay` seconds, from the height it has then up to `top` and back (InOutSine), `halfPeriod`
  // seconds each way, until stopped. Like a tween, it first moves in the frame after this call.
  void Play(float top, float halfPeriod, float delay);
  // Stops the bob and eases the height back to 0 over `duration` seconds (OutQuad, as the poses' own
  // moves), from the frame after this call.
  void Settle(float duration);

  // Moves the height by the frame's game time.
  void Update() override;

 private:
  void SetHeight(float height);

  float height_ = 0;
  uint64_t madeInFrame_ = ~uint64_t{0};  // a change asked for in this frame moves from the next one
  bool settling_ = false;
  double settleTime_ = 0, settleDuration_ = 0;
  float settleFrom_ = 0;
  bool bobbing_ = false, bobStarted_ = false;
  double bobTime_ = 0, bobDelay_ = 0, bobHalf_ = 1;
  float bobFrom_ = 0, bobTop_ = 0;
};

}  // namespace game

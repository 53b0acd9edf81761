/*
 * Computes one height per frame from a settling move and a looping bob, then shifts the body's
 * pictures by it. Play and Settle only record what to do, and Update advances it from the next
 * frame on. Settle ends a bob, but Play leaves a running settle going, so both can be active
 * during the delay.
 */
#include "game/puzzle/BodyBob.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/GameObject.hpp"
#include "engine/core/World.hpp"
#include "engine/tween/Tween.hpp"

namespace game {

void BodyBob::Play(float top, float halfPeriod, float delay) {
  bobbing_ = true;
  bobStarted_ = false;
  bobTime_ = 0;
  bobDelay_ = std::max(0.f, delay);
  // The floor keeps the division in Update away from zero.
  bobHalf_ = std::max(halfPeriod, 1e-3f);
  bobTop_ = top;
  madeInFrame_ = world().time().frameCount;
}

void BodyBob::Settle(float duration) {
  bobbing_ = false;
  settling_ = true;
  settleTime_ = 0;
  settleDuration_ = std::max(duration, 0.f);
  settleFrom_ = height_;
  madeInFrame_ = world().time().frameCount;
}

void BodyBob::Update() {
  if (!settling_ && !bobbing_) return;
  const eng::Time& time = world().time();
  if (time.frameCount == madeInFrame_) return;
  const double dt = time.deltaTime;
  float height = height_;
  if (settling_) {
    settleTime_ += dt;
    const bool done = settleTime_ >= settleDuration_;
    const float e = done ? 1.f : eng::Evaluate(eng::Ease::OutQuad, float(settleTime_ / settleDuration_));
    height = done ? 0.f : settleFrom_ + (0.f - settleFrom_) * e;
    if (done) settling_ = false;
  }
  // Runs after the settling step so that a bob starting now takes this frame's settled height as
  // its lower end.
  if (bobbing_) {
    bobTime_ += dt;
    const double run = bobTime_ - bobDelay_;
    if (run > 0) {
      if (!bobStarted_) {
        bobStarted_ = true;
        bobFrom_ = height;  // from where it is when it starts, as a tween reads its start
      }
      const double loops = run / bobHalf_;
      const int64_t whole = int64_t(loops);  // run > 0: the floor
      double p = loops - double(whole);
      // With a half period of 0.5, a run of 0.6 gives 1.2 loops: the second half, 0.2 in, so p
      // becomes 0.8.
      if (whole % 2 == 1) p = 1 - p;  // every second half falls
      const float e = eng::Evaluate(eng::Ease::InOutSine, float(p));
      height = bobFrom_ + (bobTop_ - bobFrom_) * e;
    }
  }
  if (height != height_) SetHeight(height);
}

void BodyBob::SetHeight(float height) {
  height_ = height;
  // The body's local y is in the character's frame: turned and scaled as the character is.
  eng::Vec2 offset{0, 0};
  if (height != 0) {
    const eng::Transform* frame = transform().parent();
    const float rotation = frame ? frame->rotation() : 0.f;
    const float scaleY = frame ? frame->lossyScale().y : 1.f;
    offset = {0, height * scaleY};
    if (rotation != 0) {
      const float r = rotation * eng::kDegToRad;
      // Turns the upright offset with the character: at 90 degrees (0, h) becomes (-h, 0).
      offset = {-offset.y * std::sin(r), offset.y * std::cos(r)};
    }
  }
  for (const auto& r : renderers)
    if (eng::SpriteRenderer* sr = r.Get()) sr->drawOffset = offset;
}

}  // namespace game

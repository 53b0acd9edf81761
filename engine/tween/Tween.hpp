#pragma once
// Placeholder: the tween engine is being written.
namespace eng {
class TweenManager {
 public:
  void Advance(float /*scaled*/, float /*unscaled*/) {}
};
}  // namespace eng

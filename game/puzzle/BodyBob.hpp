#pragma once
// The rise and fall of a standing passenger: drawn as an offset of the body's pictures, so the body's
// placement (and everything placed under it) stays still and a bobbing passenger costs a frame no more
// than moving its pictures' draw items. The character's poses tween the height.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/tween/Tween.hpp"

namespace game {

class BodyBob : public eng::Component {
 public:
  // The body's pictures (head, shoes, emoji, status badge); set when the character is built.
  std::vector<eng::Ref<eng::SpriteRenderer>> renderers;

  // World units along the character's up direction (its local y, as the body's own position is).
  float Height() const { return height_; }
  void SetHeight(float height);
  // Tweens the height to `to`, reading where it is when the tween starts; its subject is this bob.
  eng::Tween TweenTo(float to, float duration);

 private:
  float height_ = 0;
};

}  // namespace game

#include "game/puzzle/BodyBob.hpp"

#include <cmath>

#include "engine/core/GameObject.hpp"

namespace game {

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
      offset = {-offset.y * std::sin(r), offset.y * std::cos(r)};
    }
  }
  for (const auto& r : renderers)
    if (eng::SpriteRenderer* sr = r.Get()) sr->drawOffset = offset;
}

eng::Tween BodyBob::TweenTo(float to, float duration) {
  eng::Ref<BodyBob> self = this;
  return eng::Tweens::Float([self] { return self ? self->height_ : 0.f; },
                            [self](float h) {
                              if (BodyBob* b = self.Get()) b->SetHeight(h);
                            },
                            to, duration, this);
}

}  // namespace game

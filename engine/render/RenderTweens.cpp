#include "engine/render/RenderTweens.hpp"

namespace eng {
namespace {
template <class R>
Tween FadeOf(R& r, float alpha, float duration) {
  Ref<R> ref(&r);
  return Tweens::Float([ref] { return ref ? ref->color.a : 0.f; },
                       [ref](float a) {
                         if (ref) ref->color.a = a;
                       },
                       alpha, duration, &r);
}
template <class R>
Tween ColorOf(R& r, Color to, float duration) {
  Ref<R> ref(&r);
  return Tweens::ColorTo([ref] { return ref ? ref->color : Color::Clear(); },
                         [ref](Color c) {
                           if (ref) ref->color = c;
                         },
                         to, duration, &r);
}
}  // namespace

Tween Fade(SpriteRenderer& renderer, float alpha, float duration) {
  return FadeOf(renderer, alpha, duration);
}
Tween Fade(TextMesh& text, float alpha, float duration) { return FadeOf(text, alpha, duration); }
Tween ColorTo(SpriteRenderer& renderer, Color to, float duration) { return ColorOf(renderer, to, duration); }
Tween ColorTo(TextMesh& text, Color to, float duration) { return ColorOf(text, to, duration); }

}  // namespace eng

#include "engine/ui/UiTweens.hpp"

#include "engine/core/Object.hpp"

namespace eng {
namespace {

template <class G>
Tween FadeGraphic(G& g, float alpha, float duration) {
  Ref<G> ref(&g);
  return Tweens::Float([ref] { return ref ? ref->color.a : 0.f; },
                       [ref](float a) {
                         if (ref) ref->color.a = a;
                       },
                       alpha, duration, &g);
}

}  // namespace

Tween Fade(Image& image, float alpha, float duration) { return FadeGraphic(image, alpha, duration); }
Tween Fade(Text& text, float alpha, float duration) { return FadeGraphic(text, alpha, duration); }

Tween Fade(CanvasGroup& group, float alpha, float duration) {
  Ref<CanvasGroup> ref(&group);
  return Tweens::Float([ref] { return ref ? ref->alpha : 0.f; },
                       [ref](float a) {
                         if (ref) ref->alpha = a;
                       },
                       alpha, duration, &group);
}

Tween ColorTo(Graphic& graphic, Color to, float duration) {
  Ref<Graphic> ref(&graphic);
  return Tweens::ColorTo([ref] { return ref ? ref->color : Color::Clear(); },
                         [ref](Color c) {
                           if (ref) ref->color = c;
                         },
                         to, duration, &graphic);
}

}  // namespace eng

/*
 * Each function aims a tween at one field of its component: the color that Image and Text share
 * through Graphic, or the alpha of a CanvasGroup.
 */
#include "engine/ui/UiTweens.hpp"

namespace eng {

Tween Fade(Image& image, float alpha, float duration) {
  return Tweens::AlphaField(image, &Graphic::color, alpha, duration);
}
Tween Fade(Text& text, float alpha, float duration) {
  return Tweens::AlphaField(text, &Graphic::color, alpha, duration);
}
Tween Fade(CanvasGroup& group, float alpha, float duration) {
  return Tweens::FloatField(group, &CanvasGroup::alpha, alpha, duration);
}
Tween ColorTo(Graphic& graphic, Color to, float duration) {
  return Tweens::ColorField(graphic, &Graphic::color, to, duration);
}

}  // namespace eng

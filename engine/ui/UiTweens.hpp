#pragma once
// Fades of screen UI elements: the alpha goes to `alpha` over `duration` seconds from its value when the
// tween starts. The tween's subject and target are the component, so Tweens::Kill(&image) stops it and
// destroying the object ends it.
#include "engine/tween/Tween.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"

namespace eng {

Tween Fade(Image& image, float alpha, float duration);
Tween Fade(Text& text, float alpha, float duration);
Tween Fade(CanvasGroup& group, float alpha, float duration);
// Colour of any graphic (all four channels).
Tween ColorTo(Graphic& graphic, Color to, float duration);

}  // namespace eng

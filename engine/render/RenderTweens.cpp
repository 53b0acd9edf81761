/*
 * Binds each fade or colour tween to the renderer's public color field through a member pointer,
 * so the sprite and text overloads use the same field helpers and differ only in the member
 * passed.
 */
#include "engine/render/RenderTweens.hpp"

namespace eng {

Tween Fade(SpriteRenderer& renderer, float alpha, float duration) {
  return Tweens::AlphaField(renderer, &SpriteRenderer::color, alpha, duration);
}
Tween Fade(TextMesh& text, float alpha, float duration) {
  return Tweens::AlphaField(text, &TextMesh::color, alpha, duration);
}
Tween ColorTo(SpriteRenderer& renderer, Color to, float duration) {
  return Tweens::ColorField(renderer, &SpriteRenderer::color, to, duration);
}
Tween ColorTo(TextMesh& text, Color to, float duration) {
  return Tweens::ColorField(text, &TextMesh::color, to, duration);
}

}  // namespace eng

#pragma once
// Fades and colour tweens of world sprites and texts. Target and subject are the renderer, so killing
// its tweens or destroying it ends them.
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TextMesh.hpp"
#include "engine/tween/Tween.hpp"

namespace eng {

// To `alpha` (0..1) over `duration` seconds, starting from the alpha it has when the tween starts.
Tween Fade(SpriteRenderer& renderer, float alpha, float duration);
Tween Fade(TextMesh& text, float alpha, float duration);
Tween ColorTo(SpriteRenderer& renderer, Color to, float duration);
Tween ColorTo(TextMesh& text, Color to, float duration);

}  // namespace eng

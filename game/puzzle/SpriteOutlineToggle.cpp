#include "game/puzzle/SpriteOutlineToggle.hpp"

#include "engine/core/GameObject.hpp"

namespace game {

void SpriteOutlineToggle::TakeRenderer() {
  if (!spriteRenderer) spriteRenderer = gameObject().GetComponent<eng::SpriteRenderer>();
}

void SpriteOutlineToggle::Awake() {
  // The renderer of the same object; one set beforehand is kept when the object has none.
  if (auto* own = gameObject().GetComponent<eng::SpriteRenderer>()) spriteRenderer = own;
}

void SpriteOutlineToggle::Start() {
  TakeRenderer();
  if (spriteRenderer) spriteRenderer->material().DisableKeyword(kOutlineKeyword);
}

void SpriteOutlineToggle::SetOutline(bool enabled) {
  TakeRenderer();
  if (!spriteRenderer) return;
  if (enabled)
    spriteRenderer->material().EnableKeyword(kOutlineKeyword);
  else
    spriteRenderer->material().DisableKeyword(kOutlineKeyword);
}

}  // namespace game

#pragma once
// Switches the outline of one sprite: the "_OUTLINE_ON" keyword of its renderer's own material.
#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace game {

class SpriteOutlineToggle : public eng::Component {
 public:
  static constexpr const char* kOutlineKeyword = "_OUTLINE_ON";

  // Taken from the same object when not set.
  eng::Ref<eng::SpriteRenderer> spriteRenderer;

  // Takes the renderer of the same object.
  void Awake() override;
  // Every outline starts hidden.
  void Start() override;

  void SetOutline(bool enabled);

 private:
  void TakeRenderer();
};

}  // namespace game

#pragma once
// Base of the world's drawables (sprites, world text): a drawing order and an own material instance.
#include "engine/core/Component.hpp"
#include "engine/render/DrawList.hpp"
#include "engine/render/Material.hpp"

namespace eng {

class Camera;

class Renderer : public Component {
 public:
  int sortingOrder = 0;  // higher draws later (on top); ties keep creation order

  // This renderer's own material; changing it affects no other renderer.
  Material& material() { return material_; }
  const Material& material() const { return material_; }

  // Adds this frame's items, placed through `camera`. Called by RenderSystem for active, enabled renderers.
  virtual void Collect(const Camera& camera, DrawList& out) = 0;

 private:
  Material material_;
};

}  // namespace eng

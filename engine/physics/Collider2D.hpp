#pragma once
// 2D hit areas for queries (no simulation). Shapes are given in the object's local units and follow the
// transform's world position, rotation and lossy scale.
#include <cstdint>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"

namespace eng {

class Collider2D : public Component {
 public:
  Collider2D();
  ~Collider2D() override;

  Vec2 offset;  // local units, from the object's origin

  // True when the shape overlaps the circle (world units); touching counts as overlapping.
  virtual bool OverlapsCircle(Vec2 center, float radius) const = 0;
  bool OverlapPoint(Vec2 point) const { return OverlapsCircle(point, 0); }
  // The shape's centre in world units.
  Vec2 WorldCenter() const;
  // Increasing with creation; queries report colliders in this order.
  uint64_t creationIndex() const { return creationIndex_; }

 private:
  uint64_t creationIndex_;
};

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{1, 1};  // local units
  bool OverlapsCircle(Vec2 center, float radius) const override;
};

class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;  // local units; scaled by the larger axis of the lossy scale
  bool OverlapsCircle(Vec2 center, float radius) const override;
};

}  // namespace eng

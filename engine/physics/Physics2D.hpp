#pragma once
// Queries over every 2D collider of the current world.
#include <vector>

#include "engine/physics/Collider2D.hpp"

namespace eng {

class Physics2D {
 public:
  // Every active, enabled collider of the current world that overlaps the circle (world units; touching
  // counts). The order is fixed: the order in which the colliders were created (oldest first).
  static std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius);
  // The first collider, in the same order, that contains the point; null when none.
  static Collider2D* OverlapPoint(Vec2 point);
};

}  // namespace eng

/*
 * Keeps one list of live colliders and answers overlap queries by scanning it from front to back.
 * Constructors append and destructors erase, so the list order follows creationIndex. A query
 * passes over colliders that are inactive, disabled or in another world, then asks the shape's own
 * OverlapsCircle. No lock guards the list, so creation, destruction and queries must not run at
 * the same time on different threads.
 */
#include "engine/physics/Physics2D.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/World.hpp"

namespace eng {
namespace {

// Every live collider, in creation order (each one appends itself; destruction removes it).
std::vector<Collider2D*>& Registry() {
  static std::vector<Collider2D*> all;
  return all;
}
uint64_t gNextIndex = 1;

bool Queryable(const Collider2D& c) { return c.isActiveAndEnabled() && &c.world() == World::Current(); }

}  // namespace

Collider2D::Collider2D() : creationIndex_(gNextIndex++) { Registry().push_back(this); }
Collider2D::~Collider2D() { std::erase(Registry(), this); }

Vec2 Collider2D::WorldCenter() const { return transform().TransformPoint(Vec3(offset)).xy(); }

bool BoxCollider2D::OverlapsCircle(Vec2 center, float r) const {
  Vec3 scale = transform().lossyScale();
  Vec2 half{std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f};
  Vec2 d = center - WorldCenter();
  // Into the box's own axes.
  float rad = -transform().rotation() * kDegToRad;
  float c = std::cos(rad), s = std::sin(rad);
  // With a rotation of 90, d = (0, 1) becomes local (1, 0), so the test below can treat the box as
  // axis-aligned.
  Vec2 local{d.x * c - d.y * s, d.x * s + d.y * c};
  // A centre inside the box is its own nearest point, at distance 0, so even a radius of 0
  // matches.
  Vec2 nearest{std::clamp(local.x, -half.x, half.x), std::clamp(local.y, -half.y, half.y)};
  return Distance(local, nearest) <= r;
}

bool CircleCollider2D::OverlapsCircle(Vec2 center, float r) const {
  Vec3 scale = transform().lossyScale();
  // Absolute values let mirrored objects work: radius 0.5 under scale (2, -3) gives 1.5.
  float worldRadius = radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
  return Distance(center, WorldCenter()) <= worldRadius + r;
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 center, float radius) {
  std::vector<Collider2D*> out;
  for (Collider2D* c : Registry())
    if (Queryable(*c) && c->OverlapsCircle(center, radius)) out.push_back(c);
  return out;
}

Collider2D* Physics2D::OverlapPoint(Vec2 point) {
  for (Collider2D* c : Registry())
    if (Queryable(*c) && c->OverlapPoint(point)) return c;
  return nullptr;
}

}  // namespace eng

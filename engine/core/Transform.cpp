/*
 * Keeps a world placement cached on each transform and works it out on demand. Local setters store
 * the value and call Changed, which marks the subtree dirty; the first world read then runs
 * Refresh, which reads the parent's world values and so cleans the chain above too. World setters
 * convert through the parent and go through the local setters instead of writing the cache.
 */
#include "engine/core/Transform.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/MoveWatcher.hpp"

namespace eng {

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == parent_) return;
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // never parent under our own subtree
  // Read before the link changes, while the old parent still defines them. The reads also clean
  // this transform, so the Changed below cannot return early and the version moves on.
  Vec3 worldPos = position();
  float worldRot = rotation();
  Vec3 worldScale = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  Changed();
  if (keepWorld) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    // A world scale of 6 under a parent scale of 2 becomes a local 3. An axis on which the
    // parent's scale is 0 has no solution and gets 0.
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
    SetLocalScale(Vec3{ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                       ps.z != 0 ? worldScale.z / ps.z : 0});
  }
  owner_.HierarchyChanged();
}

namespace {
// One counter serves all transforms, so two changes never share a version number.
uint64_t gVersions = 0;
}  // namespace

void Transform::Changed() {
  // Already dirty: nothing has read the placement since (reading it cleans this transform and its
  // parents), so whoever noted the number noted it before the first change, and it has moved on.
  if (dirty_) return;
  dirty_ = true;
  version_ = ++gVersions;
  if (watcher_) MoveWatcher::Tell(watcher_, watchTag_);
  for (Transform* child : children_) child->Changed();
}

void Transform::Refresh() const {
  world_.position = TransformPointFromParent(localPosition_);
  world_.rotation = localRotation_ + (parent_ ? parent_->rotation() : 0.f);
  Vec3 p = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
  world_.scale = {p.x * localScale_.x, p.y * localScale_.y, p.z * localScale_.z};
  dirty_ = false;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetAsLastSibling() {
  if (!parent_) return;
  std::erase(parent_->children_, this);
  parent_->children_.push_back(this);
}

void Transform::SetPosition(Vec3 world) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(float degrees) {
  SetLocalRotation(degrees - (parent_ ? parent_->rotation() : 0.f));
}

void Transform::Watch(const MoveWatcher& watcher, uint32_t tag) {
  watcher_ = watcher.Id();
  watchTag_ = tag;
}

void Transform::Unwatch(const MoveWatcher& watcher) {
  if (watcher_ == watcher.Id()) watcher_ = 0;
}

void Transform::TellWatcher() const {
  if (watcher_) MoveWatcher::Tell(watcher_, watchTag_);
}

Vec3 Transform::up() const {
  float r = rotation() * kDegToRad;
  return {-std::sin(r), std::cos(r), 0};
}

Vec3 Transform::right() const {
  float r = rotation() * kDegToRad;
  return {std::cos(r), std::sin(r), 0};
}

void Transform::SetLocalRotation(float degrees) {
  if (degrees == localRotation_) return;
  localRotation_ = degrees;
  const float r = degrees * kDegToRad;
  cos_ = std::cos(r);
  sin_ = std::sin(r);
  Changed();
}

// Scales, rotates, then moves: with scale 2, rotation 90 and position (5, 0), the point (1, 0)
// becomes (2, 0), then (0, 2), then (5, 2). The parent's placement is applied last.
Vec3 Transform::TransformPoint(Vec3 local) const {
  const float c = cos_, s = sin_;
  Vec3 sc{local.x * localScale_.x, local.y * localScale_.y, local.z * localScale_.z};
  Vec3 p{sc.x * c - sc.y * s + localPosition_.x, sc.x * s + sc.y * c + localPosition_.y,
         sc.z + localPosition_.z};
  return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse, outermost parent first: (5, 2) in that example goes back to
// (0, 2), (2, 0) and (1, 0). A zero scale cannot be undone and yields 0 on that axis.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  p -= localPosition_;
  // Turned back by the local rotation: cos(-r) = cos(r), sin(-r) = -sin(r).
  const float c = cos_, s = -sin_;
  Vec3 q{p.x * c - p.y * s, p.x * s + p.y * c, p.z};
  return {localScale_.x != 0 ? q.x / localScale_.x : 0, localScale_.y != 0 ? q.y / localScale_.y : 0,
          localScale_.z != 0 ? q.z / localScale_.z : 0};
}

}  // namespace eng

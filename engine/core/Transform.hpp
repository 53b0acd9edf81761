#pragma once
// Placement of a scene object: local position, rotation about the depth axis (degrees) and scale,
// relative to its parent. World conversions compose the parents' placements.
#include <cstdint>
#include <vector>

#include "engine/core/Math.hpp"

namespace eng {

class GameObject;
class MoveWatcher;
class World;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  GameObject& gameObject() const { return owner_; }
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
  // Re-parents; with keepWorld the world placement is kept, otherwise the local one.
  void SetParent(Transform* parent, bool keepWorld = true);
  int GetSiblingIndex() const;
  void SetAsLastSibling();

  Vec3 localPosition() const { return localPosition_; }
  // Setting the value a transform already has changes nothing (what is below it stays placed).
  void SetLocalPosition(Vec3 p) {
    if (p == localPosition_) return;
    localPosition_ = p;
    Changed();
  }
  float localRotation() const { return localRotation_; }  // degrees, counter-clockwise
  void SetLocalRotation(float degrees);
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) {
    if (s == localScale_) return;
    localScale_ = s;
    Changed();
  }
  void SetLocalScale(float s) { SetLocalScale(Vec3{s, s, s}); }

  // World placement, kept between calls and worked out again only after this transform or one above
  // it changed (the same arithmetic as composing the parents each time).
  Vec3 position() const {
    if (dirty_) Refresh();
    return world_.position;
  }
  void SetPosition(Vec3 world);
  float rotation() const {  // world rotation in degrees
    if (dirty_) Refresh();
    return world_.rotation;
  }
  void SetRotation(float degrees);
  Vec3 lossyScale() const {
    if (dirty_) Refresh();
    return world_.scale;
  }
  // Goes up whenever the world placement of this transform may have changed (its own or a parent's
  // local values, or its parent): what draws it compares this with the number it drew with.
  uint64_t worldVersion() const { return version_; }
  // Tells `watcher` (with `tag`, see eng::MoveWatcher) the first time this transform's world placement
  // may have changed after it was last read: read it once after watching to hear of its first change.
  // One watcher per transform; a later Watch replaces the earlier.
  void Watch(const MoveWatcher& watcher, uint32_t tag);
  // Stops telling `watcher` (nothing when another watches).
  void Unwatch(const MoveWatcher& watcher);
  // Tells the watcher now, as a move would: something else it keeps of this object has changed.
  void TellWatcher() const;

  // The local vertical axis in world space, normalised.
  Vec3 up() const;
  Vec3 right() const;

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;

 private:
  Vec3 TransformPointFromParent(Vec3 p) const { return parent_ ? parent_->TransformPoint(p) : p; }
  // Marks this transform and everything below it for a fresh world placement. A dirty transform's
  // descendants are all dirty, and a clean one's parents are all clean, so the walk stops early.
  void Changed();
  void Refresh() const;
  struct World {
    Vec3 position;
    float rotation = 0;
    Vec3 scale{1, 1, 1};
  };
  GameObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{};
  float localRotation_ = 0;
  float cos_ = 1, sin_ = 0;  // of localRotation_, worked out when it is set
  Vec3 localScale_{1, 1, 1};
  mutable World world_;
  mutable bool dirty_ = true;
  uint64_t version_ = 0;
  uint32_t watcher_ = 0;  // a MoveWatcher's id; 0: nobody
  uint32_t watchTag_ = 0;
  friend class eng::World;
};

}  // namespace eng

#pragma once
// Placement of a scene object: local position, rotation about the depth axis (degrees) and scale,
// relative to its parent. World conversions compose the parents' placements.
#include <vector>

#include "engine/core/Math.hpp"

namespace eng {

class GameObject;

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
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  float localRotation() const { return localRotation_; }  // degrees, counter-clockwise
  void SetLocalRotation(float degrees) { localRotation_ = degrees; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }
  void SetLocalScale(float s) { localScale_ = {s, s, s}; }

  Vec3 position() const { return TransformPointFromParent(localPosition_); }
  void SetPosition(Vec3 world);
  float rotation() const;  // world rotation in degrees
  void SetRotation(float degrees);
  Vec3 lossyScale() const;
  // The local vertical axis in world space, normalised.
  Vec3 up() const;
  Vec3 right() const;

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;

 private:
  Vec3 TransformPointFromParent(Vec3 p) const { return parent_ ? parent_->TransformPoint(p) : p; }
  GameObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{};
  float localRotation_ = 0;
  Vec3 localScale_{1, 1, 1};
  friend class World;
};

}  // namespace eng

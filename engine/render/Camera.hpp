#pragma once
// The orthographic camera. It looks at its transform position; screen points are pixels with the
// origin at the bottom-left corner, y up (as touch input reports them).
#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"

namespace eng {

class Camera : public Component {
 public:
  float orthographicSize = 8;  // half the view height in world units
  Color backgroundColor = Color::Hex(0x2b3a4a);

  // The first active, enabled camera tagged "MainCamera", else the first active, enabled camera; may be null.
  static Camera* main();

  float aspect() const;         // screen width / height
  float pixelsPerUnit() const;  // screen height / (2 x orthographicSize)
  // z of the result is the point's depth in front of the camera (world z - camera z).
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // z of the result is the camera's z plus the screen point's z, as the world sees it.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
};

}  // namespace eng

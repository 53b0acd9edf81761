/*
 * Picks the main camera and converts between world units and screen pixels; both conversions use
 * the same scale and eye position, so each undoes the other.
 */
#include "engine/render/Camera.hpp"

#include <algorithm>

#include "engine/core/GameObject.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Screen.hpp"

namespace eng {

Camera* Camera::main() {
  World* world = World::Current();
  if (!world) return nullptr;
  Camera* first = nullptr;
  for (Camera* c : world->FindObjectsOfType<Camera>()) {
    if (!c->enabled()) continue;
    if (c->gameObject().CompareTag("MainCamera")) return c;
    // Only a fallback: the search goes on, as a tagged camera may come later.
    if (!first) first = c;
  }
  return first;
}

float Camera::aspect() const { return float(Screen::width()) / float(Screen::height()); }

float Camera::pixelsPerUnit() const {
  // The floor keeps a zero or negative size from dividing by zero or mirroring the view; size 8 on
  // 1080 pixels gives 67.5.
  return float(Screen::height()) / (2.f * std::max(orthographicSize, 1e-4f));
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec3 eye = transform().position();
  float ppu = pixelsPerUnit();
  // The half-screen offset puts the camera's own position mid-screen.
  return {(world.x - eye.x) * ppu + Screen::width() * 0.5f, (world.y - eye.y) * ppu + Screen::height() * 0.5f,
          world.z - eye.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  Vec3 eye = transform().position();
  float ppu = pixelsPerUnit();
  return {(screen.x - Screen::width() * 0.5f) / ppu + eye.x,
          (screen.y - Screen::height() * 0.5f) / ppu + eye.y, eye.z + screen.z};
}

}  // namespace eng

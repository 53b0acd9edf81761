#pragma once
// The drawable surface in pixels. Screen positions have their origin at the bottom-left corner.
#include "engine/core/Math.hpp"

namespace eng {

struct Screen {
  static int width();
  static int height();
  static Vec2 size() { return {float(width()), float(height())}; }
  // Set by the backend when the window (or the headless surface) changes size.
  static void SetSize(int w, int h);
};

}  // namespace eng

#pragma once
// Loading pictures by content path. Natural sizes are read from the file header (no renderer needed):
// 100 SVG units (or PNG pixels) make one world unit.
#include <string>

#include "engine/render/DrawList.hpp"

namespace eng {

class Sprites {
 public:
  // Cached per path. A missing or unreadable file logs an error naming it and returns a 1x1 sprite
  // whose picture the painter shows as a placeholder.
  static Sprite Load(const std::string& contentRelativePath);
  // The same picture with nine-slice borders (left, bottom, right, top, fractions 0..0.5).
  static Sprite LoadSliced(const std::string& contentRelativePath, const float border[4]);
  // Natural size in world units read from an SVG or PNG file's header; false when it cannot be read.
  static bool ReadNaturalSize(const std::string& filePath, Vec2& size, std::string* error = nullptr);
  // Forgets every cached sprite (content changed, tests).
  static void ClearCache();
};

}  // namespace eng

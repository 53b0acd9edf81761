#pragma once
// A renderer's own material: shader keywords and named parameters. The painter reads the ones it knows:
// "_OUTLINE_ON" (outline around the silhouette, colour "_OutlineColor"), and "_CutoutPos" (x, y of the
// hole's centre in 0..1 screen coordinates from the bottom-left) with "_CutoutRadius" (a fraction of
// the screen height) for a dim layer with a round hole.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "engine/core/Math.hpp"

namespace eng {

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vec4() = default;
  constexpr Vec4(float x_, float y_, float z_ = 0, float w_ = 0) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr Vec4(Vec2 v) : x(v.x), y(v.y) {}                   // NOLINT: widening keeps x, y
  constexpr Vec4(Vec3 v) : x(v.x), y(v.y), z(v.z) {}           // NOLINT
  constexpr Vec4(Color c) : x(c.r), y(c.g), z(c.b), w(c.a) {}  // NOLINT
  constexpr bool operator==(const Vec4&) const = default;
};

class Material {
 public:
  void EnableKeyword(const std::string& keyword) {
    keywords_.insert(keyword);
    version_ = ++Versions();
  }
  void DisableKeyword(const std::string& keyword) {
    keywords_.erase(keyword);
    version_ = ++Versions();
  }
  bool IsKeywordEnabled(const std::string& keyword) const { return keywords_.count(keyword) != 0; }

  void SetFloat(const std::string& name, float value) {
    floats_[name] = value;
    version_ = ++Versions();
  }
  // 0 when never set.
  float GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.f : it->second;
  }
  void SetVector(const std::string& name, Vec4 value) {
    vectors_[name] = value;
    version_ = ++Versions();
  }
  // (0, 0, 0, 0) when never set.
  Vec4 GetVector(const std::string& name) const {
    auto it = vectors_.find(name);
    return it == vectors_.end() ? Vec4{} : it->second;
  }
  void SetColor(const std::string& name, Color c) { SetVector(name, Vec4(c)); }
  bool HasFloat(const std::string& name) const { return floats_.count(name) != 0; }
  bool HasVector(const std::string& name) const { return vectors_.count(name) != 0; }
  // A new number from one counter with every change (0 = never changed), so a drawer can tell whether
  // what it drew from is still the same, even after the material was assigned from another.
  uint64_t version() const { return version_; }

 private:
  std::set<std::string> keywords_;
  std::map<std::string, float> floats_;
  std::map<std::string, Vec4> vectors_;
  static uint64_t& Versions() {
    static uint64_t n = 0;
    return n;
  }
  uint64_t version_ = 0;
};

}  // namespace eng

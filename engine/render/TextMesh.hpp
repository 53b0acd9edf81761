#pragma once
// Text in the world (DejaVu Sans). Sizes are world units; the painter renders it at the screen's
// resolution, keeping the line breaks of the measurement. Horizontal alignment picks which edge sits on the
// object's position; lines are centred vertically on it.
#include <string>

#include "engine/render/Renderer.hpp"

namespace eng {

class TextMesh : public Renderer {
 public:
  std::string text;       // UTF-8; '\n' breaks lines
  float fontSize = 0.5f;  // world units per em (the character size)
  Color color = Color::White();
  TextAlign alignment = TextAlign::Center;
  bool bold = false;
  float wrapWidth = 0;  // world units; 0 = no wrapping

  TextMesh() = default;
  explicit TextMesh(std::string t) : text(std::move(t)) {}

  // Width of the text with no wrapping (world units, before the transform's scale).
  float PreferredWidth();
  // Height of the text wrapped at wrapWidth (world units, before the transform's scale).
  float PreferredHeight();
  // The laid-out size: wrapped at wrapWidth, before the transform's scale.
  Vec2 Bounds();
  // Re-measures now (text or size changed this frame and a measurement is needed at once).
  void ForceUpdate();
  void Collect(const Camera& camera, DrawList& out) override;

 private:
  void Refresh();
  std::string measuredText_;
  float measuredSize_ = -1, measuredWrap_ = -1;
  bool measuredBold_ = false;
  float unwrappedWidth_ = 0;
  Vec2 bounds_;
  // The measured lines joined by '\n' when wrapping: drawn as they stand, so the drawn lines are the
  // measured ones whatever the screen's pixel size.
  std::string laidText_;
};

}  // namespace eng

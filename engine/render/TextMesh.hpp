#pragma once
// Text in the world (DejaVu Sans). Sizes are world units; the painter renders it at the screen's
// resolution, keeping the line breaks of the measurement. Horizontal alignment picks which edge sits on the
// object's position; lines are centred vertically on it.
#include <string>

#include "engine/render/Font.hpp"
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
  // Asks for the rasters of this text's lines as `camera` will draw them with the transform's scale at
  // `shownScale` (what it will be once everything above it has grown in); true when they are ready
  // (always where no painter works on the background worker: see Fonts::Prepare).
  bool PrepareShown(const Camera& camera, float shownScale);
  void Collect(const Camera& camera, DrawList& out) override;

  // Asks the fonts now for every measurement a text of these fields, drawn at `pixelsPerUnit` screen
  // pixels per world unit (the camera's, times the object's scale), asks in its first frame; the fonts
  // keep them, so that frame finds them made. Changes nothing a text shows: only when the work is done.
  // With `pixelsPerUnit` 0 only the measurements in world units (the drawn size's is left for later).
  static void Premeasure(const std::string& text, float fontSize, float wrapWidth, bool bold,
                         float pixelsPerUnit);

 private:
  struct Measured;
  static Measured MeasureFields(const std::string& text, float fontSize, float wrapWidth, bool bold);
  void Refresh();
  // What the item in a kept list was made from: the same again keeps it as it is.
  struct Drawn {
    uint64_t list = 0;
    float fontSize = 0;
    Color color;
    TextAlign alignment = TextAlign::Center;
    bool bold = false;
    float wrapWidth = 0;
    int sortingOrder = 0;
    uint64_t transform = 0;
    bool operator==(const Drawn&) const = default;
  };
  Drawn drawn_;
  std::string drawnText_;
  // The drawn text's size at the drawn pixel size, measured again when either changes.
  std::string drawnLine_;
  float drawnPx_ = -1;
  bool drawnBold_ = false;
  TextMetrics drawnMetrics_;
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

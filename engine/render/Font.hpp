#pragma once
// Text measurement shared by every text component and the painter (DejaVu Sans through SDL_ttf).
// Works without a window, so headless runs lay text out exactly as the desktop build does.
#include <string>
#include <vector>

#include "engine/core/Math.hpp"

namespace eng {

struct TextMetrics {
  float width = 0;   // pixels of the widest line
  float height = 0;  // pixels of all lines
  int lines = 0;
};

class Fonts {
 public:
  // Opens the fonts (idempotent); false, with an error line, when no font file is found.
  static bool Initialize();
  static void Shutdown();
  // Lays `utf8` out at `fontPx`, wrapped at `wrapWidth` pixels when it is above 0.
  static TextMetrics Measure(const std::string& utf8, float fontPx, float wrapWidth = 0, bool bold = false);
  // The lines `Measure` lays out (explicit '\n' breaks, then word wrapping at `wrapWidth` when above 0).
  static std::vector<std::string> Layout(const std::string& utf8, float fontPx, float wrapWidth = 0,
                                         bool bold = false);
  // Pixels from one line's top to the next line's top.
  static float LineHeight(float fontPx, bool bold = false);

  // A painter that rasterises on the background worker (the window) shows a text line from the paint
  // after its raster is ready. Prepare asks the worker now for the lines of `utf8` as it will be drawn
  // (`fontPx` and `wrapWidth` in pixels), so a screen about to open finds them ready; Prepared says
  // whether every line is. Where no painter works on the worker (headless runs, screenshots: every line
  // is rasterised when painted) there is nothing to prepare and everything counts as prepared.
  static void Prepare(const std::string& utf8, float fontPx, float wrapWidth = 0, bool bold = false);
  static bool Prepared(const std::string& utf8, float fontPx, float wrapWidth = 0, bool bold = false);
};

}  // namespace eng

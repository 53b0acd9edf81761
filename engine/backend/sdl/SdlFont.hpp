#pragma once
// The painter's access to the opened fonts behind eng::Fonts.
#include <SDL_ttf.h>

#include <string>

namespace eng::sdl {

// The font at a whole pixel size (opened once and cached); null when no font file could be opened.
TTF_Font* FontAt(int px, bool bold);
// Whole pixel size used for a requested size.
int FontPixels(float fontPx);
// Any thread, one call at a time (the background worker): `line` rasterised white on transparent with
// fonts of its own, never the ones FontAt hands out, so it can run while the main thread measures. Null
// when it cannot (no font, or the font library is not started: Fonts::Initialize on the main thread).
SDL_Surface* RenderLineAside(const std::string& line, int px, bool bold);

}  // namespace eng::sdl

#pragma once
// The painter's access to the opened fonts behind eng::Fonts.
#include <SDL_ttf.h>

namespace eng::sdl {

// The font at a whole pixel size (opened once and cached); null when no font file could be opened.
TTF_Font* FontAt(int px, bool bold);
// Whole pixel size used for a requested size.
int FontPixels(float fontPx);

}  // namespace eng::sdl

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

// Main thread. A painter rasterising on the worker says so (on, then off before it goes): while one
// does, Fonts::Prepare rasterises lines ahead.
void CountPainterAside(bool on);
// Hands over the line Fonts::Prepare made ahead (the caller frees it), null when there is none (or it was
// handed over before); `pending` is set when it is still on the worker. A line handed over counts as
// prepared until the painter forgets its texture (ForgetPreparedLine): then it is made again when asked.
SDL_Surface* PreparedLine(const std::string& line, int px, bool bold, bool* pending);
void ForgetPreparedLine(const std::string& line, int px, bool bold);
// The size (pixels) and wrap width `text` was last prepared at; false when it was not.
bool PreparedSize(const std::string& text, bool bold, float* fontPx, float* wrapWidth);

}  // namespace eng::sdl

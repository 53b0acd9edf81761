#include "engine/backend/sdl/SvgBands.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Content.hpp"

// Declarations only: the parser and rasteriser are built in nanosvg/NanoSvg.c.
#include "engine/backend/sdl/nanosvg/nanosvg.h"
#include "engine/backend/sdl/nanosvg/nanosvgrast.h"

// nanosvg's rasteriser for some rows of the picture only (nanosvg/NanoSvg.c).
extern "C" void nsvgRasterizeRows(NSVGrasterizer* r, NSVGimage* image, float tx, float ty, float scale,
                                  unsigned char* dst, int w, int first, int h, int stride);

namespace eng::sdl {
namespace {
// A bit of a shape's flags nanosvg does not use: the shape was hidden for one band only.
constexpr unsigned kHidHere = 0x80;
}  // namespace

SvgBands::~SvgBands() {
  Let();
  if (surface_) SDL_FreeSurface(surface_);
}

void SvgBands::Let() {
  if (rasterizer_) nsvgDeleteRasterizer(rasterizer_);
  if (image_) nsvgDelete(image_);
  rasterizer_ = nullptr;
  image_ = nullptr;
  std::string().swap(scratch_);
}

bool SvgBands::Open(const std::string& file, int w, int h, bool white, std::string& error) {
  std::string text;
  if (!Content::ReadFile(file, text)) {
    error = "cannot read " + file;
    return false;
  }
  // As IMG_LoadSizedSVG_RW: pixels at 96 dpi, the scale that fits the asked size, the size rounded up.
  image_ = nsvgParse(text.data(), "px", 96.0f);
  if (!image_ || image_->width <= 0.0f || image_->height <= 0.0f) {
    error = "Couldn't parse SVG image";
    Let();
    return false;
  }
  rasterizer_ = nsvgCreateRasterizer();
  if (!rasterizer_) {
    error = "Couldn't create SVG rasterizer";
    Let();
    return false;
  }
  if (w > 0 && h > 0)
    scale_ = std::min(float(w) / image_->width, float(h) / image_->height);
  else if (w > 0)
    scale_ = float(w) / image_->width;
  else if (h > 0)
    scale_ = float(h) / image_->height;
  const int sw = int(SDL_ceilf(image_->width * scale_)), sh = int(SDL_ceilf(image_->height * scale_));
  if (sw <= 0 || sh <= 0 || sw > 8192 || sh > 8192) {
    error = "the picture's size is out of range";
    Let();
    return false;
  }
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) {
    error = SDL_GetError();
    Let();
    return false;
  }
  white_ = white;
  next_ = 0;
  return true;
}

bool SvgBands::Step(long pixels) {
  if (!surface_ || done()) return false;
  const int w = surface_->w, h = surface_->h;
  const int rows = std::clamp(int(pixels / std::max(w, 1)), 1, h - next_);
  // nanosvg's last pass gives a see-through pixel the colour of its neighbours, two rows up and one down
  // (its test skips the picture's first row): the band is drawn with those rows beside it, so its own
  // rows come out as in the whole picture.
  const int top = std::max(0, next_ - 2), bottom = std::min(h, next_ + rows + 1);
  const float from = float(top) / scale_, to = float(bottom) / scale_;
  // Only the shapes that reach into these rows are rasterised (their box, widened by a stroke's reach
  // and a pixel of smoothing either side).
  for (NSVGshape* s = image_->shapes; s; s = s->next) {
    const float reach =
        (s->stroke.type != NSVG_PAINT_NONE ? s->strokeWidth * std::max(s->miterLimit, 1.f) : 0.f) +
        2.f / scale_;
    const bool hidden = !(s->flags & NSVG_FLAGS_VISIBLE);
    const bool near = s->bounds[3] + reach >= from && s->bounds[1] - reach <= to;
    if (!hidden && !near) s->flags = static_cast<unsigned char>((s->flags & ~NSVG_FLAGS_VISIBLE) | kHidHere);
  }
  const int stride = w * 4;
  scratch_.resize(size_t(stride) * size_t(bottom - top));
  auto* bytes = reinterpret_cast<unsigned char*>(scratch_.data());
  nsvgRasterizeRows(rasterizer_, image_, 0.0f, 0.0f, scale_, bytes, w, top, bottom - top, stride);
  for (NSVGshape* s = image_->shapes; s; s = s->next)
    if (s->flags & kHidHere)
      s->flags = static_cast<unsigned char>((s->flags & ~kHidHere) | NSVG_FLAGS_VISIBLE);
  // RGBA bytes to ARGB8888, the band's own rows only.
  for (int y = next_; y < next_ + rows; ++y) {
    const unsigned char* in = bytes + size_t(y - top) * size_t(stride);
    auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface_->pixels) +
                                          size_t(y) * size_t(surface_->pitch));
    for (int x = 0; x < w; ++x, in += 4) {
      const Uint32 a = in[3];
      opaque_ = opaque_ && a == 0xffu;
      out[x] =
          white_ ? (a << 24) | 0x00ffffffu : (a << 24) | (Uint32(in[0]) << 16) | (Uint32(in[1]) << 8) | in[2];
    }
  }
  next_ += rows;
  if (done()) Let();  // the parse goes with the last band
  return !done();
}

SDL_Surface* SvgBands::Take() {
  if (!done()) return nullptr;
  SDL_Surface* s = surface_;
  surface_ = nullptr;
  return s;
}

}  // namespace eng::sdl

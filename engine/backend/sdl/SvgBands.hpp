#pragma once
// An SVG picture parsed once and rasterised a band of rows at a time, for a build whose background work
// runs between frames (the browser): each step does a bounded amount of work and the parse is kept
// (and let go with the last band) instead of parsed again for every band. The pixels are the ones
// SDL_image draws for the same file and size in one go.
#include <string>

#include <SDL.h>

struct NSVGimage;
struct NSVGrasterizer;

namespace eng::sdl {

class SvgBands {
 public:
  // The most pixels one step rasterises: rows of the picture's width, at least one row.
  static constexpr long kStepPixels = 32L * 512L;

  SvgBands() = default;
  ~SvgBands();
  SvgBands(const SvgBands&) = delete;
  SvgBands& operator=(const SvgBands&) = delete;

  // Reads and parses `file` (a full path) for a picture fitting `w` x `h` as SDL_image fits it (the
  // scale that fits both, the size rounded up); with `white`, every pixel's colour is white and only its
  // coverage kept (an outline's silhouette). False with `error` set when it cannot be read or parsed.
  bool Open(const std::string& file, int w, int h, bool white, std::string& error);
  // Rasterises the next band of rows (at most `pixels`, at least one row); true while rows are left.
  bool Step(long pixels = kStepPixels);
  bool done() const { return surface_ && next_ >= surface_->h; }
  // The finished picture (ARGB8888), once; null before it is done.
  SDL_Surface* Take();
  // Whether every pixel rasterised so far is fully opaque.
  bool opaque() const { return opaque_; }
  // Whether the parsed picture is still held (from Open until its last band).
  bool holdsParse() const { return image_ != nullptr; }

 private:
  void Let();

  NSVGimage* image_ = nullptr;
  NSVGrasterizer* rasterizer_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // ARGB8888, filled a band at a time
  std::string scratch_;             // one band (and the rows beside it) as nanosvg writes it: RGBA bytes
  float scale_ = 1;
  int next_ = 0;  // the first row of the next band
  bool white_ = false, opaque_ = true;
};

}  // namespace eng::sdl

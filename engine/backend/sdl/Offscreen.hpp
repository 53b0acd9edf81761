#pragma once
// Painting a draw list without any window: SDL's software renderer into a surface, the same painter
// as the window. Deterministic: the same list gives the same pixels on every run.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/DrawList.hpp"

namespace eng::sdl {

// Pixels read back: rows from the top, 0xAARRGGBB.
struct PixelImage {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
  uint32_t At(int x, int yFromTop) const { return argb[size_t(yFromTop) * size_t(width) + size_t(x)]; }
};

class Offscreen {
 public:
  Offscreen();
  ~Offscreen();
  // Paints `list` at `width` x `height`; false with an error line on failure. The pixels read back
  // (SavePng, Pixels) have their alpha forced to 255.
  bool Paint(const DrawList& list, int width, int height);
  // The last painted pixels as a PNG file; false with an error line on failure.
  bool SavePng(const std::string& path) const;
  PixelImage Pixels() const;
  // As the window does: pictures not seen before are rasterised on the background worker and left
  // out of the paints until they are ready (benchmarks). Off by default.
  void SetRasterInBackground(bool on);
  // The texts the last paint could not draw from rasters of their own words (see Painter).
  std::vector<std::string> TextsLeftOut() const;
  // At most `bytes` of new textures a paint, as the browser paints (see Painter); and what the last paint
  // uploaded.
  void SetUploadBudget(size_t bytes);
  size_t Uploaded() const;
  // The painter's still layer (on by default) and how many times it was composed.
  void SetStillLayer(bool on);
  uint64_t StillLayerComposed() const;
  // Small pictures and text lines drawn from shared textures, as in the window (see Painter); off by
  // default.
  void SetSheets(bool on);
  // How many times the last paint changed the texture it draws from.
  size_t TextureChanges() const;
  // Bytes of the picture and text textures the painter keeps now.
  size_t TextureBytes() const;
  // The most it keeps: past it, the least recently drawn textures go.
  static size_t TextureBudget();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Reads a PNG (or any picture SDL_image knows) into ARGB pixels; false with an error line on failure.
bool LoadPixels(const std::string& path, PixelImage& out);

}  // namespace eng::sdl

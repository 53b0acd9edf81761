/*
 * Paints draw lists into a surface in memory and hands the result out as pixels or a PNG. Paint
 * builds the surface, software renderer and painter for the size asked for and keeps them until
 * that size changes. The setters store their value in Impl as well as passing it on, so a painter
 * built later starts with the same settings. Before the first successful paint the counters answer
 * zero and the lists are empty.
 */
#include "engine/backend/sdl/Offscreen.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/backend/sdl/Painter.hpp"
#include "engine/core/Log.hpp"

namespace eng::sdl {

struct Offscreen::Impl {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Painter> painter;
  // Raised by a successful Paint and cleared by ForceAlpha, so reading one paint twice walks its
  // pixels once.
  bool alphaPending = false;
  bool background = false;  // painted since alpha was last forced to 255
  bool still = true;
  size_t uploadBudget = 0;
  bool sheets = false;
  // The window never looks at alpha; only what leaves the painter does, so it is forced only then.
  void ForceAlpha() {
    if (!alphaPending || !surface) return;
    alphaPending = false;
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
      for (int x = 0; x < surface->w; ++x) row[x] |= 0xff000000u;
    }
    SDL_UnlockSurface(surface);
  }
  // The order matters: the painter's textures belong to the renderer, and the renderer draws into
  // the surface. The nulls let it be called again and tell Paint to build anew.
  void Release() {
    painter.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    renderer = nullptr;
    surface = nullptr;
  }
  ~Impl() { Release(); }
};

Offscreen::Offscreen() : impl_(std::make_unique<Impl>()) {}
Offscreen::~Offscreen() = default;

bool Offscreen::Paint(const DrawList& list, int width, int height) {
  Impl& m = *impl_;
  if (width <= 0 || height <= 0) {
    Log::Error(Str("Cannot paint a ", width, "x", height, " picture"));
    return false;
  }
  // A new size also drops the painter's cached textures, so alternating between two sizes
  // rasterises the pictures again each time.
  if (!m.surface || m.surface->w != width || m.surface->h != height) {
    m.Release();
    m.surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (m.surface) m.renderer = SDL_CreateSoftwareRenderer(m.surface);
    // One test covers both failures: without a surface no renderer is made, and the pointer is
    // still null from Release.
    if (!m.renderer) {
      Log::Error(Str("Cannot create the software renderer: ", SDL_GetError()));
      m.Release();
      return false;
    }
    m.painter = std::make_unique<Painter>(m.renderer);
    m.painter->SetRasterInBackground(m.background);
    m.painter->SetStillLayer(m.still);
    m.painter->SetUploadBudget(m.uploadBudget);
    m.painter->SetSheets(m.sheets);
  }
  m.painter->Paint(list, width, height);
  // SDL may hold draw calls back in a batch; without the flush the surface could be read before
  // they have run.
  SDL_RenderFlush(m.renderer);
  m.alphaPending = true;
  return true;
}

void Offscreen::SetRasterInBackground(bool on) {
  impl_->background = on;
  if (impl_->painter) impl_->painter->SetRasterInBackground(on);
}

std::vector<std::string> Offscreen::TextsLeftOut() const {
  return impl_->painter ? impl_->painter->TextsLeftOut() : std::vector<std::string>{};
}

void Offscreen::SetUploadBudget(size_t bytes) {
  impl_->uploadBudget = bytes;
  if (impl_->painter) impl_->painter->SetUploadBudget(bytes);
}

size_t Offscreen::Uploaded() const { return impl_->painter ? impl_->painter->Uploaded() : 0; }

void Offscreen::SetStillLayer(bool on) {
  impl_->still = on;
  if (impl_->painter) impl_->painter->SetStillLayer(on);
}

void Offscreen::SetSheets(bool on) {
  impl_->sheets = on;
  if (impl_->painter) impl_->painter->SetSheets(on);
}

size_t Offscreen::TextureChanges() const { return impl_->painter ? impl_->painter->TextureChanges() : 0; }

size_t Offscreen::TextureBytes() const { return impl_->painter ? impl_->painter->TextureBytes() : 0; }

size_t Offscreen::TextureBudget() { return Painter::TextureBudget(); }

uint64_t Offscreen::StillLayerComposed() const {
  return impl_->painter ? impl_->painter->StillLayerComposed() : 0;
}

bool Offscreen::SavePng(const std::string& path) const {
  if (!impl_->surface) {
    Log::Error(Str("Cannot save ", path, ": nothing painted yet"));
    return false;
  }
  impl_->ForceAlpha();
  if (IMG_SavePNG(impl_->surface, path.c_str()) != 0) {
    Log::Error(Str("Cannot save the screenshot ", path, ": ", IMG_GetError()));
    return false;
  }
  return true;
}

namespace {
// Copies an ARGB8888 surface row by row (rows may be padded to the pitch).
void CopyPixels(const SDL_Surface* s, PixelImage& out) {
  out.width = s->w;
  out.height = s->h;
  out.argb.resize(size_t(s->w) * size_t(s->h));
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    // Rows are packed without padding here: in a picture 100 wide, row 2 starts at element 200,
    // which is what PixelImage::At expects.
    std::copy(row, row + s->w, out.argb.begin() + ptrdiff_t(y) * s->w);
  }
}
}  // namespace

PixelImage Offscreen::Pixels() const {
  PixelImage out;
  SDL_Surface* s = impl_->surface;
  // Nothing painted yet gives a 0 x 0 image without an error line, unlike SavePng.
  if (!s) return out;
  impl_->ForceAlpha();
  CopyPixels(s, out);
  return out;
}

bool LoadPixels(const std::string& path, PixelImage& out) {
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) {
    Log::Error(Str("Cannot read the picture ", path, ": ", IMG_GetError()));
    return false;
  }
  // Files come in many pixel formats, while CopyPixels reads four bytes a pixel in ARGB order. The
  // conversion makes a new surface, so the loaded one is freed at once.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!s) return false;
  CopyPixels(s, out);
  SDL_FreeSurface(s);
  return true;
}

}  // namespace eng::sdl

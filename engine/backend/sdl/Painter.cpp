#include "engine/backend/sdl/Painter.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/backend/sdl/SdlFont.hpp"
#include "engine/backend/sdl/SvgBands.hpp"
#include "engine/core/BackgroundWork.hpp"
#include "engine/core/Content.hpp"
#include "engine/core/DiskCache.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/Font.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace eng::sdl {
namespace {

constexpr uint64_t kEvictAfterFrames = 600;       // textures unused this long are dropped
constexpr uint64_t kSupersededAfterFrames = 120;  // ... or this long, when another size of it is drawn
// Pictures and text lines kept as textures, in bytes (4 a pixel): past it, the least recently drawn
// go first (never one drawn in the last paint).
constexpr size_t kMaxTextureBytes = size_t{8} << 20;
constexpr size_t kStillLayerMinItems = 2;   // fewer still pictures than this are just drawn
constexpr uint32_t kStillLayerPaints = 10;  // paints a picture stands still before it joins the layer

Uint8 Byte(float v) { return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

bool IsSvg(const std::string& path) {
  return path.size() >= 4 && SDL_strcasecmp(path.c_str() + path.size() - 4, ".svg") == 0;
}

// Pixel widths are rounded up to steps so a sprite growing a little reuses its texture.
int Bucket(float px) {
  int p = std::max(1, int(std::ceil(px)));
  int step = p < 64 ? 8 : p < 256 ? 32 : p < 1024 ? 64 : 128;
  return std::min(4096, (p + step - 1) / step * step);
}

SDL_Surface* ToArgb(SDL_Surface* s) {
  if (!s) return nullptr;
  if (s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  return c;
}

SDL_Surface* RasterizeFile(const std::string& file, int w, int h, std::string& error) {
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (!rw) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_Surface* s = nullptr;
  if (IsSvg(file)) {
    s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
  } else {
    s = IMG_Load_RW(rw, 1);
  }
  if (!s) error = IMG_GetError();
  return ToArgb(s);
}

// Bumped when the same file and size would rasterise differently.
constexpr int kRasterVersion = 1;

// The disk cache's key of a picture file drawn at w x h: its bytes, the size and the versions.
std::string RasterKey(const std::string& file, int w, int h) {
  std::string text;
  if (!Content::ReadFile(file, text)) return {};
  text += Str("|", w, "x", h, "|raster ", kRasterVersion, "|img ", SDL_IMAGE_MAJOR_VERSION, ".",
              SDL_IMAGE_MINOR_VERSION, ".", SDL_IMAGE_PATCHLEVEL);
  return DiskCache::Hex(DiskCache::Hash(text.data(), text.size()));
}

// Any thread: the picture from the disk cache when an earlier run rasterised it at this size, else
// rasterised (and stored). ARGB8888.
SDL_Surface* Rasterize(const std::string& file, int w, int h, std::string& error) {
  const std::string key = DiskCache::Enabled() ? RasterKey(file, w, h) : std::string();
  // An entry is the width and height, then the rows: read straight into the surface's pixels.
  SDL_Surface* cached = nullptr;
  uint8_t head[8];
  const auto into = [&](size_t rest) -> uint8_t* {
    uint32_t cw = 0, ch = 0;
    std::memcpy(&cw, head, 4);
    std::memcpy(&ch, head + 4, 4);
    if (cw == 0 || ch == 0 || cw > 8192 || ch > 8192 || rest != size_t(cw) * ch * 4) return nullptr;
    cached = SDL_CreateRGBSurfaceWithFormat(0, int(cw), int(ch), 32, SDL_PIXELFORMAT_ARGB8888);
    if (cached && cached->pitch != int(cw * 4)) {
      SDL_FreeSurface(cached);
      cached = nullptr;
    }
    return cached ? static_cast<uint8_t*>(cached->pixels) : nullptr;
  };
  if (!key.empty() && DiskCache::ReadInto("pictures", key, sizeof head, head, into)) return cached;
  if (cached) SDL_FreeSurface(cached);
  SDL_Surface* s = RasterizeFile(file, w, h, error);
  if (s && !key.empty() && s->pitch == s->w * 4) {
    const uint32_t size[2] = {uint32_t(s->w), uint32_t(s->h)};
    DiskCache::Write("pictures", key, {{size, sizeof size}, {s->pixels, size_t(s->pitch) * size_t(s->h)}});
  }
  return s;
}

// A magenta and black checker board: plainly a missing picture.
SDL_Surface* PlaceholderSurface() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  auto* px = static_cast<Uint32*>(s->pixels);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      px[y * (s->pitch / 4) + x] = ((x / 4 + y / 4) % 2) ? 0xffff00ffu : 0xff000000u;
  return s;
}

bool Opaque(SDL_Surface* s) {
  SDL_LockSurface(s);
  bool opaque = true;
  for (int y = 0; y < s->h && opaque; ++y) {
    auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] >> 24) != 0xffu) {
        opaque = false;
        break;
      }
  }
  SDL_UnlockSurface(s);
  return opaque;
}

void Whiten(SDL_Surface* s) {
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) row[x] |= 0x00ffffffu;
  }
  SDL_UnlockSurface(s);
}

SDL_Texture* MakeTexture(SDL_Renderer* r, SDL_Surface* s) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  if (t) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  }
  return t;
}

void Tint(SDL_Texture* t, Color c) {
  SDL_SetTextureColorMod(t, Byte(c.r), Byte(c.g), Byte(c.b));
  SDL_SetTextureAlphaMod(t, Byte(c.a));
}

SDL_RendererFlip Flip(const DrawItem& item) {
  int f = SDL_FLIP_NONE;
  if (item.flipX) f |= SDL_FLIP_HORIZONTAL;
  if (item.flipY) f |= SDL_FLIP_VERTICAL;
  return SDL_RendererFlip(f);
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer) : renderer_(renderer) {}

Painter::~Painter() {
  SetRasterInBackground(false);
  ClearCache();
}

void Painter::ClearCache() {
  if (still_.texture) SDL_DestroyTexture(still_.texture);
  still_ = StillLayer{};
  previous_.clear();
  stillFor_.clear();
  stillPictures_.clear();
  for (auto& [k, p] : pictures_) DestroyTextures(p);
  pictures_.clear();
  for (auto& [k, t] : texts_) {
    Drop(t.texture);
    ForgetLine(k);
  }
  texts_.clear();
  if (sheets_) sheets_->Clear();
  shown_.clear();
  shownWords_.clear();
  sizeSeen_.clear();
  if (hole_) SDL_DestroyTexture(hole_);
  hole_ = nullptr;
  textureBytes_ = madeBytes_ = 0;
}

// What the worker hands back: the surface (or the error), then done.
struct Painter::Raster {
  std::atomic<bool> done{false};
  SDL_Surface* surface = nullptr;
  bool opaque = false;  // checked on the worker: a pass over every pixel
  std::string error;
  ~Raster() {
    if (surface) SDL_FreeSurface(surface);
  }
};

void Painter::Finish(Picture& p, SDL_Surface* s, const std::string& error, std::optional<bool> opaque) {
  if (!s) {
    if (!reported_[p.path])
      Log::Error(Str("Cannot draw the picture \"", p.path, "\": ", error, "; drawing a placeholder"));
    reported_[p.path] = true;
    s = PlaceholderSurface();
    p.placeholder = true;
  }
  if (s) {
    if (p.partial && !p.placeholder) {
      p.texture = Tex{std::exchange(p.partial, nullptr),
                      SDL_Rect{0, 0, s->w, s->h},
                      {}};  // uploaded over the last paints
      madeBytes_ += size_t(s->w) * size_t(s->h) * 4;
    } else {
      p.texture = MakeTex(s);
      if (p.texture) Made(s->w, s->h);
    }
    p.opaque = !p.placeholder && (opaque ? *opaque : Opaque(s));
    p.w = s->w;
    p.h = s->h;
    SDL_FreeSurface(s);
  }
}

void Painter::SetRasterInBackground(bool on) {
  if (on != background_) CountPainterAside(on);
  background_ = on;
}

size_t Painter::PendingPictures() const {
  return size_t(std::count_if(pictures_.begin(), pictures_.end(),
                              [](auto& kv) { return kv.second.pending != nullptr; }));
}

namespace {
// Any thread: the white copy of a picture that outlines are drawn with.
SDL_Surface* RasterizeSilhouette(const std::string& file, int w, int h, std::string& error) {
  SDL_Surface* s = Rasterize(file, w, h, error);
  if (s) Whiten(s);
  return s;
}
}  // namespace

std::shared_ptr<Painter::Raster> Painter::Post(const std::string& path, int w, int h, bool silhouette) {
  auto job = std::make_shared<Raster>();
  if (BackgroundWork::Threadless() && IsSvg(path)) {
    // Between frames (no threads), whatever its size: the first step reads and parses the file, each
    // next one rasterises a bounded band of rows from that parse (a full-screen picture takes a
    // browser 20 to 60 ms in one go, a passenger's zone 10 ms).
    auto bands = std::make_shared<SvgBands>();
    BackgroundWork::PostSteps(
        [job, bands, file = Content::Path(path), w, h, silhouette, opened = false]() mutable {
          if (!opened) {
            opened = true;
            if (bands->Open(file, w, h, silhouette, job->error)) return true;
          } else if (bands->Step()) {
            return true;
          } else {
            job->surface = bands->Take();
            job->opaque = !silhouette && bands->opaque();
          }
          bands.reset();
          job->done.store(true, std::memory_order_release);
          return false;
        },
        Str("picture ", path, " ", w, "x", h));
    return job;
  }
  BackgroundWork::Post(
      [job, file = Content::Path(path), w, h, silhouette] {
        job->surface =
            silhouette ? RasterizeSilhouette(file, w, h, job->error) : Rasterize(file, w, h, job->error);
        if (job->surface && !silhouette) job->opaque = Opaque(job->surface);
        job->done.store(true, std::memory_order_release);
      },
      Str("picture ", path, " ", w, "x", h));
  return job;
}

Painter::Picture* Painter::Settle(Picture& picture) {
  if (picture.pending) {
    if (!picture.pending->done.load(std::memory_order_acquire)) return nullptr;  // drawn once it is ready
    if (uploadBudget_ > 0 && picture.pending->surface && !UploadPart(picture, picture.pending->surface))
      return nullptr;  // the rest in the next paints
    SDL_Surface* s = std::exchange(picture.pending->surface, nullptr);
    const std::string error = picture.pending->error;
    const bool opaque = picture.pending->opaque;
    picture.pending.reset();
    Finish(picture, s, error, opaque);
  }
  return picture.texture ? &picture : nullptr;
}

bool Painter::UploadPart(Picture& p, SDL_Surface* s) {
  if (UploadsSpent()) return false;
  if (!p.partial) {
    p.partial = SDL_CreateTexture(renderer_, s->format->format, SDL_TEXTUREACCESS_STATIC, s->w, s->h);
    if (!p.partial) return true;  // made whole the usual way
    ++texturesMade_;
    SDL_SetTextureBlendMode(p.partial, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(p.partial, SDL_ScaleModeLinear);
    p.uploadedRows = 0;
  }
  const size_t rowBytes = size_t(s->w) * 4;
  int rows = std::min(int((uploadBudget_ - uploaded_) / rowBytes), s->h - p.uploadedRows);
  if (rows <= 0 && uploaded_ > 0) return false;  // not one more row fits: the next paint
  rows = std::max(rows, 1);                      // a row wider than the whole budget still goes
  const SDL_Rect band{0, p.uploadedRows, s->w, rows};
  SDL_UpdateTexture(p.partial, &band,
                    static_cast<const Uint8*>(s->pixels) + size_t(p.uploadedRows) * size_t(s->pitch),
                    s->pitch);
  uploaded_ += rowBytes * size_t(rows);
  p.uploadedRows += rows;
  return p.uploadedRows >= s->h;
}

void Painter::DestroyTextures(Picture& p) {
  Drop(p.texture);
  Drop(p.silhouette);
  if (p.partial) SDL_DestroyTexture(p.partial);
  p.partial = nullptr;
}

Painter::Picture* Painter::OtherRaster(const std::string& path, int w, bool onlyLarger, bool* pending) {
  Picture* best = nullptr;
  const std::string prefix = path + "@";
  for (auto it = pictures_.lower_bound(prefix); it != pictures_.end() && it->first.starts_with(prefix);
       ++it) {
    Picture& p = it->second;
    if (p.pending && !p.pending->done.load(std::memory_order_acquire)) {
      if (pending) *pending = true;
      continue;
    }
    if (!Settle(p) || p.placeholder) continue;
    if (onlyLarger && (p.rasterW < w || p.rasterW > 2 * w)) continue;
    // The closest in width; between two as close, the larger (shrinking looks better than blurring).
    auto distance = [w](const Picture& q) { return std::abs(q.rasterW - w) * 2 - (q.rasterW >= w ? 1 : 0); };
    if (!best || distance(p) < distance(*best)) best = &p;
  }
  if (best) best->used = frame_;
  return best;
}

Painter::Picture* Painter::PictureFor(const SpriteAsset& sprite, float pixelWidth, bool* standIn) {
  bool svg = IsSvg(sprite.path);
  int w = svg ? Bucket(pixelWidth) : 0;
  int h = svg ? std::max(1, int(std::lround(w * sprite.size.y / std::max(sprite.size.x, 1e-4f)))) : 0;
  std::string key = svg ? Str(sprite.path, "@", w) : sprite.path;
  auto it = pictures_.find(key);
  if (it == pictures_.end()) {
    bool pending = false;
    if (svg) {
      // A raster of the same picture up to twice as wide serves as well: a picture that grows or
      // shrinks in an animation is not rasterised again at every size on its way.
      if (Picture* larger = OtherRaster(sprite.path, w, /*onlyLarger=*/true, &pending)) return larger;
      // One size of a picture at a time on the worker; the nearest raster stands in meanwhile.
      if (background_ && pending) {
        if (standIn) *standIn = true;
        return OtherRaster(sprite.path, w, /*onlyLarger=*/false, nullptr);
      }
    }
    Picture p;
    p.path = sprite.path;
    p.rasterW = w;
    p.rasterH = h;
    if (background_) {
      p.pending = Post(sprite.path, w, h, /*silhouette=*/false);
    } else {
      std::string error;
      SDL_Surface* s = Rasterize(Content::Path(sprite.path), w, h, error);
      Finish(p, s, error);
    }
    it = pictures_.emplace(key, std::move(p)).first;
  }
  Picture& picture = it->second;
  picture.used = frame_;
  if (Picture* ready = Settle(picture)) return ready;
  // Still rasterising: the nearest size of the same picture stands in, so it does not blink.
  if (standIn) *standIn = true;
  return svg && picture.pending ? OtherRaster(sprite.path, w, /*onlyLarger=*/false, nullptr) : nullptr;
}

Painter::Tex* Painter::Silhouette(Picture& p, const std::string& path) {
  if (p.silhouette) return &p.silhouette;
  if (p.placeholder) return nullptr;
  if (!background_) {
    std::string error;
    if (SDL_Surface* s = RasterizeSilhouette(Content::Path(path), p.rasterW, p.rasterH, error)) {
      p.silhouette = MakeTex(s);
      if (p.silhouette) Made(s->w, s->h);
      SDL_FreeSurface(s);
    }
    return p.silhouette ? &p.silhouette : nullptr;
  }
  // Made on the worker the first time the outline is asked for; drawn from the paint after it is ready.
  if (!p.silhouettePending) p.silhouettePending = Post(path, p.rasterW, p.rasterH, /*silhouette=*/true);
  if (!p.silhouettePending->done.load(std::memory_order_acquire) || UploadsSpent()) return nullptr;
  if (SDL_Surface* s = std::exchange(p.silhouettePending->surface, nullptr)) {
    p.silhouette = MakeTex(s);
    if (p.silhouette) Made(s->w, s->h);
    SDL_FreeSurface(s);
  }
  // A silhouette that cannot be made leaves the picture without outline; it is not asked for again.
  if (!p.silhouette) return nullptr;
  p.silhouettePending.reset();
  return &p.silhouette;
}

size_t Painter::PendingTexts() const {
  return size_t(
      std::count_if(texts_.begin(), texts_.end(), [](auto& kv) { return kv.second.pending != nullptr; }));
}

std::shared_ptr<Painter::Raster> Painter::PostLine(const std::string& line, int px, bool bold) {
  auto job = std::make_shared<Raster>();
  BackgroundWork::Post(
      [job, line, px, bold] {
        job->surface = RenderLineAside(line, px, bold);
        job->done.store(true, std::memory_order_release);
      },
      Str("text line at ", px, " px"));
  return job;
}

Painter::TextLine* Painter::LineFor(const std::string& line, int px, bool bold, bool* waiting, bool ask) {
  std::string key = Str(px, bold ? "b|" : "r|", line);
  auto it = texts_.find(key);
  if (it == texts_.end() && !ask) {
    *waiting = true;
    return nullptr;
  }
  if (it == texts_.end() && background_ && UploadsSpent()) {
    *waiting = true;  // the paint's uploads are spent: asked for in the next one
    return nullptr;
  }
  if (it == texts_.end() && background_) {
    // Made ahead for a screen about to open: its texture now, no wait for the worker.
    bool ahead = false;
    if (SDL_Surface* s = PreparedLine(line, px, bold, &ahead)) {
      TextLine t;
      t.made = true;
      t.texture = MakeTex(s);
      if (t.texture) Made(s->w, s->h);
      t.w = s->w;
      t.h = s->h;
      SDL_FreeSurface(s);
      it = texts_.emplace(key, std::move(t)).first;
    } else if (ahead) {
      *waiting = true;  // on the worker already: not asked for twice
      return nullptr;
    }
  }
  if (it == texts_.end()) {
    TextLine t;
    // The worker's fonts need the font library started, which only the main thread does.
    if (background_ && Fonts::Initialize()) t.pending = PostLine(line, px, bold);
    it = texts_.emplace(std::move(key), std::move(t)).first;
  }
  TextLine& t = it->second;
  t.used = frame_;
  SDL_Surface* s = nullptr;
  if (t.pending && t.pending->done.load(std::memory_order_acquire)) {
    if (UploadsSpent()) {
      *waiting = true;
      return nullptr;
    }
    s = std::exchange(t.pending->surface, nullptr);
    t.pending.reset();
    t.made = true;
  } else if (t.pending && background_) {
    *waiting = true;
    return nullptr;
  } else if (!t.made) {
    // Painted in full (a screenshot): rasterised here and now, as a picture is.
    t.pending.reset();
    t.made = true;
    if (TTF_Font* font = FontAt(px, bold))
      s = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
  }
  if (s) {
    Drop(t.texture);
    t.texture = MakeTex(s);
    if (t.texture) Made(s->w, s->h);
    t.w = s->w;
    t.h = s->h;
    SDL_FreeSurface(s);
  }
  return t.texture ? &t : nullptr;
}

Painter::LaidOut Painter::LayOut(const std::string& text, float fontPx, float wrapWidth, bool bold,
                                 bool ask) {
  LaidOut out;
  const int px = FontPixels(fontPx);
  out.lines = Fonts::Layout(text, fontPx, wrapWidth, bold);
  out.lineHeight = Fonts::LineHeight(fontPx, bold);
  for (const std::string& line : out.lines) {
    bool waiting = false;
    out.textures.push_back(line.empty() ? nullptr : LineFor(line, px, bold, &waiting, ask));
    if (waiting) out.complete = false;
  }
  return out;
}

SDL_Texture* Painter::HoleTexture() {
  if (hole_) return hole_;
  constexpr int kSize = 256;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  float r = kSize * 0.5f;
  for (int y = 0; y < kSize; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < kSize; ++x) {
      float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
      float a = std::clamp((d - (r - 3.f)) / 3.f, 0.f, 1.f);  // soft edge just inside the circle
      row[x] = (Uint32(Byte(a)) << 24) | 0x00ffffffu;
    }
  }
  hole_ = MakeTexture(renderer_, s);
  SDL_FreeSurface(s);
  return hole_;
}

bool Painter::DrawSprite(const DrawItem& item) {
  if (!item.sprite || item.size.x <= 0 || item.size.y <= 0) return true;
  const SpriteAsset& sprite = *item.sprite;
  bool sliced = item.sliced && (sprite.border[0] > 0 || sprite.border[1] > 0 || sprite.border[2] > 0 ||
                                sprite.border[3] > 0);
  float rasterWidth = sliced ? sprite.size.x * item.sliceScale : item.size.x;
  bool standIn = false;
  Picture* p = PictureFor(sprite, rasterWidth, &standIn);
  if (!p) return false;
  if (recordStill_) stillPictures_.push_back(p);
  // A stand-in raster (another size of the picture while its own is made) is drawn, but the paint is
  // not complete yet.
  bool complete = !standIn;
  if (sliced && !p->placeholder) {
    DrawSliced(item, *p);
    return complete;
  }
  SDL_FRect dst{item.center.x - item.size.x * 0.5f, float(height_) - item.center.y - item.size.y * 0.5f,
                item.size.x, item.size.y};
  double angle = -item.rotation;
  SDL_RendererFlip flip = Flip(item);
  if (item.outline) {
    Tex* sil = Silhouette(*p, sprite.path);
    if (!sil && !p->placeholder) complete = false;
    if (sil) {
      Color oc = item.outlineColor;
      oc.a *= item.color.a;
      Tint(sil->texture, oc);
      float t = std::clamp(std::min(item.size.x, item.size.y) * 0.035f, 2.f, 6.f);
      const float d = 0.7071f * t;
      const float offsets[8][2] = {{t, 0}, {-t, 0}, {0, t}, {0, -t}, {d, d}, {-d, d}, {d, -d}, {-d, -d}};
      for (auto& o : offsets) {
        SDL_FRect r{dst.x + o[0], dst.y + o[1], dst.w, dst.h};
        Copy(*sil, nullptr, &r, angle, nullptr, flip);
      }
    }
  }
  Tint(p->texture.texture, item.color);
  // An opaque picture drawn upright and unfaded covers what is below it: copying beats blending (a
  // full-screen background is most of a software frame).
  const bool cover = p->opaque && item.color.a >= 1.f && angle == 0;
  Copy(p->texture, nullptr, &dst, angle, nullptr, flip, cover ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  return complete;
}

void Painter::DrawSliced(const DrawItem& item, Picture& p) {
  const SpriteAsset& sprite = *item.sprite;
  float w = item.size.x, h = item.size.y;
  // Source borders in texture pixels (y down: the top border first).
  float sl = sprite.border[0] * p.w, sb = sprite.border[1] * p.h, sr = sprite.border[2] * p.w,
        st = sprite.border[3] * p.h;
  // Drawn borders in screen pixels, shrunk together when the frame is smaller than its borders.
  float dl = sprite.border[0] * sprite.size.x * item.sliceScale,
        dr = sprite.border[2] * sprite.size.x * item.sliceScale;
  float db = sprite.border[1] * sprite.size.y * item.sliceScale,
        dt = sprite.border[3] * sprite.size.y * item.sliceScale;
  if (dl + dr > w && dl + dr > 0) {
    float k = w / (dl + dr);
    dl *= k;
    dr *= k;
  }
  if (db + dt > h && db + dt > 0) {
    float k = h / (db + dt);
    db *= k;
    dt *= k;
  }
  float x0 = item.center.x - w * 0.5f, y0 = float(height_) - item.center.y - h * 0.5f;
  const float srcX[4] = {0, sl, p.w - sr, float(p.w)};
  const float srcY[4] = {0, st, p.h - sb, float(p.h)};
  // Every edge is snapped to a whole pixel so neighbouring pieces share it exactly: renderers that cut
  // rectangles to whole pixels would otherwise leave one-pixel gaps, and partly covered edge pixels
  // blended twice would show as faint lines inside the frame.
  auto snap = [](float v) { return std::round(v); };
  float dstX[4] = {snap(x0), snap(x0 + dl), snap(x0 + w - dr), snap(x0 + w)};
  float dstY[4] = {snap(y0), snap(y0 + dt), snap(y0 + h - db), snap(y0 + h)};
  for (int i = 1; i < 4; ++i) {
    dstX[i] = std::max(dstX[i], dstX[i - 1]);
    dstY[i] = std::max(dstY[i], dstY[i - 1]);
  }
  int srcEdgeX[4], srcEdgeY[4];
  for (int i = 0; i < 4; ++i) {
    srcEdgeX[i] = std::clamp(int(std::lround(srcX[i])), 0, p.w);
    srcEdgeY[i] = std::clamp(int(std::lround(srcY[i])), 0, p.h);
  }
  const float pivotX = std::round(x0 + w * 0.5f), pivotY = std::round(y0 + h * 0.5f);
  Tint(p.texture.texture, item.color);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      int sx = srcEdgeX[col], sy = srcEdgeY[row];
      int sw = srcEdgeX[col + 1] - sx, sh = srcEdgeY[row + 1] - sy;
      float dw = dstX[col + 1] - dstX[col], dh = dstY[row + 1] - dstY[row];
      if (sw < 1 || sh < 1 || dw < 1 || dh < 1) continue;
      // A stretched strip is read a pixel in from its ends, so filtering while stretching does not pull
      // in the corners' curves next to it (the strip is the same all along anyway).
      if (col == 1 && sw > 2 && dw > float(sw)) {
        sx += 1;
        sw -= 2;
      }
      if (row == 1 && sh > 2 && dh > float(sh)) {
        sy += 1;
        sh -= 2;
      }
      SDL_Rect src{sx, sy, sw, sh};
      SDL_FRect dst{dstX[col], dstY[row], dw, dh};
      // Every piece turns about the frame's centre.
      SDL_FPoint pivot{pivotX - dst.x, pivotY - dst.y};
      Copy(p.texture, &src, &dst, -item.rotation, &pivot, SDL_FLIP_NONE);
    }
}

void Painter::ForgetLine(const std::string& key) {
  // The key is the pixel size, "b|" or "r|", then the line (LineFor).
  const size_t mark = key.find_first_not_of("0123456789");
  if (mark == 0 || mark == std::string::npos || mark + 2 > key.size()) return;
  ForgetPreparedLine(key.substr(mark + 2), std::stoi(key.substr(0, mark)), key[mark] == 'b');
}

size_t Painter::WordsKey(const std::string& text, bool bold) {
  return std::hash<std::string>()(text) ^ (bold ? 0x9e3779b97f4a7c15ULL : 0);
}

bool Painter::OtherSize(const DrawItem& item, LaidOut& out, float& fontPx) {
  auto tryAt = [&](float px, float wrap) {
    if (px < 1 || (px == item.fontPx && wrap == item.wrapWidth)) return false;
    LaidOut other = LayOut(item.text, px, wrap, item.bold);
    if (!other.complete) return false;
    out = std::move(other);
    fontPx = px;
    return true;
  };
  float px = 0, wrap = 0;
  if (PreparedSize(item.text, item.bold, &px, &wrap) && tryAt(px, wrap)) return true;
  auto it = shownWords_.find(WordsKey(item.text, item.bold));
  if (it == shownWords_.end()) return false;
  it->second.used = frame_;
  return tryAt(it->second.fontPx, it->second.wrapWidth);
}

bool Painter::TextInMotion(const DrawItem& item) {
  if (!background_ || item.source == 0 || !BackgroundWork::Threadless()) return false;
  SizeSeen& seen = sizeSeen_[item.source];
  const int px = FontPixels(item.fontPx);
  const bool moving = seen.frame + 1 != frame_ || seen.px != px;  // new, or another size than last paint
  seen.px = px;
  seen.frame = frame_;
  if (!moving) return false;
  float preparedPx = 0, preparedWrap = 0;
  // At the size it was prepared at (a label grown in): drawn from that raster as it is.
  return !(PreparedSize(item.text, item.bold, &preparedPx, &preparedWrap) && FontPixels(preparedPx) == px &&
           preparedWrap == item.wrapWidth);
}

bool Painter::AskedSize(const DrawItem& item, LaidOut& out, float& fontPx, bool anyScale) {
  auto it = sizeSeen_.find(item.source);
  if (it == sizeSeen_.end()) return false;
  const float px = it->second.askedPx;
  if (px < 1 || (!anyScale && px * 2 < item.fontPx) || FontPixels(px) == FontPixels(item.fontPx))
    return false;
  LaidOut asked = LayOut(item.text, px, it->second.askedWrap, item.bold, /*ask=*/false);
  if (!asked.complete) return false;
  out = std::move(asked);
  fontPx = px;
  return true;
}

void Painter::DrawText(const DrawItem& item) {
  if (item.text.empty() || item.fontPx < 0.5f) return;  // too small to see (a label at scale 0)
  LaidOut laid;
  float scale = 1;  // the drawn lines' size over their rasters' (another size of the same words)
  float otherPx = 0;
  bool fromReady = false;
  if (TextInMotion(item) && (OtherSize(item, laid, otherPx) || AskedSize(item, laid, otherPx))) {
    fromReady = true;
    // Growing in or shrinking out where rasterising takes frame time (the browser): every size on its
    // way would be a raster of its own, so it is drawn from a size of its words that is ready, scaled,
    // and its own size is rasterised once it holds still.
    scale = item.fontPx / otherPx;
  } else if (laid = LayOut(item.text, item.fontPx, item.wrapWidth, item.bold); laid.complete) {
    if (item.source != 0)
      shown_[item.source] = ShownText{item.text, item.fontPx, item.wrapWidth, item.bold, frame_};
    shownWords_[WordsKey(item.text, item.bold)] = {item.fontPx, item.wrapWidth, frame_};
  } else if (OtherSize(item, laid, otherPx) || AskedSize(item, laid, otherPx, /*anyScale=*/true)) {
    // Its own size is on the worker (a label growing in): the same words at the size they were made
    // at, scaled to this one.
    scale = item.fontPx / otherPx;
  } else {
    textsLeftOut_.push_back(item.text);
    if (auto it = item.source != 0 ? shown_.find(item.source) : shown_.end(); it != shown_.end()) {
      // A changed text (a countdown's next second) is on the worker: the one shown so far stays, so
      // it never blinks.
      ShownText& was = it->second;
      was.used = frame_;
      LaidOut before = LayOut(was.text, was.fontPx, was.wrapWidth, was.bold);
      if (before.complete) laid = std::move(before);
    }
  }
  if (auto seen = sizeSeen_.find(item.source); !fromReady && seen != sizeSeen_.end()) {
    seen->second.askedPx = item.fontPx;  // its lines at its own size were asked for
    seen->second.askedWrap = item.wrapWidth;
  }
  const std::vector<std::string>& lines = laid.lines;
  const std::vector<TextLine*>& textures = laid.textures;
  const float lineHeight = laid.lineHeight * scale;
  float widest = 0;
  for (TextLine* t : textures)
    if (t) widest = std::max(widest, float(t->w) * scale);
  float boxW = item.size.x > 0 ? item.size.x : widest;
  float cx = item.center.x, cy = float(height_) - item.center.y;
  float top = cy - lineHeight * float(lines.size()) * 0.5f;
  for (size_t i = 0; i < lines.size(); ++i) {
    TextLine* t = textures[i];
    if (!t) continue;
    const float w = float(t->w) * scale, h = float(t->h) * scale;
    float x = cx - w * 0.5f;
    if (item.align == TextAlign::Left) x = cx - boxW * 0.5f;
    if (item.align == TextAlign::Right) x = cx + boxW * 0.5f - w;
    float y = top + lineHeight * float(i);
    SDL_FRect dst{x, y, w, h};
    SDL_FPoint pivot{cx - x, cy - y};
    Tint(t->texture.texture, item.color);
    Copy(t->texture, nullptr, &dst, -item.rotation, &pivot, SDL_FLIP_NONE);
  }
}

void Painter::DrawFill(const DrawItem& item) {
  SDL_FRect area{item.center.x - item.size.x * 0.5f, float(height_) - item.center.y - item.size.y * 0.5f,
                 item.size.x, item.size.y};
  NoteTexture(nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, Byte(item.color.r), Byte(item.color.g), Byte(item.color.b),
                         Byte(item.color.a));
  if (!item.cutout || item.cutout->radius <= 0) {
    SDL_RenderFillRectF(renderer_, &area);
    return;
  }
  // The dim around a round hole: four bands around the hole's square, then the square with a
  // transparent circle, all cut to the area.
  float r = item.cutout->radius;
  float hx = item.cutout->center.x, hy = float(height_) - item.cutout->center.y;
  float left = hx - r, right = hx + r, top = hy - r, bottom = hy + r;
  float ax0 = area.x, ay0 = area.y, ax1 = area.x + area.w, ay1 = area.y + area.h;
  auto band = [&](float x0, float y0, float x1, float y1) {
    x0 = std::max(x0, ax0);
    y0 = std::max(y0, ay0);
    x1 = std::min(x1, ax1);
    y1 = std::min(y1, ay1);
    if (x1 <= x0 || y1 <= y0) return;
    SDL_FRect b{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderFillRectF(renderer_, &b);
  };
  band(ax0, ay0, ax1, top);
  band(ax0, bottom, ax1, ay1);
  band(ax0, std::max(top, ay0), left, std::min(bottom, ay1));
  band(right, std::max(top, ay0), ax1, std::min(bottom, ay1));
  SDL_Texture* hole = HoleTexture();
  if (!hole) return;
  // Cut the hole's square to the area through its source rectangle.
  float x0 = std::max(left, ax0), y0 = std::max(top, ay0), x1 = std::min(right, ax1),
        y1 = std::min(bottom, ay1);
  if (x1 <= x0 || y1 <= y0) return;
  float k = 256.f / (2 * r);
  SDL_Rect src{int((x0 - left) * k), int((y0 - top) * k), std::max(1, int((x1 - x0) * k)),
               std::max(1, int((y1 - y0) * k))};
  SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
  Tint(hole, item.color);
  NoteTexture(hole);
  SDL_RenderCopyF(renderer_, hole, &src, &dst);
}

namespace {

// Pictures drawn with no clip can go into the still layer.
bool Layerable(const DrawItem& item) { return item.kind == DrawItem::Kind::Sprite && !item.clip; }

bool SameColor(const Color& a, const Color& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The same picture drawn in the same place and the same way.
bool SameSprite(const DrawItem& a, const DrawItem& b) {
  return a.sprite == b.sprite && a.center.x == b.center.x && a.center.y == b.center.y &&
         a.size.x == b.size.x && a.size.y == b.size.y && a.rotation == b.rotation &&
         SameColor(a.color, b.color) && a.flipX == b.flipX && a.flipY == b.flipY && a.sliced == b.sliced &&
         a.sliceScale == b.sliceScale && a.outline == b.outline &&
         (!a.outline || SameColor(a.outlineColor, b.outlineColor));
}

}  // namespace

void Painter::Clear(Color bg) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
  SDL_RenderClear(renderer_);
}

size_t Painter::PaintStillLayer(const DrawList& list) {
  const std::vector<DrawItem>& items = list.items();
  size_t n = 0;  // the pictures at the bottom of the frame
  while (n < items.size() && Layerable(items[n])) ++n;
  // How many paints each of them has stood still for; the layer takes the leading ones that have stood
  // still long enough, so something that moves every few frames stays out of it instead of composing
  // it again and again.
  stillFor_.resize(n);
  size_t stable = 0;
  for (size_t i = 0; i < n; ++i) {
    const bool same = i < previous_.size() && SameSprite(items[i], previous_[i]);
    stillFor_[i] = same ? std::min(stillFor_[i] + 1, kStillLayerPaints) : 0;
    if (stable == i && stillFor_[i] >= kStillLayerPaints) ++stable;
  }
  previous_.assign(items.begin(), items.begin() + ptrdiff_t(n));

  StillLayer& layer = still_;
  const Color bg = list.background();
  bool valid = layer.texture && layer.complete && layer.w == width_ && layer.h == height_ &&
               SameColor(layer.background, bg) && !layer.items.empty() && layer.items.size() <= n;
  for (size_t i = 0; valid && i < layer.items.size(); ++i) valid = SameSprite(items[i], layer.items[i]);
  // Composed again when something in it changed, or when more pictures above it have stood still.
  if (!valid || stable > layer.items.size()) {
    if (stable < kStillLayerMinItems) {
      layer.items.clear();
      stillPictures_.clear();
      return 0;
    }
    if (!layer.texture || layer.w != width_ || layer.h != height_) {
      if (layer.texture) SDL_DestroyTexture(layer.texture);
      layer.texture =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_, height_);
      layer.w = width_;
      layer.h = height_;
      if (!layer.texture) {
        stillLayer_ = false;  // no render targets here: paint every item every frame
        layer.items.clear();
        return 0;
      }
      SDL_SetTextureBlendMode(layer.texture, SDL_BLENDMODE_NONE);
      SDL_SetTextureScaleMode(layer.texture, SDL_ScaleModeNearest);
    }
    if (SDL_SetRenderTarget(renderer_, layer.texture) != 0) {
      stillLayer_ = false;
      layer.items.clear();
      return 0;
    }
    Clear(bg);
    bool complete = true;
    stillPictures_.clear();
    recordStill_ = true;
    for (size_t i = 0; i < stable; ++i) complete = DrawSprite(items[i]) && complete;
    recordStill_ = false;
    SDL_SetRenderTarget(renderer_, nullptr);
    layer.items.assign(items.begin(), items.begin() + ptrdiff_t(stable));
    layer.background = bg;
    layer.complete = complete;  // a picture still on the worker: composed again next paint
    ++stillComposed_;
  }
  // Its pictures are in use while the layer shows them, so they are not evicted under it.
  for (Picture* p : stillPictures_) p->used = frame_;
  SDL_Rect all{0, 0, width_, height_};
  NoteTexture(layer.texture);
  SDL_RenderCopy(renderer_, layer.texture, nullptr, &all);
  return layer.items.size();
}

size_t Painter::TopCover(const DrawList& list) {
  const std::vector<DrawItem>& items = list.items();
  for (size_t i = items.size(); i-- > 1;) {
    const DrawItem& item = items[i];
    if (item.kind != DrawItem::Kind::Sprite || item.clip || item.sliced || item.rotation != 0 ||
        item.color.a < 1.f || !item.sprite)
      continue;
    const float x0 = item.center.x - item.size.x * 0.5f, y0 = item.center.y - item.size.y * 0.5f;
    if (x0 > 0 || y0 > 0 || x0 + item.size.x < float(width_) || y0 + item.size.y < float(height_)) continue;
    auto it = pictures_.find(IsSvg(item.sprite->path) ? Str(item.sprite->path, "@", Bucket(item.size.x))
                                                      : item.sprite->path);
    if (it != pictures_.end() && !it->second.pending && it->second.texture && it->second.opaque) return i;
  }
  return 0;
}

void Painter::Paint(const DrawList& list, int width, int height) {
  ++frame_;
  uploaded_ = 0;
  texturesMade_ = 0;
  textsLeftOut_.clear();
  textureChanges_ = 0;
  lastDrawn_ = nullptr;
  width_ = width;
  height_ = height;
  SDL_RenderSetClipRect(renderer_, nullptr);
  // The still pictures at the bottom (a level's background, vehicles, seats) come from one composed
  // layer, opaque, copied in one go; what is drawn over them is painted as usual.
  // Nothing under the topmost opaque picture that covers the whole screen shows (a loading screen).
  const size_t cover = TopCover(list);
  const size_t still = cover == 0 && stillLayer_ ? PaintStillLayer(list) : 0;
  if (still == 0) Clear(list.background());
  bool clipped = false;
  for (size_t i = std::max(still, cover); i < list.items().size(); ++i) {
    const DrawItem& item = list.items()[i];
    if (item.clip) {
      const Rect& c = *item.clip;
      SDL_Rect r{int(std::floor(c.x)), int(std::floor(height - (c.y + c.h))), int(std::ceil(c.w)),
                 int(std::ceil(c.h))};
      if (r.w <= 0 || r.h <= 0) continue;
      SDL_RenderSetClipRect(renderer_, &r);
      clipped = true;
    } else if (clipped) {
      SDL_RenderSetClipRect(renderer_, nullptr);
      clipped = false;
    }
    switch (item.kind) {
      case DrawItem::Kind::Sprite:
        DrawSprite(item);
        break;
      case DrawItem::Kind::Text:
        DrawText(item);
        break;
      case DrawItem::Kind::Fill:
        DrawFill(item);
        break;
    }
  }
  if (clipped) SDL_RenderSetClipRect(renderer_, nullptr);
  if (frame_ % 120 == 0)
    Evict();
  else if (madeBytes_ > 0 && textureBytes_ + madeBytes_ > kMaxTextureBytes)
    EvictToBudget();  // pictures of a new screen push out the old one's at once, not at the next pass
}

void Painter::Evict() {
  // A size of a picture not drawn for a while goes sooner when another size of it is in use (what is
  // left over from an animation that made it grow or shrink).
  std::map<std::string, uint64_t> lastUse;
  for (auto& [key, p] : pictures_) lastUse[p.path] = std::max(lastUse[p.path], p.used);
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    Picture& p = it->second;
    const uint64_t idle = frame_ - p.used;
    const bool superseded =
        idle >= kSupersededAfterFrames && frame_ - lastUse[p.path] < kSupersededAfterFrames;
    if (idle < kEvictAfterFrames && !superseded) {
      ++it;
      continue;
    }
    DestroyTextures(p);
    it = pictures_.erase(it);
  }
  std::erase_if(shown_, [&](auto& kv) { return frame_ - kv.second.used >= kEvictAfterFrames; });
  std::erase_if(sizeSeen_, [&](auto& kv) { return frame_ - kv.second.frame >= kEvictAfterFrames; });
  for (auto it = shownWords_.begin(); it != shownWords_.end();)
    it = frame_ - it->second.used >= kEvictAfterFrames ? shownWords_.erase(it) : std::next(it);
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (frame_ - it->second.used < kEvictAfterFrames) {
      ++it;
      continue;
    }
    Drop(it->second.texture);
    ForgetLine(it->first);
    it = texts_.erase(it);
  }
  EvictToBudget();
#if defined(__GLIBC__)
  // What the dropped textures held, and what the driver's frames freed (its command blocks, tens of
  // them a frame, under the mapping threshold), goes back to the system instead of staying resident in
  // the allocator's free lists: a level change's peak then counts what is alive, not what earlier
  // peaks left behind.
  malloc_trim(0);
#endif
}

size_t Painter::TextureBudget() { return kMaxTextureBytes; }

size_t Painter::OwnBytes(const Tex& t) {
  return t.texture && t.slot.sheet < 0 ? size_t(t.src.w) * size_t(t.src.h) * 4 : 0;
}

size_t Painter::TextureBytes() const {
  size_t total = sheets_ ? sheets_->Bytes() : 0;
  for (const auto& [key, p] : pictures_) total += OwnBytes(p.texture) + OwnBytes(p.silhouette);
  for (const auto& [key, t] : texts_) total += OwnBytes(t.texture);
  return total;
}

void Painter::EvictToBudget() {
  // The textures by when they were last drawn; the oldest go until the rest fit the budget. A texture
  // on a sheet gives its bytes back with the last one on that sheet.
  struct Entry {
    uint64_t used;
    size_t bytes;
    bool picture;
    const std::string* key;
    int sheets[2];
  };
  std::vector<Entry> entries;
  size_t total = sheets_ ? sheets_->Bytes() : 0;
  for (auto& [key, p] : pictures_) {
    if (!p.texture) continue;
    const size_t bytes = OwnBytes(p.texture) + OwnBytes(p.silhouette);
    total += bytes;
    entries.push_back({p.used, bytes, true, &key, {p.texture.slot.sheet, p.silhouette.slot.sheet}});
  }
  for (auto& [key, t] : texts_) {
    if (!t.texture) continue;
    const size_t bytes = OwnBytes(t.texture);
    total += bytes;
    entries.push_back({t.used, bytes, false, &key, {t.texture.slot.sheet, -1}});
  }
  textureBytes_ = total;
  madeBytes_ = 0;
  if (total <= kMaxTextureBytes) return;
  // Over the budget: the least recently drawn go.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
  std::vector<std::string> pictures, texts;
  std::map<int, int> left;  // what stays on each sheet
  for (const Entry& e : entries) {
    if (total <= kMaxTextureBytes || e.used + 1 >= frame_) break;
    total -= e.bytes;
    for (int sheet : e.sheets) {
      if (sheet < 0) continue;
      auto [it, fresh] = left.try_emplace(sheet, sheets_->Used(sheet));
      if (--it->second == 0) total -= sheets_->BytesOf(sheet);
    }
    (e.picture ? pictures : texts).push_back(*e.key);
  }
  for (const std::string& key : pictures) {
    auto it = pictures_.find(key);
    if (it->second.pending || it->second.silhouettePending) continue;  // the worker still writes to it
    DestroyTextures(it->second);
    pictures_.erase(it);
  }
  for (const std::string& key : texts) {
    auto it = texts_.find(key);
    if (it->second.pending) continue;
    Drop(it->second.texture);
    ForgetLine(key);
    texts_.erase(it);
  }
  if (sheets_ && TextureBytes() > kMaxTextureBytes) CompactSheets();
  textureBytes_ = TextureBytes();
}

void Painter::CompactSheets() {
  // Still over the budget with every sheet in use: the pictures left on the sparsest sheet move onto
  // the newest, so the sparse one goes (what a level left there among the few still drawn).
  const int sparse = sheets_->Sparsest();
  if (sparse < 0 || sheets_->Fill(sparse) >= 0.5) return;
  std::vector<Tex*> on;
  for (auto& [key, p] : pictures_)
    for (Tex* t : {&p.texture, &p.silhouette})
      if (t->slot.sheet == sparse) on.push_back(t);
  for (auto& [key, t] : texts_)
    if (t.texture.slot.sheet == sparse) on.push_back(&t.texture);
  std::vector<TextureSheets::Slot*> slots;
  for (Tex* t : on) slots.push_back(&t->slot);
  sheets_->MoveToNewest(slots);
  for (Tex* t : on) {
    t->texture = sheets_->Texture(t->slot.sheet);
    t->src = t->slot.rect;
  }
}

void Painter::SetSheets(bool on) {
  if (on == bool(sheets_)) return;
  ClearCache();  // what is kept was made the other way
  if (on)
    sheets_ = std::make_unique<TextureSheets>(renderer_);
  else
    sheets_.reset();
}

Painter::Tex Painter::MakeTex(SDL_Surface* s) {
  Tex t;
  const size_t before = sheets_ ? sheets_->Bytes() : 0;
  if (sheets_ && TextureSheets::Fits(s->w, s->h) && sheets_->Put(s, t.slot)) {
    t.texture = sheets_->Texture(t.slot.sheet);
    t.src = t.slot.rect;
    if (sheets_->Bytes() > before) madeBytes_ += sheets_->Bytes() - before;  // a new sheet
    return t;
  }
  t.texture = MakeTexture(renderer_, s);
  t.src = SDL_Rect{0, 0, s->w, s->h};
  return t;
}

void Painter::Drop(Tex& t) {
  if (t.slot.sheet >= 0) {
    if (sheets_) sheets_->Free(t.slot);
  } else if (t.texture) {
    SDL_DestroyTexture(t.texture);
  }
  t = Tex{};
}

void Painter::NoteTexture(SDL_Texture* t) {
  static const char fill = 0;  // a fill draws from no texture
  const void* drawn = t ? static_cast<const void*>(t) : &fill;
  if (drawn != lastDrawn_) ++textureChanges_;
  lastDrawn_ = drawn;
}

void Painter::Copy(const Tex& t, const SDL_Rect* src, const SDL_FRect* dst, double angle,
                   const SDL_FPoint* pivot, SDL_RendererFlip flip, SDL_BlendMode blend) {
  SDL_Rect from = t.src;
  if (src) from = SDL_Rect{t.src.x + src->x, t.src.y + src->y, src->w, src->h};
  // Set at every copy: a sheet is shared by pictures drawn with and without blending.
  SDL_SetTextureBlendMode(t.texture, blend);
  NoteTexture(t.texture);
  SDL_RenderCopyExF(renderer_, t.texture, &from, dst, angle, pivot, flip);
}

}  // namespace eng::sdl

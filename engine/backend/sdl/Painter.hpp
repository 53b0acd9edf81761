#pragma once
// Paints a DrawList onto an SDL_Renderer: the desktop window and the headless software surface use
// the same painter, so screenshots look like the window. Owns the textures it makes for that renderer.
#include <SDL.h>

#include <map>
#include <memory>
#include <string>

#include "engine/render/DrawList.hpp"

namespace eng::sdl {

class Painter {
 public:
  explicit Painter(SDL_Renderer* renderer);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Clears to the list's background and draws every item in order. `width` x `height` is the output
  // size in pixels (screen positions have their origin at its bottom-left corner).
  void Paint(const DrawList& list, int width, int height);
  // Drops every cached texture.
  void ClearCache();
  // Pictures not seen before are rasterised on the background worker and drawn from the first paint
  // after they are ready (the window: no frame waits for the rasteriser). Off by default, so a
  // screenshot always shows every picture.
  void SetRasterInBackground(bool on) { background_ = on; }
  // Pictures still being rasterised on the worker.
  size_t PendingPictures() const;
  size_t CachedTextures() const { return pictures_.size() + texts_.size(); }

 private:
  struct Raster;  // a picture being rasterised on the worker
  struct Picture {
    std::shared_ptr<Raster> pending;
    std::string path;  // content path
    SDL_Texture* texture = nullptr;
    SDL_Texture* silhouette = nullptr;  // white copy for outlines, made when first needed
    std::shared_ptr<Raster> silhouettePending;
    int w = 0, h = 0;
    int rasterW = 0, rasterH = 0;  // the size asked of the rasteriser (0 = natural)
    bool placeholder = false;
    bool opaque = false;  // every pixel fully opaque: drawn without blending when nothing fades it
    uint64_t used = 0;
  };
  struct TextLine {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    uint64_t used = 0;
  };

  Picture* PictureFor(const SpriteAsset& sprite, float pixelWidth);
  // The picture once its raster is there (its texture made from it), else null.
  Picture* Settle(Picture& picture);
  // The ready raster of the picture at `path` nearest to `w` pixels wide (only one from `w` to `2w` when
  // `onlyLarger`); `pending` is set when a size of it is still being rasterised.
  Picture* OtherRaster(const std::string& path, int w, bool onlyLarger, bool* pending);
  std::shared_ptr<Raster> Post(const std::string& path, int w, int h, bool silhouette);
  void Finish(Picture& p, SDL_Surface* s, const std::string& error);
  SDL_Texture* Silhouette(Picture& p, const std::string& path);
  TextLine* LineFor(const std::string& line, int px, bool bold);
  SDL_Texture* HoleTexture();
  void DrawSprite(const DrawItem& item);
  void DrawSliced(const DrawItem& item, Picture& p);
  void DrawText(const DrawItem& item);
  void DrawFill(const DrawItem& item);
  void Evict();

  SDL_Renderer* renderer_;
  int width_ = 0, height_ = 0;
  uint64_t frame_ = 0;
  std::map<std::string, Picture> pictures_;
  std::map<std::string, TextLine> texts_;
  std::map<std::string, bool> reported_;  // pictures whose failure was logged
  SDL_Texture* hole_ = nullptr;
  bool background_ = false;
};

}  // namespace eng::sdl

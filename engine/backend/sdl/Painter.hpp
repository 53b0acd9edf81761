#pragma once
// Paints a DrawList onto an SDL_Renderer: the desktop window and the headless software surface use
// the same painter, so screenshots look like the window. Owns the textures it makes for that renderer.
#include <SDL.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backend/sdl/TextureSheets.hpp"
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
  // Pictures and text lines not seen before are rasterised on the background worker and drawn from the
  // first paint after they are ready (the window: no frame waits for the rasteriser); a text whose
  // string changed keeps showing the one it had until then. Off by default, so a screenshot always
  // shows every picture and every text.
  void SetRasterInBackground(bool on);
  // At most `bytes` of new textures a paint (0, the default: no limit). What is ready past it waits
  // for the next paints, a large picture a band of rows a paint, and is drawn once all of it is in (in
  // the meantime as if it were still on the worker). The browser pays for each upload in the frame.
  void SetUploadBudget(size_t bytes) { uploadBudget_ = bytes; }
  // Bytes of texture the last paint uploaded, and the textures it made.
  size_t Uploaded() const { return uploaded_; }
  size_t TexturesMade() const { return texturesMade_; }
  // The pictures at the bottom of the frame that have stood still for some paints are composed into
  // one opaque layer, kept while they stay as they are, and copied in one go; on by default.
  void SetStillLayer(bool on) { stillLayer_ = on; }
  // Small pictures and text lines are drawn from a few shared textures (TextureSheets) instead of one
  // each: the window, whose software OpenGL keeps a copy of its texture state for every change of
  // texture in a frame. Off by default.
  void SetSheets(bool on);
  // How many times the last paint changed the texture it draws from (a fill counts as a change).
  size_t TextureChanges() const { return textureChanges_; }
  // How many times the still layer was composed (a change in it composes it again).
  uint64_t StillLayerComposed() const { return stillComposed_; }
  // Pictures still being rasterised on the worker.
  size_t PendingPictures() const;
  // Text lines still being rasterised on the worker.
  size_t PendingTexts() const;
  // The texts of the last paint that were not drawn with rasters of their own words (left out, or an
  // earlier text of the same drawer shown in their place). A text drawn from its words at another size
  // (a label growing in, from the raster prepared for its full size) counts as drawn.
  const std::vector<std::string>& TextsLeftOut() const { return textsLeftOut_; }
  size_t CachedTextures() const { return pictures_.size() + texts_.size(); }
  // Bytes of the kept picture and text textures now. After every paint they fit the budget, but for
  // what that paint and the one before drew.
  size_t TextureBytes() const;
  static size_t TextureBudget();

 private:
  struct Raster;  // a picture being rasterised on the worker
  // What a picture or a text line is drawn from: a texture of its own, or its place on a sheet.
  struct Tex {
    SDL_Texture* texture = nullptr;  // its own, or the sheet's
    SDL_Rect src{};                  // its pixels in `texture`
    TextureSheets::Slot slot;        // on a sheet: slot.sheet >= 0
    explicit operator bool() const { return texture != nullptr; }
  };
  struct Picture {
    std::shared_ptr<Raster> pending;
    std::string path;  // content path
    Tex texture;
    SDL_Texture* partial = nullptr;  // the texture being uploaded a band at a time (SetUploadBudget)
    int uploadedRows = 0;
    Tex silhouette;  // white copy for outlines, made when first needed
    std::shared_ptr<Raster> silhouettePending;
    int w = 0, h = 0;
    int rasterW = 0, rasterH = 0;  // the size asked of the rasteriser (0 = natural)
    bool placeholder = false;
    bool opaque = false;  // every pixel fully opaque: drawn without blending when nothing fades it
    uint64_t used = 0;
  };
  struct TextLine {
    std::shared_ptr<Raster> pending;
    Tex texture;
    int w = 0, h = 0;
    uint64_t used = 0;
    bool made = false;  // rasterised (or tried: a line that cannot be drawn is not asked for again)
  };
  // The last text a drawer showed in full: drawn in its place while a changed one is rasterised.
  struct ShownText {
    std::string text;
    float fontPx = 0, wrapWidth = 0;
    bool bold = false;
    uint64_t used = 0;
  };
  struct LaidOut {
    std::vector<std::string> lines;
    std::vector<TextLine*> textures;  // null: empty, or not rasterised yet
    float lineHeight = 0;
    bool complete = true;  // no line is waiting for the worker
  };

  // The picture to draw `sprite` with at `pixelWidth`, null while there is none; `standIn` is set when
  // it is another size of the picture, drawn while its own is made.
  Picture* PictureFor(const SpriteAsset& sprite, float pixelWidth, bool* standIn = nullptr);
  // The picture once its raster is there (its texture made from it), else null.
  Picture* Settle(Picture& picture);
  // Uploads what the paint's budget leaves of the ready raster; true once all of it is in `p.partial`.
  bool UploadPart(Picture& p, SDL_Surface* s);
  // Whether the paint's upload budget is spent.
  bool UploadsSpent() const { return uploadBudget_ > 0 && uploaded_ >= uploadBudget_; }
  // Its textures, before it is dropped.
  void DestroyTextures(Picture& p);
  // The ready raster of the picture at `path` nearest to `w` pixels wide (only one from `w` to `2w` when
  // `onlyLarger`); `pending` is set when a size of it is still being rasterised.
  Picture* OtherRaster(const std::string& path, int w, bool onlyLarger, bool* pending);
  std::shared_ptr<Raster> Post(const std::string& path, int w, int h, bool silhouette);
  // Makes the picture's texture from `s` (a placeholder when null); `opaque` when the worker checked.
  void Finish(Picture& p, SDL_Surface* s, const std::string& error, std::optional<bool> opaque = {});
  // The index of the topmost item that is an opaque picture covering the whole screen (0: none).
  size_t TopCover(const DrawList& list);
  Tex* Silhouette(Picture& p, const std::string& path);
  // A texture of the surface's pixels: on a sheet when sheets are on and it is small enough.
  Tex MakeTex(SDL_Surface* s);
  void Drop(Tex& t);
  // Bytes of a texture of its own (one on a sheet counts with its sheet).
  static size_t OwnBytes(const Tex& t);
  // Copies `src` of `t` (relative to its own pixels; null: all of them).
  void Copy(const Tex& t, const SDL_Rect* src, const SDL_FRect* dst, double angle, const SDL_FPoint* pivot,
            SDL_RendererFlip flip, SDL_BlendMode blend = SDL_BLENDMODE_BLEND);
  void NoteTexture(SDL_Texture* t);
  // The line's texture, null while there is none; `waiting` is set when it is on the worker.
  // With `ask` false a line not asked for before is not asked for now (only looked up).
  TextLine* LineFor(const std::string& line, int px, bool bold, bool* waiting, bool ask = true);
  std::shared_ptr<Raster> PostLine(const std::string& line, int px, bool bold);
  LaidOut LayOut(const std::string& text, float fontPx, float wrapWidth, bool bold, bool ask = true);
  // The size of its words its drawer last asked for, when all its lines are ready and it is at least half
  // the item's size or `anyScale` (a text growing in from nothing is rasterised at a few sizes on its way,
  // not at each); false otherwise.
  bool AskedSize(const DrawItem& item, LaidOut& out, float& fontPx, bool anyScale = false);
  // The same words at another size whose lines are all ready (prepared ahead, or drawn in full by any
  // drawer), to draw scaled while the item's own size is rasterised; false when there is none.
  bool OtherSize(const DrawItem& item, LaidOut& out, float& fontPx);
  // A text line's texture is dropped: a line made ahead for it is made again when next prepared.
  static void ForgetLine(const std::string& key);
  SDL_Texture* HoleTexture();
  // False when something of it could not be drawn yet (its raster or outline is on the worker).
  bool DrawSprite(const DrawItem& item);
  void Clear(Color background);
  // Copies the still layer to the screen (composing it first when it changed); the items it covers.
  size_t PaintStillLayer(const DrawList& list);
  void DrawSliced(const DrawItem& item, Picture& p);
  void DrawText(const DrawItem& item);
  void DrawFill(const DrawItem& item);
  void Evict();
  // Drops the least recently drawn textures until the rest fit the budget.
  void EvictToBudget();
  void CompactSheets();
  // Notes a texture made: past the budget, the least recently drawn go at the end of the paint.
  void Made(int w, int h) {
    ++texturesMade_;
    madeBytes_ += size_t(w) * size_t(h) * 4;
    uploaded_ += size_t(w) * size_t(h) * 4;
  }
  // Where background jobs take frame time: a text whose size changes from paint to paint is drawn from a
  // ready size of its words (DrawText); its size at its drawer's last paint.
  bool TextInMotion(const DrawItem& item);
  struct SizeSeen {
    int px = 0;
    uint64_t frame = 0;
    float askedPx = 0, askedWrap = 0;  // the size its lines were last asked for at
  };
  std::unordered_map<uint64_t, SizeSeen> sizeSeen_;  // by the item's source
  size_t uploadBudget_ = 0;
  size_t uploaded_ = 0;      // this paint
  size_t texturesMade_ = 0;  // this paint
  size_t textureBytes_ = 0;  // at the last count (EvictToBudget)
  size_t madeBytes_ = 0;     // made since

  SDL_Renderer* renderer_;
  std::unique_ptr<TextureSheets> sheets_;
  const void* lastDrawn_ = nullptr;
  size_t textureChanges_ = 0;
  int width_ = 0, height_ = 0;
  uint64_t frame_ = 0;
  std::map<std::string, Picture> pictures_;
  std::map<std::string, TextLine> texts_;
  std::map<uint64_t, ShownText> shown_;  // by the item's source
  // The size each text's words were last drawn in full at, by a hash of the words and boldness (no copy
  // of the words each paint; a clash only offers a size whose lines are not ready, which is not used).
  struct ShownSize {
    float fontPx = 0, wrapWidth = 0;
    uint64_t used = 0;
  };
  std::unordered_map<size_t, ShownSize> shownWords_;
  static size_t WordsKey(const std::string& text, bool bold);
  std::vector<std::string> textsLeftOut_;
  std::map<std::string, bool> reported_;  // pictures whose failure was logged
  SDL_Texture* hole_ = nullptr;
  bool background_ = false;
  struct StillLayer {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    Color background;
    std::vector<DrawItem> items;  // what it shows, bottom first
    bool complete = false;
  };
  StillLayer still_;
  std::vector<DrawItem> previous_;       // the last paint's pictures at the bottom
  std::vector<uint32_t> stillFor_;       // ... and for how many paints each has stood still
  std::vector<Picture*> stillPictures_;  // the pictures the layer was composed from
  bool recordStill_ = false;
  bool stillLayer_ = true;
  uint64_t stillComposed_ = 0;
};

}  // namespace eng::sdl

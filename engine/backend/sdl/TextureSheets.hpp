#pragma once
// Small pictures and text lines packed side by side into a few shared textures ("sheets"), so a frame
// that draws a hundred of them draws from one or two textures. A software OpenGL driver (Mesa's
// llvmpipe) keeps a copy of its whole texture state, tens of kilobytes, in the frame's command list
// at every change of texture: drawn from their own textures, a board of passengers costs the window
// several megabytes of driver memory each frame, from sheets a few hundred kilobytes. Each picture keeps
// a one-pixel border of its own edge pixels around it, so filtering at its edges reads what it would
// read from a texture of its own (edge pixels repeated), never a neighbour.
//
// Places are taken bottom-left first along the sheet's skyline and are not taken again when given back;
// a sheet whose pictures are all given back is destroyed, and the pictures still on a sparse sheet can
// be moved onto the newest one (copied texture to texture, pixel for pixel) so the sparse one goes.
#include <SDL.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace eng::sdl {

class TextureSheets {
 public:
  static constexpr int kWidth = 1024, kHeight = 512;
  // A place on a sheet: `rect` is the picture's own pixels in the sheet's texture (its border around).
  struct Slot {
    int sheet = -1;  // none: -1
    SDL_Rect rect{};
  };

  explicit TextureSheets(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~TextureSheets() { Clear(); }
  TextureSheets(const TextureSheets&) = delete;
  TextureSheets& operator=(const TextureSheets&) = delete;

  // Small enough to go on a sheet (larger pictures keep a texture of their own).
  static bool Fits(int w, int h) { return w > 0 && h > 0 && w + 2 <= kWidth && h + 2 <= kMaxSide; }
  // Copies an ARGB8888 surface onto the newest sheet, else the next newest with room, else a new one;
  // false when no sheet could be made or written.
  bool Put(SDL_Surface* s, Slot& out);
  // Gives the place back; a sheet left empty is destroyed.
  void Free(const Slot& slot);
  SDL_Texture* Texture(int sheet) const;
  // Bytes of the sheets' textures (4 a pixel, whole sheets: the driver holds a texture's every pixel
  // from when it is made).
  size_t Bytes() const { return Count() * SheetBytes(); }
  size_t BytesOf(int sheet) const { return At(sheet) ? SheetBytes() : 0; }
  static size_t SheetBytes() { return size_t(kWidth) * size_t(kHeight) * 4; }
  size_t Count() const;
  // The pictures on the sheet now, and the share of its pixels they take (borders included).
  int Used(int sheet) const;
  double Fill(int sheet) const;
  // The sheet other than the newest whose pictures take the least of it; -1 when there is none.
  int Sparsest() const;
  // Moves pictures onto the newest sheet (copied texture to texture, pixel for pixel), in order while it
  // has room; how many moved (their slots are updated). A sheet left empty is destroyed.
  size_t MoveToNewest(const std::vector<Slot*>& slots);
  int Newest() const { return newest_; }
  void Clear();

 private:
  static constexpr int kMaxSide = 258;  // the tallest picture a sheet takes, border included
  struct Segment {
    int x, y, w;  // the skyline: from x, w columns are taken up to row y
  };
  struct Sheet {
    SDL_Texture* texture = nullptr;
    std::vector<Segment> skyline{{0, 0, kWidth}};
    int used = 0;
    long area = 0;  // pixels of its pictures, borders included
  };
  // A place of w x h on the sheet, lowest first, then leftmost; false when there is none.
  static bool Place(Sheet& sheet, int w, int h, SDL_Rect& outer);
  int MakeSheet();
  Sheet* At(int sheet) const;
  void Release(int sheet, const SDL_Rect& rect);

  SDL_Renderer* renderer_;
  std::vector<std::unique_ptr<Sheet>> sheets_;  // by number; null once destroyed
  int newest_ = -1;
};

}  // namespace eng::sdl

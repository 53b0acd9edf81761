/*
 * Packs small surfaces into shared render-target textures and hands back a sheet number plus a
 * rectangle for each. Put finds room along a sheet's skyline, uploads the bordered pixels and
 * counts the picture; Free undoes the count but not the skyline, so room comes back only when a
 * whole sheet goes. Sparsest and MoveToNewest let a caller empty a thinly used sheet into the
 * newest one. Sheet numbers index a shared list whose destroyed entries stay null, which keeps the
 * numbers in other slots valid.
 */
#include "engine/backend/sdl/TextureSheets.hpp"

#include <algorithm>
#include <climits>
#include <cstring>

namespace eng::sdl {

int TextureSheets::MakeSheet() {
  // A render target, so the pictures of a sparse sheet can be copied onto another.
  SDL_Texture* t =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kWidth, kHeight);
  if (!t) return -1;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  auto sheet = std::make_unique<Sheet>();
  sheet->texture = t;
  // A destroyed sheet's number is reused before the list grows.
  for (size_t i = 0; i < sheets_.size(); ++i)
    if (!sheets_[i]) {
      sheets_[i] = std::move(sheet);
      return int(i);
    }
  sheets_.push_back(std::move(sheet));
  return int(sheets_.size()) - 1;
}

// Null for -1, a number out of range or a destroyed sheet, so callers can pass a stored number
// unchecked.
TextureSheets::Sheet* TextureSheets::At(int sheet) const {
  return sheet >= 0 && size_t(sheet) < sheets_.size() ? sheets_[size_t(sheet)].get() : nullptr;
}

// Tries the left end of each skyline segment. After a 100 x 20 place on an empty sheet the skyline
// is {0,20,100}, {100,0,924}; a 50 x 10 place could rest at y 20 over the first or y 0 over the
// second, so it goes to (100, 0).
bool TextureSheets::Place(Sheet& sheet, int w, int h, SDL_Rect& outer) {
  std::vector<Segment>& sky = sheet.skyline;
  int bestY = INT_MAX, bestX = 0;
  size_t best = sky.size();
  for (size_t i = 0; i < sky.size(); ++i) {
    const int x = sky[i].x;
    if (x + w > kWidth) break;
    int y = 0;
    for (size_t j = i, left = size_t(w); left > 0 && j < sky.size(); ++j) {
      // The place rests on the tallest segment it spans; gaps beneath it are lost.
      y = std::max(y, sky[j].y);
      left = left > size_t(sky[j].w) ? left - size_t(sky[j].w) : 0;
    }
    // Strictly lower only, so the leftmost wins a tie.
    if (y + h <= kHeight && y < bestY) {
      bestY = y;
      bestX = x;
      best = i;
    }
  }
  if (best == sky.size()) return false;
  const Segment placed{bestX, bestY + h, w};
  sky.insert(sky.begin() + ptrdiff_t(best), placed);
  // Segments now under the new one are dropped, and the last is trimmed if it sticks out: 120
  // columns placed at 0 over {0,20,100}, {100,10,50} leave {120,10,30} of the second.
  for (size_t k = best + 1; k < sky.size() && sky[k].x < placed.x + placed.w;) {
    const int covered = placed.x + placed.w - sky[k].x;
    if (covered >= sky[k].w) {
      sky.erase(sky.begin() + ptrdiff_t(k));
      continue;
    }
    sky[k].x += covered;
    sky[k].w -= covered;
    break;
  }
  // Neighbours of equal height become one; m stays put after a merge so that a run of them
  // collapses.
  for (size_t m = 0; m + 1 < sky.size();) {
    if (sky[m].y == sky[m + 1].y) {
      sky[m].w += sky[m + 1].w;
      sky.erase(sky.begin() + ptrdiff_t(m) + 1);
    } else {
      ++m;
    }
  }
  outer = SDL_Rect{bestX, bestY, w, h};
  return true;
}

bool TextureSheets::Put(SDL_Surface* s, Slot& out) {
  if (!s || s->format->format != SDL_PIXELFORMAT_ARGB8888 || !Fits(s->w, s->h)) return false;
  const int w = s->w + 2, h = s->h + 2;  // with the border
  // The newest sheet first: what a screen makes together stays together, drawn from one texture.
  SDL_Rect outer{};
  int sheet = -1;
  if (At(newest_) && Place(*At(newest_), w, h, outer)) sheet = newest_;
  for (int i = int(sheets_.size()) - 1; sheet < 0 && i >= 0; --i)
    if (i != newest_ && At(i) && Place(*At(i), w, h, outer)) sheet = i;
  if (sheet < 0) {
    sheet = MakeSheet();
    if (sheet < 0 || !Place(*At(sheet), w, h, outer)) return false;
    newest_ = sheet;
  }
  Sheet& target = *At(sheet);
  // Counted before the upload, so that Free can undo it on failure and destroy a sheet made just
  // for this picture.
  ++target.used;
  target.area += long(w) * long(h);
  const Slot slot{sheet, SDL_Rect{outer.x + 1, outer.y + 1, s->w, s->h}};
  // The picture with its edge pixels repeated once all around (not kept: up to a megabyte).
  std::vector<uint32_t> bordered(size_t(w) * size_t(h));
  SDL_LockSurface(s);
  for (int y = 0; y < h; ++y) {
    // A picture 3 rows tall fills 5 rows from its rows 0, 0, 1, 2, 2.
    const int from = std::clamp(y - 1, 0, s->h - 1);
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const Uint8*>(s->pixels) + ptrdiff_t(from) * s->pitch);
    uint32_t* to = bordered.data() + size_t(y) * size_t(w);
    std::memcpy(to + 1, row, size_t(s->w) * 4);
    to[0] = row[0];
    to[w - 1] = row[s->w - 1];
  }
  SDL_UnlockSurface(s);
  if (SDL_UpdateTexture(target.texture, &outer, bordered.data(), w * 4) != 0) {
    Free(slot);
    return false;
  }
  out = slot;
  return true;
}

void TextureSheets::Release(int sheet, const SDL_Rect& rect) {
  Sheet* s = At(sheet);
  if (!s) return;
  // The slot's rectangle leaves the border out; adding 2 each way matches what Put counted.
  s->area -= long(rect.w + 2) * long(rect.h + 2);
  if (--s->used > 0) return;
  SDL_DestroyTexture(s->texture);
  sheets_[size_t(sheet)].reset();
  if (newest_ == sheet) newest_ = -1;
}

void TextureSheets::Free(const Slot& slot) { Release(slot.sheet, slot.rect); }

size_t TextureSheets::MoveToNewest(const std::vector<Slot*>& slots) {
  Sheet* to = At(newest_);
  if (!to) return 0;
  // Places first, then one pass on the newest sheet as the target.
  struct Move {
    Slot* slot;
    Sheet* from;
    SDL_Rect source, outer;
  };
  std::vector<Move> moves;
  for (Slot* slot : slots) {
    Sheet* from = At(slot->sheet);
    if (!from || from == to) continue;
    // Takes the border along, so it need not be rebuilt.
    const SDL_Rect source{slot->rect.x - 1, slot->rect.y - 1, slot->rect.w + 2, slot->rect.h + 2};
    SDL_Rect outer{};
    if (!Place(*to, source.w, source.h, outer)) break;
    moves.push_back({slot, from, source, outer});
  }
  if (moves.empty()) return 0;
  // Pixel for pixel: no filtering, no blending, no tint.
  SDL_Texture* screen = SDL_GetRenderTarget(renderer_);
  // Scale mode belongs to the texture, so draws already queued must run before it changes, and the
  // copies below before it is restored.
  SDL_RenderFlush(renderer_);
  for (const Move& m : moves) {
    SDL_SetTextureScaleMode(m.from->texture, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(m.from->texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(m.from->texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(m.from->texture, 255);
  }
  bool copied = SDL_SetRenderTarget(renderer_, to->texture) == 0;
  for (const Move& m : moves)
    copied = copied && SDL_RenderCopy(renderer_, m.from->texture, &m.source, &m.outer) == 0;
  SDL_SetRenderTarget(renderer_, screen);
  SDL_RenderFlush(renderer_);
  for (const Move& m : moves) {
    SDL_SetTextureScaleMode(m.from->texture, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(m.from->texture, SDL_BLENDMODE_BLEND);
  }
  if (!copied) return 0;  // the places taken on the newest sheet stay unused
  // Slots change only once every copy has succeeded. The old slot is saved first because Release
  // needs its sheet and size.
  for (const Move& m : moves) {
    ++to->used;
    to->area += long(m.outer.w) * long(m.outer.h);
    const Slot old = *m.slot;
    *m.slot = Slot{newest_, SDL_Rect{m.outer.x + 1, m.outer.y + 1, old.rect.w, old.rect.h}};
    Release(old.sheet, old.rect);
  }
  return moves.size();
}

SDL_Texture* TextureSheets::Texture(int sheet) const {
  const Sheet* s = At(sheet);
  return s ? s->texture : nullptr;
}

size_t TextureSheets::Count() const {
  return size_t(std::count_if(sheets_.begin(), sheets_.end(), [](const auto& s) { return s != nullptr; }));
}

int TextureSheets::Used(int sheet) const {
  const Sheet* s = At(sheet);
  return s ? s->used : 0;
}

double TextureSheets::Fill(int sheet) const {
  const Sheet* s = At(sheet);
  return s ? double(s->area) / (double(kWidth) * double(kHeight)) : 0.0;
}

int TextureSheets::Sparsest() const {
  int best = -1;
  // The newest is left out, being where MoveToNewest puts pictures.
  for (int i = 0; i < int(sheets_.size()); ++i)
    if (sheets_[size_t(i)] && i != newest_ && (best < 0 || Fill(i) < Fill(best))) best = i;
  return best;
}

// Must run while the renderer still exists, since SDL destroys a renderer's textures with it.
// Slots given out earlier mean nothing afterwards: numbering restarts at 0.
void TextureSheets::Clear() {
  for (auto& s : sheets_)
    if (s) SDL_DestroyTexture(s->texture);
  sheets_.clear();
  newest_ = -1;
}

}  // namespace eng::sdl

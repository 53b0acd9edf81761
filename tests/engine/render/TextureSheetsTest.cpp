// Small pictures and text lines on shared textures (the window's painter): the same pixels as drawn
// from textures of their own, far fewer changes of texture in a paint, places given back and reused,
// and the kept textures within their budget.
#include "engine/backend/sdl/TextureSheets.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/backend/sdl/Offscreen.hpp"
#include "engine/render/DrawList.hpp"
#include "engine/render/Font.hpp"
#include "tests/engine/render/ContentFixture.hpp"

namespace eng::testing {
namespace {

// A software renderer on a scratch surface, for the sheets alone.
struct SoftRenderer {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ~SoftRenderer() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
};

SDL_Surface* Filled(int w, int h, uint32_t argb) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, argb);
  return s;
}

bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
  // With the one-pixel border each keeps around it.
  return a.x - 1 < b.x + b.w + 1 && b.x - 1 < a.x + a.w + 1 && a.y - 1 < b.y + b.h + 1 &&
         b.y - 1 < a.y + a.h + 1;
}

// The pixels at `rect` of a sheet, read back through the renderer.
std::vector<uint32_t> ReadBack(SDL_Renderer* r, SDL_Texture* sheet, const SDL_Rect& rect) {
  std::vector<uint32_t> px(size_t(rect.w) * size_t(rect.h));
  SDL_Texture* was = SDL_GetRenderTarget(r);
  SDL_SetRenderTarget(r, sheet);
  SDL_RenderReadPixels(r, &rect, SDL_PIXELFORMAT_ARGB8888, px.data(), rect.w * 4);
  SDL_SetRenderTarget(r, was);
  return px;
}

TEST(TextureSheets, PlacesApartBorderedMovedPixelForPixelAndSheetsGoWhenEmpty) {
  SoftRenderer soft;
  ASSERT_NE(soft.renderer, nullptr);
  sdl::TextureSheets sheets(soft.renderer);
  struct Put {
    sdl::TextureSheets::Slot slot;
    uint32_t colour;
  };
  std::vector<Put> puts;
  // Sizes of text lines and passengers' pictures: more than one sheet holds.
  const std::vector<std::pair<int, int>> sizes = {{40, 40},   {120, 30}, {64, 64},
                                                  {250, 200}, {7, 9},    {300, 24}};
  for (int i = 0; i < 120; ++i) {
    auto [w, h] = sizes[size_t(i) % sizes.size()];
    const uint32_t colour = 0xff000000u | uint32_t(i * 2039 + 7);
    SDL_Surface* s = Filled(w, h, colour);
    sdl::TextureSheets::Slot slot;
    ASSERT_TRUE(sheets.Put(s, slot)) << i;
    SDL_FreeSurface(s);
    EXPECT_EQ(slot.rect.w, w);
    EXPECT_EQ(slot.rect.h, h);
    EXPECT_GE(slot.rect.x, 1);
    EXPECT_GE(slot.rect.y, 1);
    EXPECT_LE(slot.rect.x + w + 1, sdl::TextureSheets::kWidth);
    EXPECT_LE(slot.rect.y + h + 1, sdl::TextureSheets::kHeight);
    for (const Put& other : puts) {
      if (other.slot.sheet == slot.sheet) {
        EXPECT_FALSE(Overlap(slot.rect, other.slot.rect)) << i;
      }
    }
    puts.push_back({slot, colour});
  }
  const size_t made = sheets.Count();
  EXPECT_GT(made, 1u);
  EXPECT_LE(made, 6u) << "packed, not a sheet for a few pictures";
  EXPECT_EQ(sheets.Bytes(), made * sheets.SheetBytes());
  // Each picture with its border: its own pixels repeated once around it.
  for (size_t i : {size_t(0), size_t(3), size_t(64)}) {
    const SDL_Rect& r = puts[i].slot.rect;
    for (uint32_t px :
         ReadBack(soft.renderer, sheets.Texture(puts[i].slot.sheet), {r.x - 1, r.y - 1, r.w + 2, r.h + 2}))
      ASSERT_EQ(px, puts[i].colour) << i;
  }
  // Every picture of the first sheet but two given back; the two move onto the newest, pixel for pixel
  // with their borders, and the first sheet goes.
  const int first = puts.front().slot.sheet;
  std::vector<sdl::TextureSheets::Slot*> staying;
  for (Put& p : puts) {
    if (p.slot.sheet != first) continue;
    if (staying.size() < 2)
      staying.push_back(&p.slot);
    else
      sheets.Free(std::exchange(p.slot, sdl::TextureSheets::Slot{}));
  }
  ASSERT_EQ(staying.size(), 2u);
  EXPECT_LT(sheets.Fill(first), 0.5);
  EXPECT_EQ(sheets.Sparsest(), first);
  EXPECT_EQ(sheets.MoveToNewest(staying), 2u);
  EXPECT_EQ(sheets.Texture(first), nullptr) << "the emptied sheet is gone";
  for (const Put& p : puts) {
    if (&p.slot != staying[0] && &p.slot != staying[1]) continue;
    EXPECT_EQ(p.slot.sheet, sheets.Newest());
    const SDL_Rect& r = p.slot.rect;
    for (uint32_t px :
         ReadBack(soft.renderer, sheets.Texture(p.slot.sheet), {r.x - 1, r.y - 1, r.w + 2, r.h + 2}))
      ASSERT_EQ(px, p.colour);
  }
  // All given back: no sheet is left.
  for (const Put& p : puts) sheets.Free(p.slot);
  EXPECT_EQ(sheets.Count(), 0u);
  EXPECT_EQ(sheets.Bytes(), 0u);
  // Too large for a sheet: a texture of its own.
  EXPECT_FALSE(sdl::TextureSheets::Fits(720, 1280));
  EXPECT_FALSE(sdl::TextureSheets::Fits(300, 300));
  EXPECT_TRUE(sdl::TextureSheets::Fits(256, 256));
  EXPECT_TRUE(sdl::TextureSheets::Fits(1000, 30)) << "a long text line";
}

class SheetsPainting : public ContentFixture {
 protected:
  void SetUp() override {
    ContentFixture::SetUp();
    const char* fills[] = {"#e03020", "#20a040", "#3050e0", "#f0c020", "#8040a0", "#20c0c0"};
    for (int i = 0; i < 6; ++i)
      Write(
          "art/part" + std::to_string(i) + ".svg",
          std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 "
                      "100 100\"><circle cx=\"50\" cy=\"45\" r=\"38\" fill=\"") +
              fills[i] + "\"/><rect x=\"10\" y=\"80\" width=\"80\" height=\"12\" fill=\"#202020\"/></svg>");
    WriteSquare("art/ground.svg", "#406080");
    const float border[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    WriteSquare("art/frame.svg", "#f0f0f0");
    frame_ = Sprites::LoadSliced("art/frame.svg", border);
  }
  // A board: a ground, then passengers of six parts each (turned, mirrored, faded, outlined), their
  // name tags, a sliced frame and a fill between them: what a level's frame draws.
  DrawList Board(int passengers) {
    DrawList list;
    list.SetBackground(Color::Hex(0x101010));
    DrawItem ground;
    ground.sprite = Sprites::Load("art/ground.svg");
    ground.center = {240, 400};
    ground.size = {480, 800};
    list.Add(ground);
    for (int p = 0; p < passengers; ++p) {
      const Vec2 at{40.f + float(p % 6) * 78.f, 60.f + float(p / 6) * 110.f};
      for (int part = 0; part < 6; ++part) {
        DrawItem item;
        item.sprite = Sprites::Load("art/part" + std::to_string(part) + ".svg");
        item.center = {at.x + float(part % 3) * 6.f, at.y + float(part / 3) * 20.f};
        const float side = 30.f + float((p + part) % 5) * 7.3f;
        item.size = {side, side};
        item.rotation = float((p * 7 + part * 11) % 40) - 20.f;
        item.flipX = (p + part) % 2 == 0;
        item.color.a = part == 5 ? 0.6f : 1.f;
        item.outline = part == 0 && p % 3 == 0;
        item.order = 1;
        list.Add(item);
      }
      DrawItem tag;
      tag.kind = DrawItem::Kind::Text;
      tag.text = "Guest " + std::to_string(p);
      tag.fontPx = 14 + float(p % 3);
      tag.center = {at.x + 10, at.y - 30};
      tag.order = 2;
      tag.color = Color::Hex(0xfff0c0);
      list.Add(tag);
    }
    DrawItem fill;
    fill.kind = DrawItem::Kind::Fill;
    fill.center = {240, 700};
    fill.size = {400, 120};
    fill.color = Color{0, 0, 0, 0.4f};
    fill.order = 3;
    list.Add(fill);
    DrawItem panel;
    panel.sprite = frame_;
    panel.sliced = true;
    panel.sliceScale = 0.6f;
    panel.center = {240, 700};
    panel.size = {360, 100};
    panel.color = Color{1, 1, 1, 0.9f};
    panel.order = 4;
    list.Add(panel);
    list.Sort();
    return list;
  }
  sdl::PixelImage Paint(bool sheets, const DrawList& list, size_t* changes) {
    sdl::Offscreen off;
    off.SetSheets(sheets);
    off.SetStillLayer(false);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(off.Paint(list, 480, 800));
    *changes = off.TextureChanges();
    return off.Pixels();
  }
  Sprite frame_;
};

TEST_F(SheetsPainting, ABoardLooksTheSameDrawnFromSheetsWithFarFewerTextureChanges) {
  if (!Fonts::Initialize()) GTEST_SKIP() << "no font";
  const DrawList board = Board(18);
  size_t own = 0, shared = 0;
  const sdl::PixelImage alone = Paint(false, board, &own);
  const sdl::PixelImage sheets = Paint(true, board, &shared);
  ASSERT_EQ(alone.argb.size(), sheets.argb.size());
  size_t differing = 0;
  for (size_t i = 0; i < alone.argb.size(); ++i) differing += alone.argb[i] != sheets.argb[i];
  EXPECT_EQ(differing, 0u) << "pixels drawn differently from the sheets";
  // 18 passengers of six parts, outlines and name tags: well over a hundred changes of texture drawn
  // each from its own; from sheets, the ground, a few sheets and the fill.
  EXPECT_GT(own, 100u);
  EXPECT_LE(shared, 12u);
}

// Many small pictures one screen after another, more than the budget holds: after every paint the kept
// textures, sheets counted whole, fit it (but for what that paint and the one before drew), and what
// is on screen is drawn right.
TEST_F(SheetsPainting, KeptSheetsFitTheBudgetScreenAfterScreen) {
  const int kScreens = 40, kPictures = 30, kSide = 120;
  sdl::Offscreen off;
  off.SetSheets(true);
  off.SetStillLayer(false);
  for (int screen = 0; screen < kScreens; ++screen) {
    DrawList list;
    for (int i = 0; i < kPictures; ++i) {
      const std::string path = "art/s" + std::to_string(screen) + "_" + std::to_string(i) + ".svg";
      WriteSquare(path, screen % 2 ? "#a02040" : "#30a0e0");
      DrawItem item;
      item.sprite = Sprites::Load(path);
      item.center = {float(i % 6) * 122.f + 61.f, float(i / 6) * 122.f + 61.f};
      item.size = {float(kSide), float(kSide)};
      list.Add(item);
    }
    list.Sort();
    ASSERT_TRUE(off.Paint(list, 740, 620));
    EXPECT_LE(off.TextureBytes(), sdl::Offscreen::TextureBudget() + 2 * size_t(kPictures) * 128 * 128 * 4)
        << "after screen " << screen;
    EXPECT_EQ(off.Pixels().At(61, 620 - 61) & 0xffffff, screen % 2 ? 0xa02040u : 0x30a0e0u) << screen;
  }
  // Once the screens stop changing, the budget holds.
  ASSERT_TRUE(off.Paint(DrawList(), 740, 620));
  ASSERT_TRUE(off.Paint(DrawList(), 740, 620));
  EXPECT_LE(off.TextureBytes(), sdl::Offscreen::TextureBudget());
}

}  // namespace
}  // namespace eng::testing

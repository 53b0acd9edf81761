// A picture parsed once and rasterised a band of rows at a time (as the browser build makes its pictures
// between frames) comes out with SDL_image's own pixels for the same file and size, however it is cut,
// lets its parse go with its last band, and keeps every step within its bound of pixels.
#include "engine/backend/sdl/SvgBands.hpp"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Content.hpp"
#include "tests/engine/render/ContentFixture.hpp"

namespace eng::testing {
namespace {

struct Pixels {
  int w = 0, h = 0;
  std::vector<Uint32> argb;
};

Pixels Read(SDL_Surface* s) {
  Pixels p;
  if (!s) return p;
  p.w = s->w;
  p.h = s->h;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    p.argb.insert(p.argb.end(), row, row + s->w);
  }
  SDL_FreeSurface(s);
  return p;
}

// SDL_image's picture in one go, as the painter makes it elsewhere (ARGB8888; white for a silhouette).
Pixels Whole(const std::string& file, int w, int h, bool white) {
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (!rw) return {};
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  if (!s) return {};
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  Pixels p = Read(c);
  if (white)
    for (Uint32& px : p.argb) px |= 0x00ffffffu;
  return p;
}

struct Cut {
  Pixels pixels;
  int steps = 0;
  bool parseLetGo = false;
  bool opaque = false;
};

Cut InBands(const std::string& file, int w, int h, bool white, long stepPixels) {
  Cut cut;
  sdl::SvgBands bands;
  std::string error;
  if (!bands.Open(file, w, h, white, error)) {
    ADD_FAILURE() << file << ": " << error;
    return cut;
  }
  while (bands.Step(stepPixels)) ++cut.steps;
  ++cut.steps;
  cut.parseLetGo = !bands.holdsParse();
  cut.opaque = bands.opaque();
  cut.pixels = Read(bands.Take());
  return cut;
}

// Where two pictures differ: "" when they are the same, else "N pixels, the first at (x, y): A vs B".
std::string Difference(const Pixels& a, const Pixels& b) {
  if (a.argb.empty() || a.w != b.w || a.h != b.h) return "sizes differ";
  size_t n = 0, first = 0;
  for (size_t i = 0; i < a.argb.size(); ++i)
    if (a.argb[i] != b.argb[i] && n++ == 0) first = i;
  if (n == 0) return "";
  char text[160];
  std::snprintf(text, sizeof text, "%zu pixels, the first at (%d, %d): %08x vs %08x", n, int(first) % a.w,
                int(first) / a.w, a.argb[first], b.argb[first]);
  return text;
}

class SvgBandsTest : public ContentFixture {};

// Hand-made pictures that reach each part of the rasteriser a band could get wrong: a gradient, strokes
// with mitred corners reaching out of their shape's box, an even-odd hole, a turned group, see-through
// edges (whose colour the rasteriser takes from the rows around them) and thin lines on band edges.
TEST_F(SvgBandsTest, EveryCutOfAPictureHasSdlImagesPixels) {
  Write(
      "a.svg",
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"200\" viewBox=\"0 0 120 200\">"
      "<defs><linearGradient id=\"g\" x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\"><stop offset=\"0%\" "
      "stop-color=\"#2050c0\"/><stop offset=\"100%\" stop-color=\"#e0f0ff\" stop-opacity=\"0.4\"/>"
      "</linearGradient></defs>"
      "<rect x=\"3\" y=\"2\" width=\"110\" height=\"190\" rx=\"12\" fill=\"url(#g)\"/>"
      "<polyline points=\"10,60 60,20 110,60\" fill=\"none\" stroke=\"#102030\" stroke-width=\"9\" "
      "stroke-linejoin=\"miter\" stroke-miterlimit=\"8\"/>"
      "<path d=\"M20 90 h80 v60 h-80 Z M40 105 h40 v30 h-40 Z\" fill=\"#e03020\" fill-rule=\"evenodd\"/>"
      "<g transform=\"rotate(30 60 170)\"><ellipse cx=\"60\" cy=\"170\" rx=\"40\" ry=\"9\" fill=\"#20a040\" "
      "fill-opacity=\"0.6\"/></g>"
      "<line x1=\"0\" y1=\"48.3\" x2=\"120\" y2=\"48.6\" stroke=\"#ffffff\" stroke-width=\"0.7\"/></svg>");
  struct Case {
    int w, h;
    bool white;
    long stepPixels;
  } cases[] = {
      {120, 200, false, sdl::SvgBands::kStepPixels},  // whole in one band
      {120, 200, false, 1},                           // a row a step
      {120, 200, false, 120 * 7},                     // 7 rows a step: bands end mid-shape
      {97, 161, false, 97 * 2},                       // an odd size, a scale that is not whole
      {37, 61, true, 37 * 5},                         // a small silhouette
      {480, 800, false, sdl::SvgBands::kStepPixels},  // larger than one step
      {480, 800, true, 480 * 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.w << "x" << c.h << (c.white ? " white" : "") << " by " << c.stepPixels);
    const Pixels whole = Whole(File("a.svg"), c.w, c.h, c.white);
    ASSERT_FALSE(whole.argb.empty());
    const Cut cut = InBands(File("a.svg"), c.w, c.h, c.white, c.stepPixels);
    EXPECT_EQ(Difference(cut.pixels, whole), "");
    const int rowsAStep = std::max(1, int(c.stepPixels / whole.w));
    EXPECT_EQ(cut.steps, (whole.h + rowsAStep - 1) / rowsAStep) << "each step stays within its pixels";
    EXPECT_TRUE(cut.parseLetGo) << "the parse goes with the last band";
    EXPECT_FALSE(cut.opaque);
  }
}

// Every picture the game draws, at two sizes, cut into bands of 9 rows (more band edges than the page's).
TEST_F(SvgBandsTest, EveryPictureOfTheGameHasSdlImagesPixelsInBands) {
  const std::string art = std::string(SEATMATES_SOURCE_DIR) + "/content/art";
  int pictures = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(art)) {
    if (entry.path().extension() != ".svg") continue;
    ++pictures;
    const std::string file = entry.path().string();
    for (int w : {64, 288}) {
      SCOPED_TRACE(file + " at " + std::to_string(w));
      const Pixels whole = Whole(file, w, 4 * w, false);
      ASSERT_FALSE(whole.argb.empty());
      const Cut cut = InBands(file, w, 4 * w, false, w * 9);
      EXPECT_EQ(Difference(cut.pixels, whole), "");
    }
  }
  EXPECT_GT(pictures, 0);
}

// An opaque picture is known to be opaque from its bands (the painter then copies it without blending);
// a file that is not a picture says so, and a missing one names itself.
TEST_F(SvgBandsTest, ItKnowsAnOpaquePictureAndSaysWhatIsWrongWithABrokenOne) {
  WriteSquare("square.svg", "#3060c0");
  EXPECT_TRUE(InBands(File("square.svg"), 50, 50, false, 50 * 4).opaque);
  Write("broken.svg", "not a picture");
  struct Case {
    const char* file;
    const char* says;
  } cases[] = {{"broken.svg", "Couldn't parse SVG image"}, {"missing.svg", "missing.svg"}};
  for (const Case& c : cases) {
    sdl::SvgBands bands;
    std::string error;
    EXPECT_FALSE(bands.Open(File(c.file), 40, 40, false, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_FALSE(bands.Step());
    EXPECT_EQ(bands.Take(), nullptr);
  }
}

}  // namespace
}  // namespace eng::testing

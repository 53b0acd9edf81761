// Pictures off the frame: a picture is rasterised once per drawn size, kept in the disk cache for the
// next run (the same pixels), rebuilt when its entry is damaged, and in background mode (the window)
// rasterised on the worker and drawn from the first paint after it is ready.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "engine/backend/sdl/Offscreen.hpp"
#include "engine/backend/sdl/SvgBands.hpp"
#include "engine/core/BackgroundWork.hpp"
#include "engine/core/DiskCache.hpp"
#include "engine/render/DrawList.hpp"
#include "tests/engine/render/ContentFixture.hpp"

namespace eng::testing {
namespace {

namespace fs = std::filesystem;

class PictureCache : public ContentFixture {
 protected:
  void SetUp() override {
    ContentFixture::SetUp();
    cache_ = fs::temp_directory_path() / ("seat-picture-cache-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(cache_);
    if (const char* old = std::getenv("XDG_CACHE_HOME")) oldCache_ = old;
    setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
    // A round red badge on a green background: opaque and see-through parts.
    WriteSquare("art/ground.svg", "#20a040");
    Write("art/badge.svg",
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
          "<circle cx=\"50\" cy=\"50\" r=\"40\" fill=\"#e03020\"/></svg>");
  }
  void TearDown() override {
    BackgroundWork::WaitIdle();
    setenv("XDG_CACHE_HOME", oldCache_.c_str(), 1);
    fs::remove_all(cache_);
    ContentFixture::TearDown();
  }
  DrawList Scene() {
    DrawList list;
    list.SetBackground(Color::Hex(0x000000));
    auto add = [&](const char* path, Vec2 center, Vec2 size, float rotation, float alpha) {
      DrawItem item;
      item.sprite = Sprites::Load(path);
      item.center = center;
      item.size = size;
      item.rotation = rotation;
      item.color.a = alpha;
      list.Add(item);
    };
    add("art/ground.svg", {60, 60}, {120, 120}, 0, 1);    // opaque: copied without blending
    add("art/ground.svg", {60, 60}, {40, 40}, 30, 0.5f);  // turned and faded: blended
    add("art/badge.svg", {70, 50}, {60, 60}, 0, 1);
    list.Sort();
    return list;
  }
  size_t Entries() const {
    size_t n = 0;
    if (fs::exists(cache_ / "seatmates" / "pictures"))
      for (auto& e : fs::directory_iterator(cache_ / "seatmates" / "pictures")) n += e.is_regular_file();
    return n;
  }
  fs::path cache_;
  std::string oldCache_;
};

TEST_F(PictureCache, TheNextRunPaintsTheSamePixelsFromTheDiskCacheAndDamageIsRebuilt) {
  sdl::PixelImage first;
  {
    sdl::Offscreen off;
    ASSERT_TRUE(off.Paint(Scene(), 120, 120));
    first = off.Pixels();
  }
  EXPECT_EQ(Entries(), 3u) << "ground at two sizes and the badge";
  EXPECT_EQ(first.At(5, 5), 0xff20a040u);
  EXPECT_EQ(first.At(70, 70), 0xffe03020u);
  for (auto& e : fs::directory_iterator(cache_ / "seatmates" / "pictures"))
    if (fs::file_size(e.path()) > 100) {
      fs::resize_file(e.path(), fs::file_size(e.path()) - 1);  // damage one entry
      break;
    }
  for (int run = 0; run < 2; ++run) {
    sdl::Offscreen off;
    ASSERT_TRUE(off.Paint(Scene(), 120, 120));
    EXPECT_EQ(off.Pixels().argb, first.argb) << "run " << run;
  }
  EXPECT_EQ(Entries(), 3u);
}

DrawList One(const char* path, Vec2 center, float size, bool outline = false) {
  DrawList list;
  list.SetBackground(Color::Hex(0x000000));
  DrawItem item;
  item.sprite = Sprites::Load(path);
  item.center = center;
  item.size = {size, size};
  item.outline = outline;
  item.outlineColor = Color::Hex(0xffffff);
  list.Add(item);
  list.Sort();
  return list;
}

TEST_F(PictureCache, APictureDrawnSmallerReusesItsLargerRaster) {
  sdl::Offscreen off;
  ASSERT_TRUE(off.Paint(One("art/ground.svg", {60, 60}, 120), 120, 120));
  EXPECT_EQ(Entries(), 1u);
  // A shrinking animation: every size down to half of the raster is drawn from it.
  for (float size = 116; size >= 64; size -= 4) {
    ASSERT_TRUE(off.Paint(One("art/ground.svg", {60, 60}, size), 120, 120));
    const sdl::PixelImage px = off.Pixels();
    EXPECT_EQ(px.At(60, 60), 0xff20a040u) << size;
    EXPECT_EQ(px.At(60 - int(size / 2) + 2, 60), 0xff20a040u) << size;
    EXPECT_EQ(px.At(60 - int(size / 2) - 2, 60), 0xff000000u) << size;
  }
  EXPECT_EQ(Entries(), 1u) << "no size on the way was rasterised";
  ASSERT_TRUE(off.Paint(One("art/ground.svg", {60, 60}, 40), 120, 120));
  EXPECT_EQ(Entries(), 2u) << "a third of the raster is rasterised at its own size";
}

// The ground and a badge at the bottom, a badge that moves every frame on top, a dim over everything.
DrawList Board(Vec2 badge, float badgeAlpha, float moving) {
  DrawList list;
  list.SetBackground(Color::Hex(0x101010));
  auto add = [&](const char* path, Vec2 center, float size, float alpha) {
    DrawItem item;
    item.sprite = Sprites::Load(path);
    item.center = center;
    item.size = {size, size};
    item.color.a = alpha;
    list.Add(item);
  };
  add("art/ground.svg", {60, 60}, 100, 1);
  add("art/badge.svg", badge, 50, badgeAlpha);
  add("art/badge.svg", {moving, 90}, 30, 1);
  DrawItem dim;
  dim.kind = DrawItem::Kind::Fill;
  dim.center = {30, 30};
  dim.size = {40, 40};
  dim.color = Color{0, 0, 0, 0.5f};
  list.Add(dim);
  list.Sort();
  return list;
}

TEST_F(PictureCache, TheStillLayerLooksLikeEveryItemPaintedAndIsComposedAgainWhenItChanges) {
  sdl::Offscreen layered, direct;
  direct.SetStillLayer(false);
  struct Phase {
    const char* what;
    Vec2 badge;
    float alpha;
    int flickerEvery;   // the badge fades and comes back every this many paints (0: never)
    uint64_t composed;  // compositions of the layer by the end of the phase
  };
  const Phase phases[] = {
      {"the ground and the badge stand still: composed once", {70, 50}, 1, 0, 1},
      {"the badge moved: composed again where it is now", {40, 50}, 1, 0, 2},
      {"the badge faded", {40, 50}, 0.5f, 0, 3},
      {"the badge flickers: it stays out of the layer, which is not composed again", {40, 50}, 1, 4, 3},
  };
  int paint = 0;
  for (const Phase& phase : phases) {
    SCOPED_TRACE(phase.what);
    for (int i = 0; i < 16; ++i, ++paint) {
      const float alpha = phase.flickerEvery && (i / phase.flickerEvery) % 2 ? 0.5f : phase.alpha;
      const DrawList list = Board(phase.badge, alpha, 10.f + 7.f * float(paint % 12));
      ASSERT_TRUE(layered.Paint(list, 120, 120));
      ASSERT_TRUE(direct.Paint(list, 120, 120));
      ASSERT_EQ(layered.Pixels().argb, direct.Pixels().argb) << "paint " << i;
    }
    EXPECT_EQ(layered.StillLayerComposed(), phase.composed);
  }
  EXPECT_EQ(direct.StillLayerComposed(), 0u);
}

// Where background jobs run between frames (a build without threads; here the thread-less queue of
// this build), a picture of any size is read and parsed in one step and rasterised a bounded band of
// rows a step from that parse: one step a frame that has no time to spare, over several frames, and it
// looks exactly as the picture rasterised whole does.
TEST_F(PictureCache, ThreadlessAPictureIsRasterisedInBandsAcrossFramesWithItsWholePixels) {
  Write("art/big.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"900\" height=\"1600\" viewBox=\"0 0 900 1600\">"
        "<defs><linearGradient id=\"sky\" x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\"><stop offset=\"0%\" "
        "stop-color=\"#2050c0\"/><stop offset=\"100%\" stop-color=\"#e0f0ff\"/></linearGradient></defs>"
        "<rect x=\"0\" y=\"0\" width=\"900\" height=\"1600\" fill=\"url(#sky)\"/>"
        "<circle cx=\"450\" cy=\"800\" r=\"333\" fill=\"#e03020\"/>"
        "<path d=\"M0 1500 L450 1100 L900 1500 Z\" fill=\"#20a040\" fill-opacity=\"0.7\"/></svg>");
  struct Case {
    const char* path;
    int width, height;  // drawn over the whole paint
  } cases[] = {{"art/big.svg", 288, 512}, {"art/badge.svg", 40, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    DrawList list;
    list.SetBackground(Color::Hex(0x000000));
    DrawItem item;
    item.sprite = Sprites::Load(c.path);
    item.center = {c.width / 2.f, c.height / 2.f};
    item.size = {float(c.width), float(c.height)};
    list.Add(item);
    list.Sort();
    sdl::PixelImage whole;
    {
      sdl::Offscreen off;
      ASSERT_TRUE(off.Paint(list, c.width, c.height));
      whole = off.Pixels();
    }
    BackgroundWork::SetThreadless(true);
    sdl::Offscreen off;
    off.SetRasterInBackground(true);
    int frames = 0;
    bool queued = true;
    while (queued && frames < 1000) {
      ASSERT_TRUE(off.Paint(list, c.width, c.height));
      queued = BackgroundWork::RunFor(0);
      ++frames;
    }
    BackgroundWork::SetThreadless(false);
    const long rowsAStep = std::max(1L, sdl::SvgBands::kStepPixels / c.width);
    EXPECT_GE(frames, 1 + (c.height + rowsAStep - 1) / rowsAStep) << "the parse, then a band a frame";
    EXPECT_GE(frames, 2) << "even a small picture is not made in one step";
    ASSERT_TRUE(off.Paint(list, c.width, c.height));
    const sdl::PixelImage banded = off.Pixels();
    ASSERT_EQ(banded.argb.size(), whole.argb.size());
    EXPECT_TRUE(banded.argb == whole.argb);
  }
}

// As the browser paints: at most so many bytes of new textures a paint. Once the rasters are ready, a
// large picture comes in a band of rows a paint and is drawn only once all of it is in, then with the
// same pixels as a picture made in one go; a small one fits in the first paint.
TEST_F(PictureCache, WithAnUploadBudgetALargePictureComesInOverSeveralPaintsAndLooksTheSame) {
  WriteSquare("art/large.svg", "#3060c0");
  const int width = 240, height = 260;
  DrawList list;
  list.SetBackground(Color::Hex(0x000000));
  auto add = [&](const char* path, Vec2 center, Vec2 size) {
    DrawItem item;
    item.sprite = Sprites::Load(path);
    item.center = center;
    item.size = size;
    list.Add(item);
  };
  add("art/badge.svg", {20, 20}, {30, 30});      // drawn first, clear of the large one
  add("art/large.svg", {120, 150}, {200, 200});  // a raster of 224 x 224: 196 KiB
  list.Sort();
  sdl::PixelImage whole;
  {
    sdl::Offscreen off;
    ASSERT_TRUE(off.Paint(list, width, height));
    whole = off.Pixels();
  }
  constexpr size_t kBudget = 48 << 10;
  BackgroundWork::SetThreadless(true);
  sdl::Offscreen off;
  off.SetRasterInBackground(true);
  off.SetUploadBudget(kBudget);
  ASSERT_TRUE(off.Paint(list, width, height));
  BackgroundWork::WaitIdle();  // every raster ready
  BackgroundWork::SetThreadless(false);
  int paints = 0;
  for (; paints < 20; ++paints) {
    ASSERT_TRUE(off.Paint(list, width, height));
    EXPECT_LE(off.Uploaded(), kBudget) << "paint " << paints + 1;
    const sdl::PixelImage now = off.Pixels();
    EXPECT_EQ(now.At(20, height - 20), whole.At(20, height - 20)) << "the badge fits in the first paint";
    if (now.argb == whole.argb) break;
    EXPECT_EQ(now.At(120, height - 60), 0xff000000u) << "no part of the large picture before all of it is in";
  }
  EXPECT_GE(paints + 1, int((224 * 224 * 4) / kBudget)) << "a band of rows a paint";
  EXPECT_LT(paints, 20) << "the large picture never came in whole";
  ASSERT_TRUE(off.Paint(list, width, height));
  EXPECT_EQ(off.Uploaded(), 0u) << "nothing left to upload";
  EXPECT_EQ(off.Pixels().argb, whole.argb);
}

using ThreadedPictures = PictureCache;  // also run under ThreadSanitizer

// Paints `list` in background mode until the pixels are `expected` (the pictures arrived).
::testing::AssertionResult PaintsInTime(sdl::Offscreen& off, const DrawList& list,
                                        const sdl::PixelImage& expected) {
  for (int i = 0; i < 2000; ++i) {
    if (!off.Paint(list, 120, 120)) return ::testing::AssertionFailure() << "cannot paint";
    if (off.Pixels().argb == expected.argb) return ::testing::AssertionSuccess();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ::testing::AssertionFailure() << "the pictures never arrived";
}

TEST_F(ThreadedPictures, ANewSizeIsRasterisedOnTheWorkerWhileTheOldOneStandsIn) {
  sdl::PixelImage grown, outlined;
  {
    sdl::Offscreen off;  // what every picture looks like once it is there
    ASSERT_TRUE(off.Paint(One("art/badge.svg", {60, 60}, 100), 120, 120));
    grown = off.Pixels();
    ASSERT_TRUE(off.Paint(One("art/badge.svg", {60, 60}, 100, /*outline=*/true), 120, 120));
    outlined = off.Pixels();
  }
  ASSERT_NE(grown.argb, outlined.argb) << "the outline shows";
  sdl::Offscreen off;
  off.SetRasterInBackground(true);
  sdl::PixelImage small;
  {
    sdl::Offscreen ref;
    ASSERT_TRUE(ref.Paint(One("art/badge.svg", {60, 60}, 30), 120, 120));
    small = ref.Pixels();
  }
  ASSERT_TRUE(PaintsInTime(off, One("art/badge.svg", {60, 60}, 30), small));
  // Grown to more than twice its raster: the new size is rasterised on the worker, and every paint
  // meanwhile still shows the badge (the small raster, stretched) instead of nothing.
  ASSERT_TRUE(off.Paint(One("art/badge.svg", {60, 60}, 100), 120, 120));
  EXPECT_EQ(off.Pixels().At(60, 60), 0xffe03020u);
  EXPECT_EQ(off.Pixels().At(60, 25), 0xffe03020u) << "drawn at the new size";
  EXPECT_TRUE(PaintsInTime(off, One("art/badge.svg", {60, 60}, 100), grown));
  // The outline's white silhouette is made on the worker too; the badge shows without it meanwhile.
  ASSERT_TRUE(off.Paint(One("art/badge.svg", {60, 60}, 100, /*outline=*/true), 120, 120));
  EXPECT_EQ(off.Pixels().At(60, 60), 0xffe03020u);
  EXPECT_TRUE(PaintsInTime(off, One("art/badge.svg", {60, 60}, 100, /*outline=*/true), outlined));
}

TEST_F(ThreadedPictures, BackgroundRasterDrawsEachPictureOnceItIsReady) {
  sdl::PixelImage expected;
  {
    setenv("SEATMATES_NO_CACHE", "1", 1);
    sdl::Offscreen off;
    ASSERT_TRUE(off.Paint(Scene(), 120, 120));
    expected = off.Pixels();
    unsetenv("SEATMATES_NO_CACHE");
  }
  for (int run = 0; run < 2; ++run) {  // rasterised on the worker, then read from the disk cache
    SCOPED_TRACE(run);
    sdl::Offscreen off;
    off.SetRasterInBackground(true);
    ASSERT_TRUE(off.Paint(Scene(), 120, 120));
    // The worker may or may not have finished by the end of this paint; the paint did not wait.
    bool same = false;
    for (int i = 0; i < 2000 && !same; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ASSERT_TRUE(off.Paint(Scene(), 120, 120));
      same = off.Pixels().argb == expected.argb;
    }
    EXPECT_TRUE(same) << "the pictures never arrived";
  }
}

TEST_F(ThreadedPictures, TheStillLayerShowsAPictureOnceItsRasterIsReady) {
  // The board stands still from the first paint, while the worker is still busy with something else:
  // the layer composed without its pictures is composed again until they are all in it.
  const DrawList board = Board({70, 50}, 1, 20);
  sdl::PixelImage expected;
  {
    sdl::Offscreen off;
    off.SetStillLayer(false);
    ASSERT_TRUE(off.Paint(board, 120, 120));
    expected = off.Pixels();
  }
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  BackgroundWork::Post([released] { released.wait(); });  // holds the worker back
  sdl::Offscreen off;
  off.SetRasterInBackground(true);
  for (int i = 0; i < 14; ++i) EXPECT_TRUE(off.Paint(board, 120, 120));  // nothing fatal: the worker waits
  const uint64_t early = off.StillLayerComposed();
  EXPECT_GE(early, 2u) << "composed while its pictures were missing, and again";
  EXPECT_NE(off.Pixels().argb, expected.argb);
  release.set_value();
  EXPECT_TRUE(PaintsInTime(off, board, expected));
  const uint64_t composed = off.StillLayerComposed();
  EXPECT_GT(composed, early);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(off.Paint(board, 120, 120));
  EXPECT_EQ(off.StillLayerComposed(), composed) << "complete now, so kept";
  EXPECT_EQ(off.Pixels().argb, expected.argb);
}

// Textures are kept by bytes: pictures drawn one after another, more than the budget holds, leave only
// the most recently drawn ones, and what is on screen is still drawn right.
TEST_F(PictureCache, KeptTexturesStayWithinTheirBudgetDroppingTheLeastRecentlyDrawn) {
  const int kPictures = 24, kSide = 420;  // 24 x 420 x 420 x 4 bytes: about 16 MiB
  for (int i = 0; i < kPictures; ++i)
    WriteSquare("art/big" + std::to_string(i) + ".svg", i % 2 ? "#20a040" : "#3050e0");
  ASSERT_GT(size_t(kPictures) * kSide * kSide * 4, sdl::Offscreen::TextureBudget());
  sdl::Offscreen off;
  auto one = [&](int i) {
    DrawList list;
    DrawItem item;
    item.sprite = Sprites::Load("art/big" + std::to_string(i) + ".svg");
    item.center = {kSide / 2.f, kSide / 2.f};
    item.size = {float(kSide), float(kSide)};
    list.Add(item);
    list.Sort();
    return list;
  };
  // 240 paints: two eviction passes (every 120 paints), the pictures drawn in turn, 10 paints each.
  for (int frame = 0; frame < 240; ++frame) ASSERT_TRUE(off.Paint(one(frame / 10 % kPictures), kSide, kSide));
  EXPECT_GT(off.TextureBytes(), 0u);
  EXPECT_LE(off.TextureBytes(), sdl::Offscreen::TextureBudget());
  // The picture on screen is drawn, and an evicted one comes back when it is drawn again.
  for (int i : {23, 0}) {
    ASSERT_TRUE(off.Paint(one(i), kSide, kSide));
    EXPECT_EQ(off.Pixels().At(kSide / 2, kSide / 2) & 0xffffff, i % 2 ? 0x20a040u : 0x3050e0u) << i;
  }
}

// A new screen's pictures push the old one's out at once: after every paint the kept textures fit the
// budget (but for what that paint and the one before drew), not only at the eviction passes.
TEST_F(PictureCache, KeptTexturesFitTheirBudgetAfterEveryPaint) {
  const int kPictures = 24, kSide = 420;
  for (int i = 0; i < kPictures; ++i)
    WriteSquare("art/screen" + std::to_string(i) + ".svg", i % 2 ? "#a02040" : "#30a0e0");
  sdl::Offscreen off;
  for (int frame = 0; frame < 2 * kPictures; ++frame) {
    DrawList list;
    DrawItem item;
    item.sprite = Sprites::Load("art/screen" + std::to_string(frame % kPictures) + ".svg");
    item.center = {kSide / 2.f, kSide / 2.f};
    item.size = {float(kSide), float(kSide)};
    list.Add(item);
    list.Sort();
    ASSERT_TRUE(off.Paint(list, kSide, kSide));
    EXPECT_LE(off.TextureBytes(), sdl::Offscreen::TextureBudget()) << "after paint " << frame;
    EXPECT_EQ(off.Pixels().At(kSide / 2, kSide / 2) & 0xffffff, frame % 2 ? 0xa02040u : 0x30a0e0u);
  }
}

}  // namespace
}  // namespace eng::testing

// Text lines off the frame: in background mode (the window) a line not seen before is rasterised on the
// worker and drawn from the first paint after it is ready, and a text whose string changed keeps showing
// the one it had meanwhile (a countdown never blinks). A paint in full (a screenshot) draws every line.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/backend/sdl/Offscreen.hpp"
#include "engine/core/BackgroundWork.hpp"
#include "engine/render/DrawList.hpp"
#include "engine/render/Font.hpp"

namespace eng::testing {
namespace {

constexpr int kW = 160, kH = 120;

DrawList Label(const std::string& text, uint64_t source, float wrap = 0, float px = 36) {
  DrawList list;
  list.SetBackground(Color::Hex(0x102030));
  DrawItem item;
  item.kind = DrawItem::Kind::Text;
  item.center = {80, 60};
  item.size = {wrap, 0};
  item.text = text;
  item.fontPx = px;
  item.bold = true;
  item.wrapWidth = wrap;
  item.source = source;
  list.Add(item);
  return list;
}

sdl::PixelImage PaintedInFull(const DrawList& list) {
  sdl::Offscreen off;
  EXPECT_TRUE(off.Paint(list, kW, kH));
  return off.Pixels();
}

// Keeps the worker busy until released, so what waits for it can be seen waiting.
class HeldWorker {
 public:
  HeldWorker() {
    BackgroundWork::Post([released = released_] { released.wait(); });
  }
  ~HeldWorker() { release_.set_value(); }
  HeldWorker(const HeldWorker&) = delete;
  HeldWorker& operator=(const HeldWorker&) = delete;

 private:
  std::promise<void> release_;
  std::shared_future<void> released_ = release_.get_future().share();
};

::testing::AssertionResult PaintsInTime(sdl::Offscreen& off, const DrawList& list,
                                        const sdl::PixelImage& expected) {
  for (int i = 0; i < 2000; ++i) {
    if (!off.Paint(list, kW, kH)) return ::testing::AssertionFailure() << "cannot paint";
    if (off.Pixels().argb == expected.argb) return ::testing::AssertionSuccess();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ::testing::AssertionFailure() << "the text never arrived";
}

class ThreadedTexts : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Fonts::Initialize()); }
  void TearDown() override { BackgroundWork::WaitIdle(); }
};

TEST_F(ThreadedTexts, ALineShowsOnceItsRasterIsReadyAndAChangedTextKeepsTheOldOneUntilThen) {
  const sdl::PixelImage blank = PaintedInFull(Label("", 1));
  const sdl::PixelImage twelve = PaintedInFull(Label("0:12", 1));
  const sdl::PixelImage eleven = PaintedInFull(Label("0:11", 1));
  ASSERT_NE(twelve.argb, blank.argb) << "a paint in full shows the text at once";
  ASSERT_NE(eleven.argb, twelve.argb);

  sdl::Offscreen off;
  off.SetRasterInBackground(true);
  {
    HeldWorker held;
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(off.Paint(Label("0:12", 1), kW, kH));  // the paint does not wait for the worker
      EXPECT_EQ(off.Pixels().argb, blank.argb) << "nothing to show before the first raster";
    }
  }
  EXPECT_TRUE(PaintsInTime(off, Label("0:12", 1), twelve));
  {
    HeldWorker held;
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(off.Paint(Label("0:11", 1), kW, kH));
      EXPECT_EQ(off.Pixels().argb, twelve.argb) << "the countdown keeps its last second, no blink";
    }
    // Another drawer's new text has no earlier one of its own to stand in for it.
    ASSERT_TRUE(off.Paint(Label("0:10", 2), kW, kH));
    EXPECT_EQ(off.Pixels().argb, blank.argb);
  }
  EXPECT_TRUE(PaintsInTime(off, Label("0:11", 1), eleven));
  ASSERT_TRUE(off.Paint(Label("0:12", 1), kW, kH));
  EXPECT_EQ(off.Pixels().argb, twelve.argb) << "a line rasterised before is drawn at once";
}

TEST_F(ThreadedTexts, AWrappedTextShowsWhenAllItsLinesAreReady) {
  const std::string words = "Sit next to your friend";
  const sdl::PixelImage was = PaintedInFull(Label("Hi", 7, 120));
  const sdl::PixelImage full = PaintedInFull(Label(words, 7, 120));
  ASSERT_GE(Fonts::Layout(words, 36, 120, true).size(), 2u);
  sdl::Offscreen off;
  off.SetRasterInBackground(true);
  ASSERT_TRUE(PaintsInTime(off, Label("Hi", 7, 120), was));
  {
    HeldWorker held;
    ASSERT_TRUE(off.Paint(Label(words, 7, 120), kW, kH));
    EXPECT_EQ(off.Pixels().argb, was.argb) << "no half-made text: the old one until every line is there";
  }
  EXPECT_TRUE(PaintsInTime(off, Label(words, 7, 120), full));
}

// A screen about to open asks for its labels' lines ahead: once they are ready, a label is drawn from the
// first paint even though the worker has not drawn its size (a label growing in is drawn from the raster
// of its full size, scaled); a text nobody prepared is left out until its own raster is ready.
TEST_F(ThreadedTexts, ATextPreparedAheadIsDrawnFromTheFirstPaintAtItsSizeAndWhileItGrows) {
  const std::string words = "Level 4 cleared";
  EXPECT_TRUE(Fonts::Prepared(words, 36, 0, true)) << "no painter works on the worker: nothing to wait for";
  const sdl::PixelImage blank = PaintedInFull(Label("", 1));
  const sdl::PixelImage full = PaintedInFull(Label(words, 1));

  sdl::Offscreen off;
  off.SetRasterInBackground(true);
  ASSERT_TRUE(off.Paint(Label("", 1), kW, kH));
  {
    HeldWorker held;
    Fonts::Prepare(words, 36, 0, true);
    EXPECT_FALSE(Fonts::Prepared(words, 36, 0, true)) << "on the worker";
  }
  BackgroundWork::WaitIdle();
  EXPECT_TRUE(Fonts::Prepared(words, 36, 0, true));
  EXPECT_FALSE(Fonts::Prepared(words, 20, 0, true)) << "another size is another raster";

  HeldWorker held;  // from here no raster the painter asks for is made
  ASSERT_TRUE(off.Paint(Label(words, 1), kW, kH));
  EXPECT_TRUE(off.TextsLeftOut().empty());
  EXPECT_EQ(off.Pixels().argb, full.argb) << "drawn from the raster made ahead";
  for (float px : {6.f, 18.f, 30.f}) {
    SCOPED_TRACE(px);
    ASSERT_TRUE(off.Paint(Label(words, 2, 0, px), kW, kH));
    EXPECT_TRUE(off.TextsLeftOut().empty()) << "growing in, scaled from its full size";
    EXPECT_NE(off.Pixels().argb, blank.argb);
  }
  ASSERT_TRUE(off.Paint(Label("Retry", 3), kW, kH));
  EXPECT_EQ(off.TextsLeftOut(), std::vector<std::string>{"Retry"});
  EXPECT_EQ(off.Pixels().argb, blank.argb) << "nobody asked for it ahead";
}

// Where background jobs run between frames (the browser; here this build's thread-less queue), a label
// growing in is drawn from the raster prepared for its full size at every size on its way and asks for
// no raster of its own meanwhile (each would cost a frame 1 to 3 ms); once it holds still at a size its
// own raster is made and drawn as a paint in full draws it.
class ThreadlessTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Fonts::Initialize());
    BackgroundWork::SetThreadless(true);
  }
  void TearDown() override {
    BackgroundWork::WaitIdle();
    BackgroundWork::SetThreadless(false);
  }
};

TEST_F(ThreadlessTexts, AGrowingLabelAsksForNoRasterOnItsWayAndForItsOwnOnceItHoldsStill) {
  const std::string words = "Well done!";
  sdl::Offscreen off;
  off.SetRasterInBackground(true);
  ASSERT_TRUE(off.Paint(Label("", 1), kW, kH));
  Fonts::Prepare(words, 36, 0, true);
  BackgroundWork::WaitIdle();
  ASSERT_TRUE(Fonts::Prepared(words, 36, 0, true));
  const sdl::PixelImage blank = PaintedInFull(Label("", 1));

  for (float px : {4.f, 9.f, 15.f, 22.f, 30.f}) {  // a size a paint
    SCOPED_TRACE(px);
    ASSERT_TRUE(off.Paint(Label(words, 5, 0, px), kW, kH));
    EXPECT_TRUE(off.TextsLeftOut().empty());
    EXPECT_NE(off.Pixels().argb, blank.argb) << "drawn, scaled from its full size";
    EXPECT_EQ(BackgroundWork::Queued(), 0u) << "no raster asked for on its way";
  }
  ASSERT_TRUE(off.Paint(Label(words, 5, 0, 30), kW, kH));
  EXPECT_EQ(BackgroundWork::Queued(), 1u) << "held still at 30 px: its own line is asked for";
  BackgroundWork::WaitIdle();
  ASSERT_TRUE(off.Paint(Label(words, 5, 0, 30), kW, kH));
  EXPECT_EQ(off.Pixels().argb, PaintedInFull(Label(words, 5, 0, 30)).argb);

  ASSERT_TRUE(off.Paint(Label(words, 5, 0, 36), kW, kH));
  EXPECT_EQ(BackgroundWork::Queued(), 0u);
  EXPECT_EQ(off.Pixels().argb, PaintedInFull(Label(words, 5, 0, 36)).argb)
      << "at its full size, its prepared raster";
}

// A label nobody prepared, growing in a pixel a paint (a bubble's words): rasterised at a few sizes on
// its way, each drawn scaled up to twice its size until the label outgrows it (and a little past that in
// the paint that asks for the next), so the words show from the second paint on; at rest, its own size.
TEST_F(ThreadlessTexts, AnUnpreparedGrowingLabelIsRasterisedAtAFewSizesOnItsWayAndShownMeanwhile) {
  const std::string words = "Put me beside Lan!";
  sdl::Offscreen off;
  off.SetRasterInBackground(true);
  size_t asked = 0;
  for (int px = 4; px <= 20; ++px) {
    SCOPED_TRACE(px);
    ASSERT_TRUE(off.Paint(Label(words, 5, 0, float(px)), kW, kH));
    if (px > 4) {
      EXPECT_TRUE(off.TextsLeftOut().empty()) << "drawn from a size asked for before";
    }
    asked += BackgroundWork::Queued();
    BackgroundWork::WaitIdle();  // between frames
  }
  EXPECT_EQ(asked, 3u) << "4, 9 and 19 px: not a raster at every size";
  ASSERT_TRUE(off.Paint(Label(words, 5, 0, 20), kW, kH));
  EXPECT_EQ(BackgroundWork::Queued(), 1u) << "held still: its own size";
  BackgroundWork::WaitIdle();
  ASSERT_TRUE(off.Paint(Label(words, 5, 0, 20), kW, kH));
  EXPECT_EQ(off.Pixels().argb, PaintedInFull(Label(words, 5, 0, 20)).argb);
}

}  // namespace
}  // namespace eng::testing

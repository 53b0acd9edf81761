#include <gtest/gtest.h>

#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/DrawList.hpp"
#include "engine/render/Font.hpp"
#include "engine/render/Screen.hpp"
#include "engine/render/TextMesh.hpp"

using namespace eng;

namespace {

const std::string kVietnamese = "Tôi muốn ngồi cạnh người ấy, được không?";

TEST(Fonts, VietnameseTextMeasuresAndGrowsWithSize) {
  ASSERT_TRUE(Fonts::Initialize());
  TextMetrics previous;
  for (float px : {12.f, 24.f, 48.f}) {
    TextMetrics m = Fonts::Measure(kVietnamese, px);
    EXPECT_GT(m.width, previous.width) << px;
    EXPECT_GT(m.height, previous.height) << px;
    EXPECT_EQ(m.lines, 1);
    previous = m;
  }
  // Combining marks take no extra advance: decomposed "ố" measures like the precomposed one.
  EXPECT_NEAR(Fonts::Measure("o\xcc\x82\xcc\x81", 32).width, Fonts::Measure("\xe1\xbb\x91", 32).width, 1.5f);
  EXPECT_EQ(Fonts::Measure("", 32).width, 0.f);
}

TEST(Fonts, WrappingBreaksAtWordsWithinTheWidth) {
  float one = Fonts::Measure(kVietnamese, 24).width;
  float wrap = one / 2.5f;
  TextMetrics wrapped = Fonts::Measure(kVietnamese, 24, wrap);
  EXPECT_GE(wrapped.lines, 3);
  EXPECT_LE(wrapped.width, wrap);
  EXPECT_FLOAT_EQ(wrapped.height, wrapped.lines * Fonts::LineHeight(24));
  std::vector<std::string> lines = Fonts::Layout(kVietnamese, 24, wrap);
  ASSERT_EQ(int(lines.size()), wrapped.lines);
  std::string joined;
  for (auto& l : lines) joined += (joined.empty() ? "" : " ") + l;
  EXPECT_EQ(joined, kVietnamese);
  EXPECT_EQ(Fonts::Measure("a\nbb\n", 20).lines, 3);
}

TEST(Fonts, TextAtManySizesMeasuresAsAtOneWhileFewFontsStayOpen) {
  // Text that grows in an animation asks for a size per frame; sizes closed to keep memory down are
  // opened again with the same metrics, and a layout asked for again is the same.
  ASSERT_TRUE(Fonts::Initialize());
  const TextMetrics small = Fonts::Measure(kVietnamese, 14, 120);
  const float smallLine = Fonts::LineHeight(14);
  const std::vector<std::string> smallLines = Fonts::Layout(kVietnamese, 14, 120);
  for (int px = 15; px < 60; ++px) {
    Fonts::Measure(kVietnamese + " " + std::to_string(px), float(px), 200);
    Fonts::Layout("Level " + std::to_string(px), float(px), 0, px % 2 == 0);
  }
  Fonts::Shutdown();  // even the measurements are gone now: everything is laid out afresh
  ASSERT_TRUE(Fonts::Initialize());
  for (int px = 60; px > 20; --px) Fonts::Measure("x", float(px), 0, true);
  const TextMetrics again = Fonts::Measure(kVietnamese, 14, 120);
  EXPECT_EQ(again.width, small.width);
  EXPECT_EQ(again.lines, small.lines);
  EXPECT_EQ(again.height, small.height);
  EXPECT_EQ(Fonts::LineHeight(14), smallLine);
  EXPECT_EQ(Fonts::Layout(kVietnamese, 14, 120), smallLines);
  EXPECT_GT(small.lines, 1);
}

TEST(TextMesh, SizesAreWorldUnitsIndependentOfTheScreen) {
  World world;
  auto* text = world.CreateObject("Label")->AddComponent<TextMesh>(kVietnamese);
  text->fontSize = 0.3f;
  float w = text->PreferredWidth();
  EXPECT_NEAR(w, Fonts::Measure(kVietnamese, 30).width / 100.f, 1e-4);
  text->fontSize = 0.6f;
  EXPECT_GT(text->PreferredWidth(), w * 1.8f);
  text->wrapWidth = text->PreferredWidth() / 2;
  Vec2 bounds = text->Bounds();
  EXPECT_LE(bounds.x, text->wrapWidth);
  EXPECT_GT(bounds.y, 2.f * Fonts::LineHeight(60) / 100.f - 1e-4f);
  EXPECT_FLOAT_EQ(text->PreferredHeight(), bounds.y);
}

TEST(TextMesh, GrowingInKeepsItsLinesAndPlacesEachAlignmentAsAtRest) {
  // A text growing in (its object scaled up over frames) is drawn at every size on its way. A centred
  // one's box is its measured layout scaled, so the frames on the way ask the fonts for no new size; one
  // set on its left or right edge keeps that edge where it stands, placed by its width at the drawn size.
  struct ScreenRestore {
    Vec2 size = Screen::size();
    ~ScreenRestore() { Screen::SetSize(int(size.x), int(size.y)); }
  } restore;
  Screen::SetSize(540, 960);
  World world;
  auto* camera = world.CreateObject("Camera")->AddComponent<Camera>();
  const float ppu = camera->pixelsPerUnit();
  struct Case {
    TextAlign alignment;
    float wrapWidth;
  };
  for (const Case& c : {Case{TextAlign::Center, 0.f}, Case{TextAlign::Center, 3.f},
                        Case{TextAlign::Left, 0.f}, Case{TextAlign::Right, 3.f}}) {
    auto* text = world.CreateObject("Label")->AddComponent<TextMesh>(kVietnamese);
    text->fontSize = 0.3f;
    text->alignment = c.alignment;
    text->wrapWidth = c.wrapWidth;
    const Vec2 laid = text->Bounds();
    for (float scale : {0.1f, 0.2f, 0.37f, 0.5f, 0.81f, 1.f}) {
      text->transform().SetLocalScale(scale);
      DrawList list;
      text->Collect(*camera, list);
      ASSERT_EQ(list.items().size(), 1u) << scale;
      const DrawItem& drawn = list.items()[0];
      const float fontPx = 0.3f * ppu * scale;
      EXPECT_FLOAT_EQ(drawn.fontPx, fontPx);
      // The lines are the measured ones at every size.
      EXPECT_EQ(int(Fonts::Layout(drawn.text, drawn.fontPx).size()),
                int(std::lround(laid.y * 100.f / Fonts::LineHeight(30.f))))
          << scale;
      const float anchor = camera->WorldToScreenPoint(text->transform().position()).x;
      if (c.alignment == TextAlign::Center) {
        EXPECT_FLOAT_EQ(drawn.size.x, laid.x * fontPx / 0.3f) << scale;
        EXPECT_FLOAT_EQ(drawn.size.y, laid.y * fontPx / 0.3f) << scale;
        EXPECT_FLOAT_EQ(drawn.center.x, anchor) << scale;
      } else {
        const TextMetrics exact = Fonts::Measure(drawn.text, fontPx);
        EXPECT_FLOAT_EQ(drawn.size.x, exact.width) << scale;
        const float edge = c.alignment == TextAlign::Left ? drawn.center.x - drawn.size.x * 0.5f
                                                          : drawn.center.x + drawn.size.x * 0.5f;
        EXPECT_NEAR(edge, anchor, 1e-3f) << scale;
      }
    }
  }
}

}  // namespace

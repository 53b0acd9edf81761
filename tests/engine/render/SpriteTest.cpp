#include <gtest/gtest.h>

#include "engine/core/Log.hpp"
#include "engine/render/ContentFixture.hpp"
#include "engine/render/Sprite.hpp"

using namespace eng;

namespace {

class SpriteLoading : public eng::testing::ContentFixture {};

TEST_F(SpriteLoading, NaturalSizeComesFromTheSvgHeader) {
  struct Case {
    const char* header;
    Vec2 expected;
  };
  const Case cases[] = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="250" height="120">)", {2.5f, 1.2f}},
      {R"(<svg viewBox="0 0 300 150" xmlns="http://www.w3.org/2000/svg">)", {3.f, 1.5f}},
      {R"(<svg width="50px" height="40px" viewBox="0 0 500 400">)", {0.5f, 0.4f}},
      {R"(<svg width="200" viewBox="0 0 400 100">)", {2.f, 0.5f}},
      // Attributes that merely end in "width" and the XML preamble do not confuse the reader.
      {"<?xml version=\"1.0\"?>\n<!-- art -->\n<svg stroke-width='7' height='80'\n  width='60' "
       "viewBox='0,0,10,10'>",
       {0.6f, 0.8f}},
  };
  int i = 0;
  for (const Case& c : cases) {
    std::string name = "art/case" + std::to_string(i++) + ".svg";
    Write(name, std::string(c.header) + "<rect width=\"10\" height=\"10\"/></svg>");
    Sprite s = Sprites::Load(name);
    ASSERT_TRUE(s) << c.header;
    EXPECT_NEAR(s->size.x, c.expected.x, 1e-5) << c.header;
    EXPECT_NEAR(s->size.y, c.expected.y, 1e-5) << c.header;
    EXPECT_EQ(s->path, name);
  }
}

TEST_F(SpriteLoading, CachedAndSlicedVariantsShareTheSize) {
  WriteSquare("art/frame.svg", "#ffffff", 200);
  Sprite a = Sprites::Load("art/frame.svg");
  EXPECT_EQ(a, Sprites::Load("art/frame.svg"));
  const float border[4] = {0.25f, 0.1f, 0.25f, 0.9f};
  Sprite sliced = Sprites::LoadSliced("art/frame.svg", border);
  EXPECT_NE(sliced, a);
  EXPECT_EQ(sliced->size, a->size);
  EXPECT_FLOAT_EQ(sliced->border[0], 0.25f);
  EXPECT_FLOAT_EQ(sliced->border[3], 0.5f);  // clamped to half the picture
  EXPECT_EQ(a->border[0], 0.f);
}

// A sliced variant is kept by its exact borders: the same borders give the one kept sprite, and
// borders that differ only in a digit a short decimal form leaves out give their own.
TEST_F(SpriteLoading, SlicedVariantsAreKeptByTheirExactBorders) {
  WriteSquare("art/pill.svg", "#ffffff", 100);
  const float plain[4] = {0.2f, 0.45f, 0.2f, 0.45f};
  const float same[4] = {0.2f, 0.45f, 0.2f, 0.45f};
  const float nearly[4] = {0.2f, 0.45f, 0.2f, 0.4500001f};
  Sprite a = Sprites::LoadSliced("art/pill.svg", plain);
  EXPECT_EQ(Sprites::LoadSliced("art/pill.svg", same), a);
  Sprite b = Sprites::LoadSliced("art/pill.svg", nearly);
  EXPECT_NE(b, a);
  EXPECT_EQ(b->border[3], 0.4500001f);
  EXPECT_EQ(a->border[3], 0.45f);
}

TEST_F(SpriteLoading, MissingFileLogsItsNameAndGivesAPlaceholder) {
  LogCapture log;
  Sprite s = Sprites::Load("art/nowhere.svg");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->size, Vec2(1, 1));
  EXPECT_TRUE(log.Contains("art/nowhere.svg", LogLevel::Error));
}

}  // namespace

/*
 * Steps a world at 60 frames a second to check that fades and colour changes arrive on time, and
 * that destroying a renderer ends its fade without disturbing another.
 */
#include <gtest/gtest.h>

#include "engine/core/World.hpp"
#include "engine/render/RenderTweens.hpp"

using namespace eng;

namespace {

TEST(RenderTweens, FadesReachTheirAlphaAndStopWithTheirRenderer) {
  World world;
  auto* sprite = world.CreateObject("Sprite")->AddComponent<SpriteRenderer>();
  auto* text = world.CreateObject("Text")->AddComponent<TextMesh>("Xin chào");
  text->color = Color::Hex(0xff0000, 0.2f);
  Fade(*sprite, 0.f, 0.5f).SetEase(Ease::Linear);
  Fade(*text, 1.f, 0.5f).SetEase(Ease::Linear);
  for (int i = 0; i < 15; ++i) world.Step(1.f / 60);  // half of 0.5 s
  EXPECT_NEAR(sprite->color.a, 0.5f, 0.02f);
  // Linear from 0.2 to 1, so halfway is 0.2 + 0.8 / 2 = 0.6.
  EXPECT_NEAR(text->color.a, 0.6f, 0.02f);
  EXPECT_EQ(text->color.r, 1.f);  // a fade leaves the colour alone
  world.Destroy(&sprite->gameObject());
  for (int i = 0; i < 30; ++i) world.Step(1.f / 60);
  EXPECT_FLOAT_EQ(text->color.a, 1.f);
  EXPECT_EQ(world.tweens().ActiveCount(), 0u);

  ColorTo(*text, Color::Hex(0x0000ff), 0.25f);
  // 20 frames are 0.33 s, past the 0.25 s end.
  for (int i = 0; i < 20; ++i) world.Step(1.f / 60);
  EXPECT_EQ(text->color, Color::Hex(0x0000ff));
}

}  // namespace

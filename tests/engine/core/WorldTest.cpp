#include <gtest/gtest.h>

#include "engine/core/World.hpp"

using namespace eng;

TEST(World, Smoke) {
  World w;
  auto* go = w.CreateObject("a");
  w.Step(1.f / 60);
  EXPECT_EQ(w.ObjectCount(), 1u);
  w.Destroy(go);
  w.Step(1.f / 60);
  EXPECT_EQ(w.ObjectCount(), 0u);
}

/*
 * Checks how Camera maps between screen pixels and world units, and which camera Camera::main()
 * picks. The mapping depends on the global Screen size as well as on the camera's position and
 * orthographicSize, so each case sets the screen before converting points. The selection test
 * changes tag, enabled and active state in turn on two cameras in one world.
 */
#include <gtest/gtest.h>

#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Screen.hpp"

using namespace eng;

namespace {

class CameraTest : public ::testing::Test {
 protected:
  // Screen size is static and outlives the test, so it is put back to 540x960 for whatever runs
  // next in the process.
  void TearDown() override { Screen::SetSize(540, 960); }
  World world;
};

TEST_F(CameraTest, ScreenAndWorldPointsRoundTrip) {
  struct Case {
    int w, h;
    float ortho;
    Vec3 eye;
  };
  const Case cases[] = {
      {540, 960, 8, {0, 0, -10}}, {1080, 2340, 19.26f, {3, -2, -10}}, {800, 600, 5, {-1.5f, 4, 0}}};
  for (const Case& c : cases) {
    Screen::SetSize(c.w, c.h);
    auto* cam = world.CreateObject("Camera")->AddComponent<Camera>();
    cam->orthographicSize = c.ortho;
    cam->transform().SetPosition(c.eye);
    // The camera's position is the screen's centre; half the view height above it is the top edge.
    Vec3 centre = cam->WorldToScreenPoint({c.eye.x, c.eye.y, 0});
    EXPECT_NEAR(centre.x, c.w / 2.f, 1e-3);
    EXPECT_NEAR(centre.y, c.h / 2.f, 1e-3);
    Vec3 top = cam->WorldToScreenPoint({c.eye.x, c.eye.y + c.ortho, 0});
    EXPECT_NEAR(top.y, float(c.h), 1e-2);
    Vec3 origin = cam->ScreenToWorldPoint({0, 0, 0});
    EXPECT_NEAR(origin.y, c.eye.y - c.ortho, 1e-4);
    // Half the view width is ortho times the aspect ratio: for 540x960 and ortho 8 it is 4.5, so
    // pixel (0, 0) lies at world (-4.5, -8).
    EXPECT_NEAR(origin.x, c.eye.x - c.ortho * c.w / c.h, 1e-4);
    // Points off the screen, such as x = -40, must survive too, so neither conversion may clamp.
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{12.5f, 800, 0}, Vec3{float(c.w), float(c.h), 0}, Vec3{-40, 33, 0}}) {
      Vec3 back = cam->WorldToScreenPoint(cam->ScreenToWorldPoint(p));
      EXPECT_NEAR(back.x, p.x, 1e-2) << c.w << "x" << c.h;
      EXPECT_NEAR(back.y, p.y, 1e-2) << c.w << "x" << c.h;
    }
    world.Destroy(&cam->gameObject());
    world.Step(0.016f);
  }
}

TEST_F(CameraTest, MainPrefersTheTaggedActiveEnabledCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  auto* first = world.CreateObject("A")->AddComponent<Camera>();
  auto* second = world.CreateObject("B")->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), first);
  second->gameObject().tag = "MainCamera";
  EXPECT_EQ(Camera::main(), second);
  second->SetEnabled(false);
  EXPECT_EQ(Camera::main(), first);
  second->SetEnabled(true);
  // Enabled again first, so only the inactive object can explain the fall back to the untagged
  // camera.
  second->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), first);
  first->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace

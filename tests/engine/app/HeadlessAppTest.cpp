/*
 * Runs an Application in headless mode and checks its output at two levels: the draw items a frame
 * lists, and the pixels of a saved screenshot. Each test writes small square pictures, places them
 * in the world, runs Frame and then reads lastFrame or takes a Shot. The screen is 540 by 960
 * pixels at 60 pixels per world unit, with the world origin at (270, 480), and the expected
 * positions follow from that.
 */
#include <gtest/gtest.h>

#include "engine/app/Application.hpp"
#include "engine/backend/sdl/Offscreen.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/ContentFixture.hpp"
#include "engine/render/Screen.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TextMesh.hpp"

using namespace eng;

namespace {

// Signed channels, so differences can go below zero in the comparisons; alpha is left out.
struct Rgb {
  int r, g, b;
};
// For example 0xff102030 becomes 16, 32, 48.
Rgb RgbOf(uint32_t argb) { return {int((argb >> 16) & 0xff), int((argb >> 8) & 0xff), int(argb & 0xff)}; }
// Pixel at screen coordinates (origin bottom-left).
Rgb At(const sdl::PixelImage& img, float x, float y) {
  // Image rows count from the top, so y is flipped: y = 5 in a 960-pixel image reads row 954.
  return RgbOf(img.At(int(x), img.height - 1 - int(y)));
}
// Allows a difference of 3 per channel for rounding in drawing. The pixel expression is evaluated
// once into a_, and a failure on one channel prints the other two.
#define EXPECT_RGB_NEAR(actual, er, eg, eb)                    \
  do {                                                         \
    Rgb a_ = (actual);                                         \
    EXPECT_NEAR(a_.r, er, 3) << "g=" << a_.g << " b=" << a_.b; \
    EXPECT_NEAR(a_.g, eg, 3) << "r=" << a_.r << " b=" << a_.b; \
    EXPECT_NEAR(a_.b, eb, 3) << "r=" << a_.r << " g=" << a_.g; \
  } while (0)

class HeadlessApp : public eng::testing::ContentFixture {
 protected:
  void SetUp() override {
    ContentFixture::SetUp();
    AppConfig config;
    config.headless = true;
    app = std::make_unique<Application>(config);
    ASSERT_TRUE(app->Initialize());
    auto* camObject = app->world().CreateObject("Main Camera");
    // The tests add no other camera, so this one sets the view and the background.
    camObject->tag = "MainCamera";
    camera = camObject->AddComponent<Camera>();
    // Three different channel values, unlike any colour the tests draw, so bare background is
    // recognisable and swapped channels would show.
    camera->backgroundColor = Color::Hex(0x102030);
  }
  void TearDown() override {
    // Ends the application before the base fixture is torn down; left to the member's destructor,
    // it would go afterwards. The camera pointer dangles from here on.
    app.reset();
    ContentFixture::TearDown();
  }
  // The returned renderer belongs to its object in the world, and callers use it to change colour,
  // scale or material before the frame.
  SpriteRenderer* AddSprite(const std::string& name, const std::string& path, Vec3 at, int order) {
    auto* go = app->world().CreateObject(name);
    go->transform().SetPosition(at);
    auto* r = go->AddComponent<SpriteRenderer>(Sprites::Load(path));
    r->sortingOrder = order;
    return r;
  }
  // Saves the frame and reads it back from the file. It returns a value, so it cannot use ASSERT;
  // after a failure the caller gets an image that was not filled.
  sdl::PixelImage Shot(const std::string& name) {
    std::string path = File(name);
    EXPECT_TRUE(app->Screenshot(path));
    sdl::PixelImage img;
    EXPECT_TRUE(sdl::LoadPixels(path, img));
    return img;
  }
  std::unique_ptr<Application> app;
  Camera* camera = nullptr;
};

TEST_F(HeadlessApp, FrameListsActiveSpritesBySortingOrderThenCreation) {
  WriteSquare("art/square.svg", "#ffffff", 50);
  AddSprite("A", "art/square.svg", {1, 0, 0}, 5);
  AddSprite("B", "art/square.svg", {0, 0, 0}, 0);
  AddSprite("C", "art/square.svg", {0, 2, 0}, 5)->transform().SetLocalScale(2);
  AddSprite("D", "art/square.svg", {0, 0, 0}, -1);
  // Two ways to stay out of the frame: an inactive object here, a disabled component on an active
  // object in the next line.
  AddSprite("Hidden", "art/square.svg", {0, 0, 0}, 0)->gameObject().SetActive(false);
  AddSprite("Off", "art/square.svg", {0, 0, 0}, 0)->SetEnabled(false);
  auto* label = app->world().CreateObject("Label")->AddComponent<TextMesh>("Xin chào");
  label->sortingOrder = 1;

  ASSERT_TRUE(app->Frame());
  const auto& items = app->lastFrame().items();
  // Seven objects carry something to draw, and the two that are switched off are left out.
  ASSERT_EQ(items.size(), 5u);
  std::vector<int> orders;
  for (auto& i : items) orders.push_back(i.order);
  // A and C share order 5, and A was created first, so it is item 3 and C is item 4.
  EXPECT_EQ(orders, (std::vector<int>{-1, 0, 1, 5, 5}));
  EXPECT_EQ(items[2].kind, DrawItem::Kind::Text);
  EXPECT_EQ(items[2].text, "Xin chào");
  // 960 pixels show 16 units: 60 pixels per unit. A is one unit right of the centre, C two units up at
  // scale 2.
  const DrawItem& a = items[3];
  // C sits 2 units up, 120 pixels. The 50-pixel picture covers half a unit, 30 pixels, which scale
  // 2 turns into 60.
  const DrawItem& c = items[4];
  EXPECT_FLOAT_EQ(a.center.x, 270 + 60);
  EXPECT_FLOAT_EQ(a.center.y, 480);
  EXPECT_FLOAT_EQ(a.size.x, 30);
  EXPECT_FLOAT_EQ(c.center.y, 480 + 120);
  EXPECT_FLOAT_EQ(c.size.x, 60);
  EXPECT_EQ(app->lastFrame().background(), camera->backgroundColor);
  EXPECT_EQ(app->world().time().frameCount, 1u);
  EXPECT_FLOAT_EQ(app->world().time().deltaTime, 1.f / 60);
}

TEST_F(HeadlessApp, ScreenshotShowsSpritesInTheirColoursAndOrder) {
  WriteSquare("art/red.svg", "#ff0000");
  WriteSquare("art/white.svg", "#ffffff");
  AddSprite("Red", "art/red.svg", {0, 0, 0}, 0);
  // A white picture tinted blue, half over the red one, drawn above it.
  auto* blue = AddSprite("Blue", "art/white.svg", {0.5f, 0, 0}, 1);
  blue->color = Color::Hex(0x0000ff);
  // Turned 45 degrees: its corner reaches further up than an upright square would.
  auto* green = AddSprite("Green", "art/white.svg", {-3, -3, 0}, 0);
  green->color = Color::Hex(0x00ff00);
  green->transform().SetRotation(45);
  ASSERT_TRUE(app->Frame());

  sdl::PixelImage img = Shot("shot.png");
  ASSERT_EQ(img.width, 540);
  ASSERT_EQ(img.height, 960);
  // Red spans x 240 to 300 and blue 270 to 330. The point at 250 lies on red alone; the one at 290
  // lies on both, where the higher order wins.
  EXPECT_RGB_NEAR(At(img, 270 - 20, 480), 255, 0, 0);
  EXPECT_RGB_NEAR(At(img, 270 + 20, 480), 0, 0, 255);
  EXPECT_RGB_NEAR(At(img, 5, 5), 0x10, 0x20, 0x30);
  // Three units left and down is 180 pixels each way, so the turned square is centred at (90,
  // 300).
  float gx = 270 - 180, gy = 480 - 180;
  EXPECT_RGB_NEAR(At(img, gx, gy + 38), 0, 255, 0);  // inside the turned corner, outside an upright square
  // This point lies inside an upright 60-pixel square but outside the turned one: 27 + 27 = 54
  // exceeds its half-diagonal of about 42.
  EXPECT_RGB_NEAR(At(img, gx + 27, gy + 27), 0x10, 0x20, 0x30);

  // The same frame gives the same pixels.
  sdl::PixelImage again = Shot("again.png");
  EXPECT_EQ(img.argb, again.argb);
}

TEST_F(HeadlessApp, OutlineCutoutTextAndMissingPicturesReachThePixels) {
  WriteSquare("art/white.svg", "#ffffff");
  auto* outlined = AddSprite("Outlined", "art/white.svg", {-2, 2, 0}, 0);
  outlined->color = Color::Hex(0x000000);
  outlined->material().EnableKeyword("_OUTLINE_ON");
  outlined->material().SetColor("_OutlineColor", Color::Hex(0xffff00));
  // A dim layer over the lower half with a hole at (135, 240) pixels, radius 48.
  auto* dim = AddSprite("Dim", "art/white.svg", {0, -4, 0}, 10);
  // 9 by 8 units is 540 by 480 pixels; centred 4 units below the middle, it covers exactly the
  // lower half.
  dim->transform().SetLocalScale(Vec3{9, 8, 1});
  dim->color = Color{0, 0, 0, 0.5f};
  // The hole's position is a fraction of the screen, 0.25 of 540 and of 960; the radius is a
  // fraction of the height, 0.05 of 960.
  dim->material().SetVector("_CutoutPos", Vec4{0.25f, 0.25f, 0, 0});
  dim->material().SetFloat("_CutoutRadius", 0.05f);
  auto* text = app->world().CreateObject("Text")->AddComponent<TextMesh>("ẤY");
  text->fontSize = 2;
  text->bold = true;
  text->transform().SetPosition({2, 3, 0});
  AddSprite("Missing", "art/missing.svg", {2, -6, 0}, 0);
  {
    // Capture starts after the sprites were added, so the error about the missing picture has to
    // come from drawing the frame or the screenshot, not from adding the sprite.
    LogCapture log;
    ASSERT_TRUE(app->Frame());
    sdl::PixelImage img = Shot("effects.png");
    EXPECT_TRUE(log.Contains("art/missing.svg", LogLevel::Error));

    float ox = 270 - 120, oy = 480 + 120;  // the outlined sprite's centre; its edge is 30 px away
    EXPECT_RGB_NEAR(At(img, ox, oy), 0, 0, 0);
    // One pixel beyond the sprite's edge lies in the outline; at 45 pixels, the next check, the
    // outline has ended.
    EXPECT_RGB_NEAR(At(img, ox + 31, oy), 255, 255, 0);
    EXPECT_RGB_NEAR(At(img, ox + 45, oy), 0x10, 0x20, 0x30);

    EXPECT_RGB_NEAR(At(img, 135, 240), 0x10, 0x20, 0x30);  // in the hole
    EXPECT_RGB_NEAR(At(img, 480, 60), 0x08, 0x10, 0x18);   // dimmed by half
    EXPECT_RGB_NEAR(At(img, 400, 700), 0x10, 0x20, 0x30);  // above the dim layer

    // The label's centre is at (390, 660), in the middle of this 80 by 60 box. Only near-white
    // pixels count, which the background cannot supply.
    int lit = 0;  // text pixels in the label's box
    for (int y = 630; y < 690; ++y)
      for (int x = 350; x < 430; ++x) {
        Rgb p = At(img, float(x), float(y));
        if (p.r > 200 && p.g > 200 && p.b > 200) ++lit;
      }
    EXPECT_GT(lit, 200);
    Rgb placeholder = At(img, 270 + 120 + 1, 480 - 360 + 1);
    EXPECT_FALSE(placeholder.r == 0x10 && placeholder.g == 0x20 && placeholder.b == 0x30);
  }
}

TEST_F(HeadlessApp, QuitEndsTheLoopAndTheScreenTakesTheConfiguredSize) {
  EXPECT_EQ(Screen::width(), 540);
  EXPECT_EQ(Screen::height(), 960);
  EXPECT_EQ(Application::Current(), app.get());
  EXPECT_TRUE(app->Frame());
  app->Quit();
  // After Quit, Frame reports false, and Run returns 0 at once instead of looping.
  EXPECT_FALSE(app->Frame());
  EXPECT_EQ(app->Run(), 0);
}

}  // namespace

// The loading overlay's minimum time, and the camera fitting the board on any screen shape.
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/UiFactory.hpp"
#include "game/flow/CameraScaler.hpp"
#include "game/flow/Loading.hpp"
#include "tests/game/flow/FlowFixture.hpp"

using namespace flowtest;

namespace {

class LoadingOverlay : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::GameObject* canvas = eng::UiFactory::MakeCanvas(world_, "Canvas");
    eng::GameObject* cover = &eng::UiFactory::MakePanel(canvas, "Loading", eng::Color::White())->gameObject();
    image_ = &eng::UiFactory::MakeRect(cover, "Image")->gameObject();
    loading_ = cover->AddComponent<game::Loading>();
    loading_->imageLoading = image_;
    cover->SetActive(false);
  }
  void Run(float seconds) {
    for (int i = 0, n = int(seconds / kFrame + 0.5f); i < n; ++i) world_.Step(kFrame);
  }
  bool Up() const { return world_.Find("Loading") != nullptr; }

  eng::World world_;
  game::Loading* loading_ = nullptr;
  eng::GameObject* image_ = nullptr;
};

TEST_F(LoadingOverlay, StaysAtLeastOneAndAHalfSecondsOfRealTime) {
  world_.time().timeScale = 0;  // an advertisement may stop game time; the overlay runs on real time
  Run(1);
  loading_->Show(true);
  EXPECT_TRUE(Up());
  Run(0.2f);
  loading_->Show(false);
  Run(1.25f);
  EXPECT_TRUE(Up());
  EXPECT_FLOAT_EQ(image_->transform().localScale().x, 1.f) << "grown in, not yet shrinking";
  Run(0.1f);  // 1.55 s after the show: shrinking
  EXPECT_TRUE(Up());
  EXPECT_LT(image_->transform().localScale().x, 1.f);
  Run(0.5f);
  EXPECT_FALSE(Up());
}

TEST_F(LoadingOverlay, LateHideShrinksAtOnceAndHideWithoutShowIsImmediate) {
  loading_->Show(true);
  Run(2);
  loading_->Show(false);
  EXPECT_FALSE(loading_->HidePending());
  Run(kFrame);
  EXPECT_LT(image_->transform().localScale().x, 1.f);
  Run(0.5f);
  EXPECT_FALSE(Up());

  game::Loading fresh;  // never shown in this run: its timestamp is far in the past
  EXPECT_DOUBLE_EQ(fresh.showTimestamp, -100);
}

TEST_F(LoadingOverlay, ShowWhileAHideWaitsCancelsTheHide) {
  loading_->Show(true);
  Run(0.5f);
  loading_->Show(false);
  EXPECT_TRUE(loading_->HidePending());
  Run(0.5f);
  loading_->Show(true);
  EXPECT_FALSE(loading_->HidePending());
  EXPECT_FLOAT_EQ(image_->transform().localScale().x, 0.f) << "grows in again from nothing";
  Run(5);
  EXPECT_TRUE(Up());
}

TEST(CameraScaler, KeepsTheReferenceVisibleOnEveryScreenShape) {
  game::CameraScaler defaults;  // the defaults: 16:9 landscape reference at size 5
  game::CameraScaler board;     // the game's board: 9 x 16 world units
  board.referenceOrthographicSize = 8;
  board.referenceWidth = 1080;
  board.referenceHeight = 1920;
  struct Case {
    const game::CameraScaler* scaler;
    float w, h, size;
  } cases[] = {{&defaults, 1920, 1080, 5}, {&defaults, 2560, 1080, 5}, {&defaults, 1080, 2340, 19.2593f},
               {&board, 1080, 1920, 8},    {&board, 1920, 1080, 8},    {&board, 1080, 2400, 10},
               {&board, 900, 1600, 8}};
  for (const Case& c : cases) EXPECT_NEAR(c.scaler->SizeFor(c.w, c.h), c.size, 1e-3f) << c.w << "x" << c.h;
}

}  // namespace

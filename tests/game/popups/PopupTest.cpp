// The popup kit in the real game scene: a popup made of one component and one panel, its open and close
// animations on real time, the animating guard on its buttons, the dim overlay, and force-closing.
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "game/popups/Popup.hpp"
#include "game/popups/UiKit.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "tests/game/flow/FlowFixture.hpp"

using namespace flowtest;

namespace {

// What a newcomer writes: the popup's own data and behaviour, nothing of the panel mechanics.
class SamplePopup : public game::Popup {
 public:
  eng::Ref<eng::Button> okButton;
  int confirmed = 0;
  void Awake() override {
    // The count goes up before Close, so every tap that gets through adds one and starts the close
    // animation.
    OnClick(okButton.Get(), [this] {
      ++confirmed;
      Close();
    });
  }
};

class PopupKit : public FlowFixture {
 protected:
  // If the canvas check fails, SetUp returns with popup still null. GoogleTest then skips the test
  // body but still runs TearDown.
  void SetUp() override {
    FlowFixture::SetUp();
    LaunchAndStart();
    Run(0.6f);  // the loading overlay is gone
    ASSERT_NE(gm()->uiCanvas.Get(), nullptr);
    game::PopupPanel panel = game::MakePopupPanel(gm()->uiCanvas.Get(), "SamplePopup", {800, 600}, "Hello");
    eng::Button* ok =
        game::ui::MakeButton(panel.frame, {"Button - OK", "OK", "button.svg", {0.5f, 0}, {0, 100}});
    popup = panel.root->AddComponent<SamplePopup>();
    // Awake hooks its handler to this button, so the reference has to be in place before Awake
    // runs.
    popup->okButton = ok;
    closed = 0;
    subscription = popup->OnClosed.Subscribe([this] { ++closed; });
  }
  // The handler captures this fixture and hangs on the popup's OnClosed, so it is dropped before
  // the base class takes down what it set up.
  void TearDown() override {
    subscription.Reset();
    FlowFixture::TearDown();
  }
  float Scale() const { return popup->transform().localScale().x; }
  // Null when there is no overlay manager, so tests check it before reading alpha.
  eng::CanvasGroup* OverlayGroup() const {
    return game::BlackOverlayManager::Instance ? game::BlackOverlayManager::Instance->canvasGroup.Get()
                                               : nullptr;
  }
  // Runs no frame after the click, so the checks that follow see what the click did by itself.
  void ClickOk() { eng::FindButton(*world_, "SamplePopup/Image - Frame/Button - OK")->Click(); }

  SamplePopup* popup = nullptr;
  int closed = 0;
  eng::Subscription subscription;
};

TEST_F(PopupKit, OpensAndClosesOnRealTimeAndIgnoresTapsWhileAnimating) {
  world_->time().timeScale = 0;  // popups animate while the game's time is stopped
  popup->Open();
  EXPECT_TRUE(popup->gameObject().activeSelf());
  EXPECT_TRUE(game::BlackOverlayManager::Instance->IsShown());
  // Half of the 0.3 s show animation. The wide bounds on the scale below leave room for the shape
  // of the curve.
  Run(0.15f);
  EXPECT_TRUE(popup->isAnimating);
  EXPECT_GT(Scale(), 0.2f);
  EXPECT_LT(Scale(), 0.8f);
  eng::AudioEngine::ClearEvents();
  ClickOk();
  EXPECT_EQ(popup->confirmed, 0) << "a tap during the show animation waits for the popup to open";

  // 0.15 + 0.2 = 0.35 s passes the end of the show animation. The held tap then runs the handler,
  // which calls Close, so the popup is animating again, this time on its way out.
  Run(0.2f);
  EXPECT_EQ(popup->confirmed, 1) << "once it had opened, the tap made while it grew in was honoured, once";
  ASSERT_NE(OverlayGroup(), nullptr);
  EXPECT_TRUE(popup->isAnimating);
  EXPECT_EQ(CountSfx(eng::AudioEngine::TakeEvents(), "ButtonClick"), 1);
  // A tap while closing is dropped, not held; the second Open below would otherwise confirm again.
  ClickOk();
  EXPECT_EQ(popup->confirmed, 1) << "nor during the close animation";
  Run(0.35f);
  EXPECT_FALSE(popup->gameObject().activeSelf());
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(game::BlackOverlayManager::Instance->IsShown());
  EXPECT_FLOAT_EQ(OverlayGroup()->alpha, 0.f);

  popup->Open();  // shown again from scale 0
  EXPECT_FLOAT_EQ(Scale(), 0.f);
  Run(0.35f);
  EXPECT_FLOAT_EQ(Scale(), 1.f);
  EXPECT_FALSE(popup->isAnimating);
  EXPECT_FLOAT_EQ(OverlayGroup()->alpha, 1.f);
  EXPECT_EQ(popup->confirmed, 1) << "no tap was kept from before";
}

TEST_F(PopupKit, TheOverlayKeepsTouchesOffTheBoardUntilItHasFadedOut) {
  GoToLevel(2);
  popup->Open();
  Run(0.4f);
  // The same character is tapped before and after the close, so only the overlay can make the
  // difference.
  Tap(gm()->CurrentLevelContainer->activeCharacters.front().Get());
  EXPECT_FALSE(gm()->IsLevelStart()) << "the tap landed on the dim overlay";
  popup->Close();
  Run(0.4f);
  Tap(gm()->CurrentLevelContainer->activeCharacters.front().Get());
  EXPECT_TRUE(gm()->IsLevelStart());
}

TEST_F(PopupKit, ForceCloseEndsAnAnimationAtOnceAndTheNextOpenWorks) {
  popup->Open();
  Run(0.1f);
  // Takes effect within the call: the state is checked before another frame runs.
  popup->ForceClose();
  EXPECT_FALSE(popup->isAnimating);
  EXPECT_FALSE(popup->gameObject().activeSelf());
  EXPECT_EQ(closed, 1);
  // Outlasts the 0.2 s that were left of the show animation, so one still running would have time
  // to end and raise OnClosed again.
  Run(0.5f);
  EXPECT_EQ(closed, 1);
  popup->Open();
  Run(0.35f);
  EXPECT_FALSE(popup->isAnimating);
  EXPECT_FLOAT_EQ(Scale(), 1.f);
  ClickOk();
  EXPECT_EQ(popup->confirmed, 1);
}

TEST_F(PopupKit, TheClickGuardLetsOneActionThroughUntilItEnds) {
  // BeginClick answers false while an earlier action has not ended or the popup animates. After a
  // true answer, EndClick must follow, or later presses stay refused.
  struct Guarded : game::Popup {
    int runs = 0;
    void Press() {
      if (!BeginClick()) return;
      ++runs;
    }
    void Done() { EndClick(); }
  };
  auto* g = world_->CreateObject("Guarded", gm()->uiCanvas.Get())->AddComponent<Guarded>();
  g->Press();
  g->Press();
  EXPECT_EQ(g->runs, 1);
  g->Done();
  g->Press();
  EXPECT_EQ(g->runs, 2);
  // Ends the second action, so that the refusal below can only come from the animation that Open
  // starts.
  g->Done();
  g->Open();
  g->Press();
  EXPECT_EQ(g->runs, 2) << "no action while the popup animates";
}

}  // namespace

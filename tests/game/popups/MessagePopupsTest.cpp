// The error popup and the not-enough-coin popup in the real game scene.
#include "engine/ui/Button.hpp"
#include "engine/ui/Graphic.hpp"
#include "game/popups/MessagePopups.hpp"
#include "game/popups/Popup.hpp"
#include "tests/game/flow/FlowFixture.hpp"

using namespace flowtest;
using game::BlackOverlayManager;
using game::ErrorPopup;

namespace {

// Error popups are looked up afresh after frames have run, because a dismissed one is destroyed
// and a pointer kept from earlier would dangle.
class MessagePopups : public FlowFixture {
 protected:
  // A popup stays in this list until it is destroyed, so one that is still animating out counts
  // too.
  std::vector<ErrorPopup*> Open() const { return world_->FindObjectsOfType<ErrorPopup>(); }
  // Answers false both for a hidden overlay and when there is no overlay manager at all.
  bool OverlayShown() const {
    auto* o = BlackOverlayManager::Instance.Get();
    return o && o->IsShown();
  }
  // Runs one frame after the press, so two calls in a row are two taps a frame apart. The ASSERT
  // leaves only this helper: after a missing child the test itself goes on.
  void Click(eng::GameObject& root, const std::string& path) {
    eng::GameObject* child = root.FindChild(path);
    ASSERT_NE(child, nullptr) << path;
    child->GetComponent<eng::Button>()->Click();
    Run(kFrame);
  }
};

TEST_F(MessagePopups, AnErrorShowsItsTextsOverTheDimAndAnswersATapMadeWhileItGrowsInOnceOpen) {
  LaunchAndStart();
  gm()->ShowErrorPopup("Ads Not Ready", "Sorry, no ads are available right now. Please try again later.");
  Run(kFrame);
  ASSERT_EQ(Open().size(), 1u);
  ErrorPopup* popup = Open()[0];
  EXPECT_EQ(popup->Title(), "Ads Not Ready");
  EXPECT_EQ(popup->Message(), "Sorry, no ads are available right now. Please try again later.");
  EXPECT_TRUE(OverlayShown());
  // Drops the sounds recorded so far, so the count further down covers only the two taps.
  eng::AudioEngine::ClearEvents();
  Click(popup->gameObject(), "Image - Frame/Button - Close");
  Click(popup->gameObject(), "Button - OK");
  EXPECT_EQ(Open().size(), 1u) << "a tap during the 0.3 s show animation waits for the popup to open";
  EXPECT_LT(popup->transform().localScale().x, 1.f) << "still growing in";
  // With the three single frames before it, this passes the end of the 0.3 s show animation, where
  // the held tap is honoured. The 0.4 s after it leaves time for the close animation.
  Run(0.3f);
  EXPECT_EQ(CountSfx(eng::AudioEngine::TakeEvents(), "ButtonClick"), 1) << "the first tap, once";
  Run(0.4f);
  EXPECT_TRUE(Open().empty()) << "dismissed and destroyed";
  EXPECT_FALSE(OverlayShown());
}

TEST_F(MessagePopups, ATapOnTheOpenErrorClosesItAtOnce) {
  LaunchAndStart();
  gm()->ShowErrorPopup("Ads Not Ready", "Sorry, no ads are available right now. Please try again later.");
  // Longer than the 0.3 s show animation, so the tap below acts directly instead of being held.
  Run(0.35f);
  ASSERT_EQ(Open().size(), 1u);
  eng::AudioEngine::ClearEvents();
  Click(Open()[0]->gameObject(), "Button - OK");
  EXPECT_EQ(CountSfx(eng::AudioEngine::TakeEvents(), "ButtonClick"), 1);
  Run(0.4f);
  EXPECT_TRUE(Open().empty());
}

TEST_F(MessagePopups, AnEmptyMessageShowsOnlyTheTitleAndTimeStoppedDoesNotStopThePopup) {
  LaunchAndStart();
  // Stopped before the popup is asked for: an animation driven by scaled time would stay at its
  // starting scale and fail the checks below.
  world_->time().timeScale = 0;
  gm()->ShowErrorMessage("No ads available!", "");
  Run(0.4f);
  ASSERT_EQ(Open().size(), 1u);
  EXPECT_EQ(Open()[0]->Message(), "");
  EXPECT_FALSE(Open()[0]->isAnimating) << "the animation runs on real time";
  EXPECT_FLOAT_EQ(Open()[0]->transform().localScale().x, 1);
}

// A second error replaces the first: the old one animates out while the new one comes in, the dim stays,
// and the controller follows the new one (closing it later closes the right popup).
TEST_F(MessagePopups, ASecondErrorReplacesTheFirstAndStaysTracked) {
  LaunchAndStart();
  gm()->ShowErrorPopup("First", "one");
  // Lets the first popup open fully, so that replacing it plays a close animation that can overlap
  // the second one's opening.
  Run(0.4f);
  gm()->ShowErrorPopup("Second", "two");
  Run(0.1f);
  ASSERT_EQ(Open().size(), 2u) << "the first is still animating out";
  Run(0.4f);
  ASSERT_EQ(Open().size(), 1u);
  EXPECT_EQ(Open()[0]->Title(), "Second");
  EXPECT_TRUE(OverlayShown());
  gm()->CloseErrorPopup();
  Run(0.4f);
  EXPECT_TRUE(Open().empty()) << "the controller still knew the second popup";
  EXPECT_FALSE(OverlayShown());
}

TEST_F(MessagePopups, AnErrorAskedForWhileTheLastOneStillGrowsInReplacesItAtOnce) {
  LaunchAndStart();
  gm()->ShowErrorPopup("First", "one");
  // One frame in, the first popup has barely begun to grow, so the replacement meets it in the
  // middle of its show animation.
  Run(kFrame);
  gm()->ShowErrorPopup("Second", "two");
  Run(0.4f);
  ASSERT_EQ(Open().size(), 1u);
  EXPECT_EQ(Open()[0]->Title(), "Second");
}

TEST_F(MessagePopups, TheNotEnoughCoinPopupShowsClosesAndShowsAgainWithOneClickEach) {
  LaunchAndStart();
  auto* popup = world_->FindObjectOfType<game::notEnoughCoinPopup>(true);
  ASSERT_NE(popup, nullptr);
  // Both rounds use the same object: closing leaves this popup inactive, where an error popup is
  // destroyed.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    eng::AudioEngine::ClearEvents();
    // The sound is counted before any frame runs, so it has to come from Show itself. Clearing the
    // events at the top of each round keeps sounds of the previous close out of the count.
    popup->Show("Not Enough Coin", "You don't have enough coin");
    EXPECT_EQ(CountSfx(eng::AudioEngine::TakeEvents(), "ButtonClick"), 1);
    EXPECT_TRUE(popup->gameObject().activeSelf());
    EXPECT_EQ(popup->titleText->text, "Not Enough Coin");
    EXPECT_EQ(popup->messageText->text, "You don't have enough coin");
    Run(0.4f);
    popup->OnClickClose();
    Run(0.4f);
    EXPECT_FALSE(popup->gameObject().activeSelf());
  }
}

TEST_F(MessagePopups, WithoutAPopupCanvasTheControllerWarnsAndGoesOn) {
  LaunchAndStart();
  auto* host = world_->FindObjectOfType<game::ErrorPopupHost>();
  ASSERT_NE(host, nullptr);
  // The host stays in the scene and only its canvas reference is emptied, which is the case the
  // controller has to survive.
  host->uiCanvas.Reset();
  eng::LogCapture log;
  gm()->ShowErrorPopup("Ads Not Ready", "x");
  EXPECT_TRUE(log.Contains("missing", eng::LogLevel::Warning));
  EXPECT_TRUE(Open().empty());
}

}  // namespace

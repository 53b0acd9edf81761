// The booster offer of an empty booster, in the real game scene: too few coins, paid with coins, closed
// unpaid, and no advertisement ready; the countdown is paused while it is open.
#include <gtest/gtest.h>

#include "engine/platform/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "game/flow/FeatureLinks.hpp"
#include "game/hints/BoosterPopupController.hpp"
#include "game/hints/Boosters.hpp"
#include "game/hints/VisualHint.hpp"
#include "game/popups/CoinEffect.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "tests/game/flow/FlowFixture.hpp"

namespace flowtest {
namespace {

class BoosterOfferTest : public FlowFixture {
 protected:
  // Level 2 in play with empty booster stocks and `coins`, its countdown started by a first touch.
  void StartWith(int coins) {
    // The save has to be complete before LaunchAndStart, because the game starts from these
    // values. Both stocks are zero, so a press on either booster button leads to the offer instead
    // of using one up.
    eng::Prefs::SetInt("SaveVersion", 1);
    eng::Prefs::SetInt("CurrentLevel", 2);
    eng::Prefs::SetInt("Coin", coins);
    eng::Prefs::SetInt("InitialBoostersGiven", 1);
    eng::Prefs::SetInt("BoosterTimeCount", 0);
    eng::Prefs::SetInt("BoosterHintCount", 0);
    eng::Prefs::Save();
    LaunchAndStart();
    Run(1);  // the loading overlay fades away
    Tap(gm()->CurrentLevelContainer->activeCharacters.front().Get());
    Run(0.2f);
    ASSERT_TRUE(gm()->IsLevelStart()) << "the first touch starts the countdown";
  }
  void Click(const std::string& name) {
    eng::Button* b = eng::FindButton(*world_, name);
    ASSERT_NE(b, nullptr) << name;
    b->Click();
  }
  // Null when the booster panel is missing or of another type. OfferOpen counts that as closed, so
  // a test that needs the offer asserts OfferOpen before it goes on.
  game::BoosterPopupController* offer() const {
    auto* b = dynamic_cast<game::Boosters*>(gm()->Features().boosterPanel.Get());
    return b ? b->popupController.Get() : nullptr;
  }
  bool OfferOpen() const { return offer() && offer()->gameObject().activeInHierarchy(); }
  game::VisualHint* hint() const {
    return dynamic_cast<game::VisualHint*>(gm()->Features().hintBooster.Get());
  }
  // Reads the coin effects that exist in the world at this moment, so a payment's label has to be
  // checked right after the press, before more frames run.
  std::vector<std::string> CoinLabels() const {
    std::vector<std::string> out;
    for (auto* label : world_->FindObjectsOfType<game::CoinEffect>()) out.push_back(label->Label());
    return out;
  }
};

TEST_F(BoosterOfferTest, TooFewCoinsSpendsNothingAndGivesNothing) {
  // One coin below the price of 300 that the next test pays exactly, so this is the largest
  // balance that must still be refused.
  StartWith(299);
  Click("hintBoosterButton");
  Run(0.5f);
  ASSERT_TRUE(OfferOpen());
  EXPECT_TRUE(gm()->IsTimerPaused()) << "the countdown waits while the offer is open";
  float before = gm()->timeLeft;
  Run(1);
  EXPECT_FLOAT_EQ(gm()->timeLeft, before);

  Click("useCoinButton");
  EXPECT_FALSE(OfferOpen()) << "the panel goes at once";
  EXPECT_FALSE(gm()->IsTimerPaused());
  Run(0.5f);
  EXPECT_EQ(user()->Coin(), 299);
  EXPECT_EQ(user()->BoosterHintCount(), 0);
  EXPECT_FALSE(hint()->isHintBoosterActive);
  EXPECT_TRUE(CoinLabels().empty());
}

TEST_F(BoosterOfferTest, PayingTheExactPriceGivesOneUseAfterTheCloseAndLeavesTheStock) {
  struct Case {
    const char* button;
    bool hint;
  };
  // Each pass saves and launches again with 300 coins and empty stocks, so the second booster does
  // not inherit the first one's payment or effect.
  for (Case c : {Case{"hintBoosterButton", true}, Case{"timeBoosterButton", false}}) {
    SCOPED_TRACE(c.button);
    StartWith(300);
    Click(c.button);
    Run(0.5f);
    ASSERT_TRUE(OfferOpen());
    Click("useCoinButton");
    // No frame runs between the two presses. Were the second one taken too, the list of labels
    // below would not be a single "-300".
    Click("useCoinButton");  // a second press of the hidden panel does nothing
    EXPECT_EQ(user()->Coin(), 0);
    // The fallback of -1 tells a saved balance of 0 from a key that was never written.
    EXPECT_EQ(eng::Prefs::GetInt("Coin", -1), 0) << "the payment is saved at once";
    EXPECT_EQ(CoinLabels(), std::vector<std::string>{"-300"});
    Run(0.2f);
    EXPECT_FALSE(hint()->isHintBoosterActive || gm()->IsTimeFrozen()) << "the action waits for the close";
    Run(0.2f);
    if (c.hint) {
      EXPECT_TRUE(hint()->isHintBoosterActive);
    } else {
      EXPECT_TRUE(gm()->IsTimeFrozen());
      // The freeze was not yet running at the check 0.2 s earlier, so at most about 0.2 s of its
      // 30 has gone by: 29.8 or more remains, inside the tolerance of 0.3.
      EXPECT_NEAR(gm()->TimeFreezeRemaining(), 30, 0.3);
    }
    EXPECT_EQ(user()->BoosterHintCount(), 0);
    EXPECT_EQ(user()->BoosterTimeCount(), 0);
    EXPECT_FALSE(gm()->IsTimerPaused());
    // The usage counter's key depends on the booster in this row. The fallback is 0, so a key that
    // was never written passes as well.
    EXPECT_EQ(eng::Prefs::GetInt(c.hint ? "HintBoosterCount" : "TimeBoosterCount", 0), 0)
        << "a bought use is not counted as one from stock";
  }
}

TEST_F(BoosterOfferTest, ClosedUnpaidOrWithNoAdvertisementReadyNothingHappensAndTheCountdownGoesOn) {
  // 1000 coins would cover the price, so an unchanged balance shows that closing charges nothing,
  // not that the player could not pay.
  StartWith(1000);
  Click("timeBoosterButton");
  Run(0.5f);
  ASSERT_TRUE(OfferOpen());
  Click("Close");
  Run(0.5f);
  EXPECT_FALSE(OfferOpen());
  EXPECT_FALSE(gm()->IsTimerPaused());
  EXPECT_FALSE(gm()->IsTimeFrozen());
  EXPECT_EQ(user()->Coin(), 1000);

  // This world has no advertising network attached: no rewarded advertisement is ever ready.
  Click("timeBoosterButton");
  // The offer opens a second time after being closed unpaid. The other option then has to close it
  // and let the countdown go on, though it has nothing to give.
  Run(0.5f);
  Click("useOtherOptionButton");
  Run(0.5f);
  EXPECT_FALSE(OfferOpen());
  EXPECT_FALSE(gm()->IsTimerPaused());
  EXPECT_FALSE(gm()->IsTimeFrozen());
  EXPECT_EQ(user()->Coin(), 1000);
}

}  // namespace
}  // namespace flowtest

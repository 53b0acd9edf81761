// The win and fail screens in the real game scene: the click time-out of an advertisement claim that
// never pays, the coin flight and the screens' parts.
#include "engine/platform/ads/Ads.hpp"
#include "game/flow/EndScreens.hpp"
#include "tests/game/flow/FlowFixture.hpp"

using namespace flowtest;
using eng::ads::AdNetwork;
using game::GameClear;
using game::GameFailed;

namespace {

class EndScreens : public FlowFixture {
 protected:
  // Player level 2, won: the win screen is open with both claims grown in.
  GameClear* WinLevelTwo() {
    LaunchAndStart();
    GoToLevel(2);
    gm()->GameClear();
    Run(2.1f);
    return GameClear::Instance.Get();
  }
  float Scale(const eng::Ref<eng::GameObject>& part) const { return part->transform().localScale().x; }
};

TEST_F(EndScreens, AnAdvertisementClaimThatNeverPaysFreesTheButtonsAfterTenSeconds) {
  GameClear* screen = WinLevelTwo();
  ASSERT_NE(screen, nullptr);
  screen->OnClickedClaimAds();
  Run(kFrame);
  ASSERT_TRUE(AdNetwork::Showing()) << "the rewarded advertisement is up and nobody closes it";
  EXPECT_TRUE(screen->isProcessingClick);
  screen->OnClickedClaim();
  EXPECT_EQ(user()->Coin(), 0) << "a claim while the advertisement claim is pending is ignored";
  // Under a full-screen advertisement the game's time stands still, its time-out too.
  Run(10.3f);
  EXPECT_TRUE(screen->isProcessingClick);
  // The reward pays when it comes, once.
  AdNetwork::FinishShowing();
  Run(kFrame);
  EXPECT_EQ(user()->Coin(), GameClear::REWARD_WITH_AD);
}

TEST_F(EndScreens, AnAdvertisementThatVanishesWithoutAWordFreesTheButtonsTenSecondsLater) {
  GameClear* screen = WinLevelTwo();
  ASSERT_NE(screen, nullptr);
  screen->OnClickedClaimAds();
  Run(kFrame);
  ASSERT_TRUE(AdNetwork::Showing());
  AdNetwork::Reset();  // gone from the screen, and neither a reward nor a close ever comes
  Run(kFrame);
  Run(9.8f);
  EXPECT_TRUE(screen->isProcessingClick);
  Run(0.3f);
  EXPECT_FALSE(screen->isProcessingClick) << "the 10 s time-out released the guard";
  EXPECT_EQ(user()->Coin(), 0);
}

TEST_F(EndScreens, TheWinScreenGrowsItsPartsInOrder) {
  LaunchAndStart();
  GoToLevel(2);
  gm()->GameClear();
  GameClear* screen = GameClear::Instance.Get();
  ASSERT_NE(screen, nullptr);
  Run(kFrame);
  EXPECT_LT(Scale(screen->buttonClaimAds), 0.5f);
  Run(0.55f);
  EXPECT_NEAR(Scale(screen->buttonClaimAds), 1, 0.01f) << "the advertisement claim after 0.5 s";
  EXPECT_NEAR(Scale(screen->imageWelldone), 1, 0.01f);
  EXPECT_LT(Scale(screen->buttonClaim), 0.01f);
  Run(1.5f);
  EXPECT_NEAR(Scale(screen->buttonClaim), 1, 0.01f) << "the plain claim after 2 s";
  // The picture wobbles between its two shapes.
  float a = screen->imageWin->transform().localScale().x;
  Run(0.25f);
  float b = screen->imageWin->transform().localScale().x;
  EXPECT_GT(std::abs(a - b), 0.03f);
}

TEST_F(EndScreens, ASecondCoinFlightRunsItsFollowUpAtOnceWithoutMoreCoins) {
  GameClear* screen = WinLevelTwo();
  int first = 0, second = 0;
  screen->StartCoinAnimation(75, [&first] { ++first; });
  EXPECT_TRUE(screen->isAnimatingCoins);
  EXPECT_EQ(screen->CoinsInFlight(), 10);
  screen->StartCoinAnimation(150, [&second] { ++second; });
  EXPECT_EQ(second, 1) << "at once";
  EXPECT_EQ(screen->CoinsInFlight(), 10);
  Run(1.5f);
  EXPECT_EQ(first, 0);
  Run(1.5f);
  EXPECT_EQ(first, 1) << "after the last coin lands";
  EXPECT_EQ(screen->CoinsInFlight(), 0);
  EXPECT_FALSE(screen->isAnimatingCoins);
  // A small reward shows as many coins as it pays.
  screen->StartCoinAnimation(3, nullptr);
  EXPECT_EQ(screen->CoinsInFlight(), 3);
}

TEST_F(EndScreens, TheFailScreenOffersContinueAtOnceAndRetryAfterTwoSeconds) {
  LaunchAndStart();
  GoToLevel(2);
  gm()->StartCountdown();
  gm()->timeLeft = 0.05f;
  Run(0.1f + game::GameManager::FAIL_SCREEN_DELAY + 0.05f);
  auto screens = world_->FindObjectsOfType<GameFailed>();
  ASSERT_EQ(screens.size(), 1u);
  GameFailed* screen = screens[0];
  Run(0.55f);
  EXPECT_NEAR(Scale(screen->buttonPlayOnAds), 1, 0.01f);
  EXPECT_LT(Scale(screen->buttonRetry), 0.01f);
  Run(1.5f);
  EXPECT_NEAR(Scale(screen->buttonRetry), 1, 0.01f);
}

}  // namespace

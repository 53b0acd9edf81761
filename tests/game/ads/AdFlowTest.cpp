// When the unrequested advertisements appear: the app-open advertisement behind the loading overlay after
// a finished level, and the interstitial owed after a quiet pause.
#include "engine/platform/Clock.hpp"
#include "game/ads/AdFlowManager.hpp"
#include "game/ads/AdmobAdsScript.hpp"
#include "game/flow/Loading.hpp"
#include "tests/game/flow/FlowFixture.hpp"

using namespace flowtest;
using eng::ads::AdFormat;
using eng::ads::AdNetwork;
using game::AdFlowManager;
using game::AdmobAdsScript;

namespace {

class AdFlow : public FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    clock_ = std::make_shared<eng::SettableClock>();
    eng::Clock::SetImplementation(clock_);
  }
  void TearDown() override {
    FlowFixture::TearDown();
    eng::Clock::SetImplementation(nullptr);
  }
  AdFlowManager* flow() const { return AdFlowManager::Instance.Get(); }
  AdmobAdsScript* ads() const { return AdmobAdsScript::Instance.Get(); }
  std::optional<AdFormat> Showing() const {
    auto s = AdNetwork::Showing();
    return s ? std::optional<AdFormat>(s->format) : std::nullopt;
  }
  bool LoadingShown() const { return gm() && gm()->loading && gm()->loading->IsShown(); }
  // What a claimed win or a retry does: ask for the app-open advertisement, then reload "Game" (built
  // over a few frames: until the new scene is in).
  void FinishLevelAndReload() {
    flow()->RequestAppOpenAdOnNextLoad();
    world_->LoadScene("Game");
    do Run(kFrame);
    while (world_->SceneLoadUnderWay());
  }

  std::shared_ptr<eng::SettableClock> clock_;
};

TEST_F(AdFlow, AColdStartShowsNoAppOpenAdvertisement) {
  LaunchAndStart();
  ASSERT_TRUE(ads()->IsAppOpenAdReady());
  Run(6);
  EXPECT_EQ(Showing(), std::nullopt);
  EXPECT_FALSE(LoadingShown());
  EXPECT_FALSE(flow()->AppOpenRequested());
}

TEST_F(AdFlow, AfterAFinishedLevelTheAppOpenAdShowsBehindTheLoadingOverlayAndItsCloseLiftsIt) {
  LaunchAndStart();
  FinishLevelAndReload();
  EXPECT_EQ(Showing(), AdFormat::AppOpen);
  EXPECT_TRUE(LoadingShown());
  EXPECT_FALSE(flow()->AppOpenRequested()) << "the request is spent by the load";
  Run(3);
  ASSERT_TRUE(AdNetwork::CloseShowing());
  Run(2);
  EXPECT_EQ(Showing(), std::nullopt);
  EXPECT_FALSE(LoadingShown());
  EXPECT_EQ(PlayingLevelId(), "level01");
  // The next reload asks nothing of its own: no second advertisement.
  world_->LoadScene("Game");
  Run(3);
  EXPECT_EQ(Showing(), std::nullopt);
}

TEST_F(AdFlow, WithoutAnAppOpenAdTheWaitIsGivenUpAfterAboutFiveSecondsAndPlayGoesOn) {
  AdNetwork::SetMode(AdNetwork::Mode::NoFill);
  LaunchAndStart();
  FinishLevelAndReload();
  EXPECT_TRUE(LoadingShown());
  EXPECT_TRUE(flow()->WaitingForAppOpen());
  Run(4.9f);
  EXPECT_TRUE(flow()->WaitingForAppOpen());
  Run(0.4f);
  EXPECT_FALSE(flow()->WaitingForAppOpen());
  Run(1);
  EXPECT_EQ(Showing(), std::nullopt);
  EXPECT_FALSE(LoadingShown());
  EXPECT_EQ(PlayingLevelId(), "level01");
}

TEST_F(AdFlow, AnAppOpenAdThatLoadsDuringTheWaitIsShown) {
  AdNetwork::SetMode(AdNetwork::Mode::NoFill);
  LaunchAndStart();
  FinishLevelAndReload();
  Run(2);
  AdNetwork::SetMode(AdNetwork::Mode::Fill);
  ads()->LoadAppOpenAd();
  Run(0.3f);
  EXPECT_EQ(Showing(), AdFormat::AppOpen);
  EXPECT_FALSE(flow()->WaitingForAppOpen());
}

TEST_F(AdFlow, LoadingTheMenuDropsAPendingAppOpenRequest) {
  LaunchAndStart();
  world_->RegisterScene("Menu", [](eng::World& w) { w.CreateObject("MenuRoot"); });
  flow()->RequestAppOpenAdOnNextLoad();
  world_->LoadScene("Menu");
  Run(kFrame);
  EXPECT_FALSE(flow()->AppOpenRequested());
  world_->LoadScene("Game");
  Run(3);
  EXPECT_EQ(Showing(), std::nullopt);
}

TEST_F(AdFlow, TheFirstPauseOwesAnInterstitialShownAtTheNextSafeMomentNotOnResume) {
  LaunchAndStart();
  world_->SendApplicationPause(true);
  world_->SendApplicationPause(false);
  Run(1);
  EXPECT_EQ(Showing(), std::nullopt) << "nothing on resume";
  EXPECT_TRUE(flow()->ResumeAdRequested());
  flow()->TryShowResumeAd();
  Run(kFrame);
  EXPECT_EQ(Showing(), AdFormat::Interstitial);
  EXPECT_FALSE(flow()->ResumeAdRequested());
  AdNetwork::CloseShowing();
  Run(kFrame);
  flow()->TryShowResumeAd();
  Run(kFrame);
  EXPECT_EQ(Showing(), std::nullopt) << "owed once, shown once";
}

TEST_F(AdFlow, AnOwedInterstitialWithNoneLoadedIsSpentSilently) {
  AdNetwork::SetMode(AdNetwork::Mode::NoFill);
  LaunchAndStart();
  world_->SendApplicationPause(true);
  world_->SendApplicationPause(false);
  eng::LogCapture log;
  flow()->TryShowResumeAd();
  EXPECT_TRUE(log.Contains("Interstitial ad is not ready yet."));
  EXPECT_FALSE(flow()->ResumeAdRequested());
}

// The quiet period restarts when a rewarded advertisement closes, on the local clock; a request owed
// before that stays owed.
TEST_F(AdFlow, TheQuietPeriodFollowsTheLocalClockFromTheLastRewardedClose) {
  LaunchAndStart();
  world_->SendApplicationPause(true);  // owed: the run starts quiet
  world_->SendApplicationPause(false);
  ASSERT_TRUE(flow()->ResumeAdRequested());

  ads()->ShowRewardedAd(nullptr);
  Run(kFrame);
  AdNetwork::FinishShowing();
  Run(kFrame);
  EXPECT_TRUE(flow()->ResumeAdRequested()) << "the cooldown reset leaves an owed request";
  flow()->TryShowResumeAd();
  Run(kFrame);
  AdNetwork::CloseShowing();
  Run(kFrame);

  // Seconds since the rewarded close at each pause: 60 and 119 are too soon, 120 is quiet enough.
  clock_->Advance(60);
  world_->SendApplicationPause(true);
  world_->SendApplicationPause(false);
  EXPECT_FALSE(flow()->ResumeAdRequested());
  clock_->Advance(59);
  world_->SendApplicationPause(true);
  world_->SendApplicationPause(false);
  EXPECT_FALSE(flow()->ResumeAdRequested());
  // The clock set back an hour: the quiet period does not elapse until the clock passes it again.
  clock_->Advance(-3600);
  world_->SendApplicationPause(true);
  EXPECT_FALSE(flow()->ResumeAdRequested());
  clock_->Advance(3600 + 1);
  world_->SendApplicationPause(true);
  EXPECT_TRUE(flow()->ResumeAdRequested());
}

TEST_F(AdFlow, TheFlowAndTheAdServiceAreMadeOnceAndSurviveEveryReload) {
  LaunchAndStart();
  AdFlowManager* first = flow();
  AdmobAdsScript* service = ads();
  for (int i = 0; i < 3; ++i) {
    world_->LoadScene("Game");
    Run(0.2f);
  }
  EXPECT_EQ(flow(), first);
  EXPECT_EQ(ads(), service);
  EXPECT_EQ(world_->FindObjectsOfType<AdFlowManager>().size(), 1u);
  EXPECT_EQ(world_->FindObjectsOfType<AdmobAdsScript>().size(), 1u);
  EXPECT_EQ(world_->FindObjectsOfType<game::AdManager>().size(), 1u);
}

}  // namespace

// The ad service over the local ad network: loading, readiness, the rewarded callback path and the order
// in which the network's answers reach the main thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/ads/Ads.hpp"
#include "game/ads/AdmobAdsScript.hpp"
#include "game/ads/MainThreadDispatcher.hpp"

using eng::ads::AdNetwork;
using game::AdmobAdsScript;
using game::MainThreadDispatcher;

namespace {

// At this step 300 frames make five seconds, which the retry test counts on.
constexpr float kFrame = 1.f / 60;

// Runs the service in a world of its own against the local ad network. The network and the
// dispatcher queue are static and outlive a test, so both are emptied around it; the world is made
// anew for each test.
class AdService : public ::testing::Test {
 protected:
  void SetUp() override {
    AdNetwork::Reset();
    AdNetwork::SetLatency(0);
    MainThreadDispatcher::Drain();  // nothing of an earlier test is left over
    world_ = std::make_unique<eng::World>();
    main_ = std::this_thread::get_id();
  }
  void TearDown() override {
    // The world goes first, so the service is gone before the network it talks to is reset.
    world_.reset();
    AdNetwork::Reset();
  }
  // The service in the scene, started and with every format answered.
  AdmobAdsScript* Start(AdNetwork::Mode mode = AdNetwork::Mode::Fill) {
    // The mode is set before the component exists because the first loads go out as the service
    // starts; a later change would reach only later loads.
    AdNetwork::SetMode(mode);
    auto* ads = world_->CreateObject("AdmobAdsScript")->AddComponent<AdmobAdsScript>();
    // A load sent in one step is answered before the next, so three steps cover the start, the
    // answers and their handling.
    Frames(3);
    return ads;
  }
  // Frames with every answer of the network in before each one, as the headless runner does.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Waiting before the step puts the answers in the queue that this step drains. A request
      // made during a step therefore shows its result in the next one.
      AdNetwork::WaitIdle();
      world_->Step(kFrame);
    }
  }
  // What reached the game, in order, with a check that it ran on the main thread.
  void Record(const std::string& what) {
    events_.push_back(what);
    // The extra entry makes the exact comparisons of events_ fail, so a callback on the wrong
    // thread is caught without a check in each test.
    if (std::this_thread::get_id() != main_) events_.push_back("OFF THE MAIN THREAD: " + what);
  }
  // The events are static and the handlers capture this fixture, so a test keeps the returned
  // handles in a local, which goes before the fixture does.
  std::vector<eng::Subscription> Listen() {
    std::vector<eng::Subscription> subs;
    subs.push_back(AdmobAdsScript::OnAnyFullScreenAdClosed.Subscribe([this] { Record("anyClosed"); }));
    subs.push_back(AdmobAdsScript::OnAppOpenAdClosed.Subscribe([this] { Record("appOpenClosed"); }));
    return subs;
  }

  std::unique_ptr<eng::World> world_;
  std::thread::id main_;
  // Never cleared within a test: each comparison covers everything since Listen, not just the last
  // step.
  std::vector<std::string> events_;
};

using Events = std::vector<std::string>;

TEST_F(AdService, LoadsEveryFormatAtStartAndShowsTheBannerFromItsFirstLoad) {
  // Capture begins before Start, since the loading lines are written while the service starts.
  eng::LogCapture log;
  AdmobAdsScript* ads = Start();
  EXPECT_TRUE(ads->IsRewardedAdReady());
  EXPECT_TRUE(ads->IsAppOpenAdReady());
  EXPECT_TRUE(ads->HasBannerView());
  EXPECT_TRUE(AdNetwork::BannerVisible());
  EXPECT_TRUE(ads->gameObject().persistent());
  EXPECT_NE(world_->Find("MainThreadDispatcher"), nullptr);
  for (const char* line :
       {"Loading Banner ad.", "Loading Interstitial ad.", "Loading Rewarded ad.", "Loading App Open ad."})
    EXPECT_TRUE(log.Contains(line)) << line;
  EXPECT_EQ(ads->REWARDED_AD_UNIT_ID, AdNetwork::Settings().rewardedAdUnitId);
}

TEST_F(AdService, RewardedWithNothingLoadedOnlyLogs) {
  AdmobAdsScript* ads = Start(AdNetwork::Mode::NoFill);
  auto subs = Listen();
  eng::LogCapture log;
  EXPECT_FALSE(ads->IsRewardedAdReady());
  // The callback is dropped, not kept for a later advertisement: after five more frames neither a
  // reward nor a close has been recorded.
  ads->ShowRewardedAd([this](eng::ads::Reward) { Record("reward"); });
  Frames(5);
  EXPECT_TRUE(log.Contains("Rewarded ad is not ready yet."));
  EXPECT_EQ(events_, Events{});
  EXPECT_FALSE(AdNetwork::Showing());
}

// The network reports the reward and then the close on its own thread; the game sees both at the next
// drain, on the main thread, reward first; then a fresh rewarded advertisement is loaded.
TEST_F(AdService, TheRewardRunsBeforeTheCloseOnTheMainThreadAndAFreshAdLoads) {
  AdmobAdsScript* ads = Start();
  auto subs = Listen();
  ads->ShowRewardedAd([this](eng::ads::Reward) { Record("reward"); });
  Frames(1);
  ASSERT_TRUE(AdNetwork::Showing());
  EXPECT_EQ(AdNetwork::Showing()->format, eng::ads::AdFormat::Rewarded);
  EXPECT_FALSE(ads->IsRewardedAdReady()) << "the ad on screen cannot be shown again";

  // FinishShowing ends the advertisement with its reward earned; CloseShowing, used in the next
  // test, ends it without one.
  ASSERT_TRUE(AdNetwork::FinishShowing());
  // Waiting without a step separates posting from running: the reward and the close are queued,
  // but nothing has drained them.
  AdNetwork::WaitIdle();
  EXPECT_EQ(events_, Events{}) << "nothing runs on the network's thread";
  // A lower bound, as other callbacks of the network may be queued beside these two.
  EXPECT_GE(MainThreadDispatcher::Pending(), 2u);
  world_->Step(kFrame);
  EXPECT_EQ(events_, (Events{"reward", "anyClosed"}));
  // The reload is requested while the close is handled, so its answer needs a further drain before
  // the service is ready again.
  Frames(2);
  EXPECT_TRUE(ads->IsRewardedAdReady());
}

TEST_F(AdService, ARewardedAdClosedEarlyPaysNothingButStillClosesAndReloads) {
  AdmobAdsScript* ads = Start();
  auto subs = Listen();
  ads->ShowRewardedAd([this](eng::ads::Reward) { Record("reward"); });
  Frames(1);
  ASSERT_TRUE(AdNetwork::CloseShowing());
  Frames(3);
  EXPECT_EQ(events_, Events{"anyClosed"});
  EXPECT_TRUE(ads->IsRewardedAdReady());
}

// An interstitial close stays inside the service: OnAnyFullScreenAdClosed is not raised for it, so
// game code cannot use that event to learn of one.
TEST_F(AdService, AnInterstitialCloseReloadsAndRaisesNoEvent) {
  AdmobAdsScript* ads = Start();
  auto subs = Listen();
  // Capture begins after Start, so the loading line found below comes from the reload and not from
  // the first load.
  eng::LogCapture log;
  ads->ShowInterstitialAd();
  Frames(1);
  ASSERT_TRUE(AdNetwork::Showing());
  ASSERT_TRUE(AdNetwork::CloseShowing());
  Frames(3);
  EXPECT_EQ(events_, Events{});
  EXPECT_TRUE(log.Contains("Interstitial ad full screen content closed (Main Thread)."));
  EXPECT_TRUE(log.Contains("Loading Interstitial ad."));
  ads->ShowInterstitialAd();
  Frames(1);
  EXPECT_TRUE(AdNetwork::Showing()) << "the reloaded interstitial shows";
}

TEST_F(AdService, AnAppOpenCloseReloadsAndRaisesBothEventsInOrder) {
  AdmobAdsScript* ads = Start();
  auto subs = Listen();
  ads->ShowAppOpenAdIfReady();
  Frames(1);
  ASSERT_TRUE(AdNetwork::CloseShowing());
  Frames(3);
  // Listeners of the general event run before those of the app-open event, and both follow a
  // single close.
  EXPECT_EQ(events_, (Events{"anyClosed", "appOpenClosed"}));
  EXPECT_TRUE(ads->IsAppOpenAdReady());
}

// Whoever waits for the app-open close gets its answer even when nothing could be shown. Only
// appOpenClosed is raised, since no advertisement covered the screen, and it comes a frame later,
// never inside the call.
TEST_F(AdService, AnAppOpenAskedForWhileNoneIsReadyClosesOnceOneFrameLater) {
  AdmobAdsScript* ads = Start(AdNetwork::Mode::NoFill);
  auto subs = Listen();
  ads->ShowAppOpenAdIfReady();
  EXPECT_EQ(events_, Events{});
  world_->Step(kFrame);
  EXPECT_EQ(events_, Events{"appOpenClosed"});
  // Further frames show that the substitute close is not repeated.
  Frames(5);
  EXPECT_EQ(events_, Events{"appOpenClosed"});
}

TEST_F(AdService, AFailedLoadAtStartIsTriedAgainFiveSecondsLater) {
  eng::LogCapture log;
  AdmobAdsScript* ads = Start(AdNetwork::Mode::Offline);
  EXPECT_TRUE(log.Contains("Rewarded ad failed to load an ad with error : "));
  EXPECT_TRUE(log.Contains("Banner view failed to load an ad with error : "));
  EXPECT_TRUE(log.Contains("Rewarded ad: trying again in 5 s"));
  // Filling starts before the retry is due, so readiness below depends on the delay alone.
  AdNetwork::SetMode(AdNetwork::Mode::Fill);
  // With the three frames of Start this makes 13, about 0.22 s, well short of the 5 s delay.
  Frames(10);
  EXPECT_FALSE(ads->IsRewardedAdReady()) << "not before the delay";
  EXPECT_FALSE(ads->IsAppOpenAdReady());
  EXPECT_FALSE(AdNetwork::BannerVisible());
  // The total is now 313 frames, about 5.2 s. The spare frames leave room for the failure having
  // been handled a little after the start and for the retry's answer to be drained.
  Frames(300);  // five seconds
  EXPECT_TRUE(ads->IsRewardedAdReady());
  EXPECT_TRUE(ads->IsAppOpenAdReady());
  EXPECT_TRUE(AdNetwork::BannerVisible());
}

TEST_F(AdService, ASecondServiceDestroysItsOwnObjectAndTheFirstStays) {
  AdmobAdsScript* first = Start();
  eng::GameObject* second = world_->CreateObject("AdmobAdsScript");
  second->AddComponent<AdmobAdsScript>();
  // The Ref turns empty when the object is destroyed, so it can be tested afterwards where the raw
  // pointer could not.
  eng::Ref<eng::GameObject> secondRef(second);
  Frames(2);
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(AdmobAdsScript::Instance.Get(), first);
  EXPECT_TRUE(first->IsRewardedAdReady());
}

TEST_F(AdService, TheServiceAndItsDispatcherSurviveASceneLoad) {
  world_->RegisterScene("Next", [](eng::World& w) { w.CreateObject("Board"); });
  AdmobAdsScript* ads = Start();
  world_->LoadScene("Next");
  Frames(2);
  EXPECT_EQ(AdmobAdsScript::Instance.Get(), ads);
  EXPECT_NE(world_->Find("MainThreadDispatcher"), nullptr);
  // Listening starts after the scene change, so the reward and close below prove that the
  // surviving dispatcher still drains in the new scene.
  auto subs = Listen();
  ads->ShowRewardedAd([this](eng::ads::Reward) { Record("reward"); });
  Frames(1);
  AdNetwork::FinishShowing();
  Frames(1);
  EXPECT_EQ(events_, (Events{"reward", "anyClosed"}));
}

}  // namespace

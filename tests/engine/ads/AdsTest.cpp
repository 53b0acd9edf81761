#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/core/Content.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/MainThreadQueue.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/ads/AdOverlay.hpp"
#include "engine/platform/ads/Ads.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/render/Screen.hpp"

using namespace eng;
using namespace eng::ads;

namespace {

// Everything the network told us, in arrival order, with the thread it arrived on.
struct Recorder {
  // Guards the lists below, so that a callback arriving on the wrong thread is recorded and
  // reported by the test instead of racing with it.
  std::mutex mutex;
  std::vector<std::string> events;
  std::vector<std::thread::id> threads;
  // Runs parallel to events and threads: Add pushes to all three under one lock, so index i
  // describes the same arrival in each.
  std::vector<bool> onNetworkThread;
  void Add(const std::string& e) {
    std::lock_guard lock(mutex);
    events.push_back(e);
    threads.push_back(std::this_thread::get_id());
    onNetworkThread.push_back(AdNetwork::OnNetworkThread());
  }
  // Returns a copy taken under the lock, so a comparison works on a fixed list.
  std::vector<std::string> Events() {
    std::lock_guard lock(mutex);
    return events;
  }
  // Call it after the load and before Show, or the opened event can be missed. The listeners
  // capture this recorder, so it must stay where it is while they are subscribed. Add takes the
  // same non-recursive mutex, so a listener run from inside Subscribe would deadlock.
  void Listen(FullScreenAd& ad) {
    std::lock_guard lock(mutex);
    listening.push_back(ad.OnAdFullScreenContentOpened.Subscribe([this] { Add("opened"); }));
    listening.push_back(ad.OnAdFullScreenContentClosed.Subscribe([this] { Add("closed"); }));
    listening.push_back(
        ad.OnAdFullScreenContentFailed.Subscribe([this](AdError e) { Add("failed: " + e.message); }));
  }
  // Declared last and therefore destroyed first, while the mutex and the lists its listeners use
  // still exist.
  std::vector<eng::Subscription> listening;  // the recorder's listeners, dropped with it
};

// Base fixture: each test starts from default settings except for a short latency, with nothing
// left over from the test before.
class Ads : public ::testing::Test {
 protected:
  void SetUp() override {
    AdNetwork::Reset();
    AdSettings s;
    s.latencyMs = 2;
    AdNetwork::Configure(s);
  }
  // The test's locals are already gone here, and many callbacks hold references to them. Waiting
  // and then resetting drops what is still undelivered, so the next test's drain cannot run it.
  void TearDown() override {
    AdNetwork::WaitIdle();
    AdNetwork::Reset();
  }
  // Every answer due so far decided, then delivered: the main thread's drain, as a frame runs it.
  static void Deliver() {
    // The order matters: Drain delivers only what has been posted, so an answer still waiting out
    // its latency would be missed without the wait.
    AdNetwork::WaitIdle();
    MainThreadQueue::Drain();
  }

  // Loads one rewarded ad and waits for the answer.
  std::shared_ptr<RewardedAd> LoadRewarded(Recorder& rec) {
    std::shared_ptr<RewardedAd> ad;
    RewardedAd::Load(AdNetwork::Settings().rewardedAdUnitId, AdRequest{},
                     [&](std::shared_ptr<RewardedAd> loaded, std::optional<AdError> error) {
                       rec.Add(error ? "load failed: " + error->message : "loaded");
                       ad = std::move(loaded);
                     });
    // The callback writes to the local ad by reference, so it has to run before this function
    // returns. A failed load leaves ad null, which the callers assert on.
    Deliver();
    return ad;
  }
};

// Runs the same show twice and ends it in two ways. The exact event lists prove that the reward
// comes before the closed event, and that an early close has no reward entry at all.
TEST_F(Ads, RewardedPaysOnceWhenWatchedAndNothingWhenClosedEarly) {
  struct Case {
    const char* name;
    bool watch;  // FinishShowing; otherwise CloseShowing at once
    std::vector<std::string> expected;
  };
  // The reward text joins type and amount from the settings, here the default of 1 coins.
  const Case cases[] = {
      {"watched", true, {"loaded", "opened", "reward coins 1", "closed"}},
      {"closed early", false, {"loaded", "opened", "closed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder rec;
    auto ad = LoadRewarded(rec);
    ASSERT_TRUE(ad);
    rec.Listen(*ad);
    EXPECT_TRUE(ad->CanShowAd());
    ad->Show([&](Reward r) { rec.Add(Str("reward ", r.Type, " ", r.Amount)); });
    ASSERT_TRUE(AdNetwork::Showing());
    EXPECT_EQ(AdNetwork::Showing()->format, AdFormat::Rewarded);
    EXPECT_TRUE(AdNetwork::BlocksInput());
    // An ad that is on screen cannot be shown again, even though it loaded successfully.
    EXPECT_FALSE(ad->CanShowAd());
    // FinishShowing earns the reward and closes the ad, while CloseShowing only closes it. Both
    // return whether there was an ad to act on, which the second FinishShowing below relies on to
    // get false.
    ASSERT_TRUE(c.watch ? AdNetwork::FinishShowing() : AdNetwork::CloseShowing());
    EXPECT_FALSE(AdNetwork::BlocksInput());
    EXPECT_FALSE(AdNetwork::FinishShowing()) << "nothing is on screen any more";
    Deliver();
    // One ad shows once: a second show fails and pays nothing.
    ad->Show([&](Reward) { rec.Add("second reward"); });
    Deliver();
    // The refused second show adds exactly one entry, so the watched case ends with five: loaded,
    // opened, reward, closed, failed. A "second reward" entry would break the match.
    auto expected = c.expected;
    expected.push_back("failed: The ad has already been shown.");
    EXPECT_EQ(rec.Events(), expected);
  }
}

// Splits Deliver into its two halves, to show that deciding an answer and running its callback are
// separate steps.
TEST_F(Ads, CallbacksAndEventsArriveOnTheMainThreadAtItsDrainInTheOrderRaised) {
  Recorder rec;
  MobileAds::Initialize(
      [&](InitializationStatus status) { rec.Add(status.adapters.empty() ? "no adapters" : "initialised"); });
  AdNetwork::WaitIdle();
  EXPECT_TRUE(rec.Events().empty()) << "decided on the network's thread, not yet delivered";
  // The initialisation answer is the one entry waiting: posted by the network's thread, not yet
  // run.
  EXPECT_EQ(MainThreadQueue::Pending(), 1u);
  MainThreadQueue::Drain();
  auto ad = LoadRewarded(rec);
  ASSERT_TRUE(ad);
  rec.Listen(*ad);
  ad->Show([&](Reward) { rec.Add("reward"); });
  AdNetwork::FinishShowing();
  AdNetwork::WaitIdle();
  // The show has already been opened, rewarded and closed on the network's side, yet the list has
  // not grown because nothing was drained since.
  EXPECT_EQ(rec.Events(), (std::vector<std::string>{"initialised", "loaded"}));
  MainThreadQueue::Drain();
  EXPECT_EQ(rec.Events(), (std::vector<std::string>{"initialised", "loaded", "opened", "reward", "closed"}));
  // Checks every recorded arrival in two ways: by thread id against this thread, and by the
  // network's own idea of which thread it is on.
  for (size_t i = 0; i < rec.threads.size(); ++i) {
    EXPECT_EQ(rec.threads[i], std::this_thread::get_id()) << rec.events[i];
    EXPECT_FALSE(rec.onNetworkThread[i]) << rec.events[i];
  }
}

// A listener tied to an object falls silent once the object is gone, without its Subscription being
// dropped; what a Reset overtakes is never delivered.
TEST_F(Ads, OwnedListenersGoSilentWithTheirObjectAndAResetDropsWhatIsOnItsWay) {
  World world;
  Recorder rec;
  auto ad = LoadRewarded(rec);
  ASSERT_TRUE(ad);
  GameObject* owner = world.CreateObject("Listener");
  int opened = 0;
  // Passing owner ties the listener to that object's life; sub itself stays held to the end of the
  // test.
  eng::Subscription sub = ad->OnAdFullScreenContentOpened.Subscribe([&] { ++opened; }, owner);
  ad->Show([&](Reward) { rec.Add("reward"); });
  // The opened event is queued while the owner is still alive and delivered after it is gone, so
  // the owner has to be checked at delivery, not when the event is raised.
  AdNetwork::WaitIdle();
  world.Destroy(owner);
  world.Step(1.f / 60);  // the destroy takes effect at the end of the frame
  MainThreadQueue::Drain();
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(ad->OnAdFullScreenContentOpened.SubscriberCount(), 1u) << "silenced, not unsubscribed";
  AdNetwork::FinishShowing();
  AdNetwork::WaitIdle();
  AdNetwork::Reset();
  MainThreadQueue::Drain();
  // rec never listened to this ad's events, so "loaded" and "reward" are the only entries possible
  // here, and only the first was delivered before the reset.
  EXPECT_EQ(rec.Events(), std::vector<std::string>{"loaded"}) << "the reward was overtaken by the reset";
}

// Sends one request per format in each case and expects four identical errors. A forced mode
// overrides the settings, as in the first two cases where fill is 1; Configured leaves the choice
// to fill and offline.
TEST_F(Ads, NoFillAndOfflineFailEveryFormat) {
  struct Case {
    const char* name;
    AdNetwork::Mode mode;
    double fill;
    bool offline;
    int code;
    std::string message;
  };
  // The last case fixes the precedence: with fill 0 and offline both set, the answer is the
  // network error, not "No fill".
  const Case cases[] = {
      {"mode nofill", AdNetwork::Mode::NoFill, 1, false, kNoFill, "No fill"},
      {"mode offline", AdNetwork::Mode::Offline, 1, false, kNetworkError, "No network connection"},
      {"settings fill 0", AdNetwork::Mode::Configured, 0, false, kNoFill, "No fill"},
      {"settings offline", AdNetwork::Mode::Configured, 1, true, kNetworkError, "No network connection"},
      {"offline wins over fill", AdNetwork::Mode::Configured, 0, true, kNetworkError,
       "No network connection"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdSettings s;
    s.latencyMs = 1;
    s.fill = c.fill;
    s.offline = c.offline;
    AdNetwork::Configure(s);
    AdNetwork::SetMode(c.mode);
    std::mutex m;
    std::vector<AdError> errors;
    int ads = 0;
    // One tally for all four formats: a delivered ad adds 1 to ads, and an error is kept for the
    // checks below.
    auto note = [&](bool gotAd, std::optional<AdError> e) {
      std::lock_guard lock(m);
      ads += gotAd;
      if (e) errors.push_back(*e);
    };
    InterstitialAd::Load(s.interstitialAdUnitId, {}, [&](auto ad, auto e) { note(ad != nullptr, e); });
    RewardedAd::Load(s.rewardedAdUnitId, {}, [&](auto ad, auto e) { note(ad != nullptr, e); });
    AppOpenAd::Load(s.appOpenAdUnitId, {}, [&](auto ad, auto e) { note(ad != nullptr, e); });
    // A banner answers through events instead of a load callback, so both subscriptions must be in
    // place before LoadAd.
    BannerView banner(s.bannerAdUnitId, AdSize::Banner(), AdPosition::Bottom);
    eng::Subscription loaded = banner.OnBannerAdLoaded.Subscribe([&] { note(true, std::nullopt); });
    eng::Subscription failed = banner.OnBannerAdLoadFailed.Subscribe([&](AdError e) { note(false, e); });
    banner.LoadAd({});
    Deliver();
    EXPECT_EQ(ads, 0);
    // One error each from the interstitial, rewarded, app-open and banner requests; a missing or
    // doubled answer changes the count.
    ASSERT_EQ(errors.size(), 4u);
    for (const AdError& e : errors) {
      EXPECT_EQ(e.code, c.code);
      EXPECT_EQ(e.message, c.message);
    }
    EXPECT_FALSE(banner.IsLoaded());
    EXPECT_FALSE(AdNetwork::BannerVisible());
  }
  // Back to filling: the same requests succeed.
  AdNetwork::SetMode(AdNetwork::Mode::Fill);
  // The last case's settings, fill 0 and offline, are still configured here, so this load succeeds
  // only because Fill mode overrides them both.
  std::shared_ptr<InterstitialAd> ad;
  InterstitialAd::Load(AdNetwork::Settings().interstitialAdUnitId, {}, [&](auto a, auto) { ad = a; });
  Deliver();
  ASSERT_TRUE(ad);
  EXPECT_TRUE(ad->CanShowAd());
}

// Two loaded ads compete for the one screen: the refused one gets a failure event but is not used
// up by it.
TEST_F(Ads, OneFullScreenAdAtATimeAndNoEventsAfterDestroy) {
  Recorder first, second;
  std::shared_ptr<InterstitialAd> interstitial;
  std::shared_ptr<AppOpenAd> appOpen;
  InterstitialAd::Load(AdNetwork::Settings().interstitialAdUnitId, {},
                       [&](auto a, auto) { interstitial = a; });
  AppOpenAd::Load(AdNetwork::Settings().appOpenAdUnitId, {}, [&](auto a, auto) { appOpen = a; });
  Deliver();
  ASSERT_TRUE(interstitial && appOpen);
  first.Listen(*interstitial);
  second.Listen(*appOpen);
  interstitial->Show();
  EXPECT_FALSE(appOpen->CanShowAd()) << "another ad is on screen";
  appOpen->Show();
  Deliver();
  // second began listening after the load, so the refusal is its first entry.
  EXPECT_EQ(second.Events(),
            (std::vector<std::string>{"failed: Another full-screen ad is already showing."}));
  // Interstitials close at once, without any reward.
  AdNetwork::CloseShowing();
  Deliver();
  EXPECT_EQ(first.Events(), (std::vector<std::string>{"opened", "closed"}));
  // The app-open ad still can show after the failed attempt; destroyed on screen, it goes silently.
  ASSERT_TRUE(appOpen->CanShowAd());
  appOpen->Show();
  appOpen->Destroy();
  // The opened event may already be on its way when Destroy is called; nothing comes after it.
  size_t atDestroy = second.Events().size();
  EXPECT_FALSE(AdNetwork::Showing());
  EXPECT_FALSE(appOpen->CanShowAd());
  Deliver();
  // Nothing was drained between Show and the count, so atDestroy is 1, the earlier failure. An
  // opened event still queued when Destroy ran must therefore be dropped as well.
  EXPECT_EQ(second.Events().size(), atDestroy) << "no event after Destroy";
}

TEST_F(Ads, BannerShowsFromItsLoadUntilHiddenOrDestroyed) {
  Recorder rec;
  auto banner = std::make_unique<BannerView>(AdNetwork::Settings().bannerAdUnitId, AdSize::Banner(),
                                             AdPosition::Bottom);
  eng::Subscription loaded = banner->OnBannerAdLoaded.Subscribe([&] { rec.Add("loaded"); });
  banner->LoadAd({});
  EXPECT_FALSE(AdNetwork::BannerVisible());
  Deliver();
  EXPECT_EQ(rec.Events(), std::vector<std::string>{"loaded"});
  EXPECT_TRUE(banner->IsLoaded());
  EXPECT_TRUE(AdNetwork::BannerVisible());
  EXPECT_FALSE(AdNetwork::BlocksInput()) << "a banner leaves the board playable";
  // Hiding keeps the loaded banner: Show brings it back without another LoadAd.
  banner->Hide();
  EXPECT_FALSE(AdNetwork::BannerVisible());
  banner->Show();
  EXPECT_TRUE(AdNetwork::BannerVisible());
  // A reload answered after the view is gone raises nothing. The answer is held back long enough
  // that the view is surely gone first, even on a loaded machine.
  AdNetwork::SetLatency(500);
  banner->LoadAd({});
  // The loaded subscription is still held, so the missing second event is due to the view being
  // gone, not to an unsubscribed listener.
  banner.reset();
  Deliver();
  EXPECT_FALSE(AdNetwork::BannerVisible());
  EXPECT_EQ(rec.Events(), std::vector<std::string>{"loaded"});
}

// ---------------------------------------------------------------- through the frame loop

class AdsOnScreen : public Ads {
 protected:
  // The overlay is attached after input and before rendering. Screen and Input are static like
  // AdNetwork, so size and pointer state are set afresh for each test.
  void SetUp() override {
    Ads::SetUp();
    Screen::SetSize(540, 960);
    Input::Reset();
    world_.AddSystem(&input_);
    AdNetwork::Attach(world_);
    world_.AddSystem(&render_);
  }
  // Detaches while world_ still exists, since AdNetwork outlives this fixture and its members.
  void TearDown() override {
    AdNetwork::Detach(world_);
    Input::Reset();
    Ads::TearDown();
  }
  // Rounds to whole frames of 1/60 s: 2.1 s gives 126 steps and 0.1 s gives 6.
  void Run(float seconds) {
    for (int i = 0; i < int(seconds * 60 + 0.5f); ++i) world_.Step(1.f / 60);
  }
  // Press and release go into separate frames, so a tap takes two steps and the second one sees
  // the release.
  void Tap(Vec2 p) {
    Input::Queue({PointerEvent::Type::Down, 0, p, false});
    world_.Step(1.f / 60);
    Input::Queue({PointerEvent::Type::Up, 0, p, false});
    world_.Step(1.f / 60);
  }
  // Looks at the last rendered frame, so a step must have run since the change being checked. The
  // layer limit keeps text drawn below the overlay from matching.
  bool Drawn(const std::string& text) const {
    for (const DrawItem& d : render_.lastFrame().items())
      if (d.kind == DrawItem::Kind::Text && d.layer >= 5000 && d.text == text) return true;
    return false;
  }
  // Takes the button from the overlay's own layout for the current screen size, so taps follow it
  // if the layout changes.
  Vec2 CloseButton() const {
    Rect r = OverlayLayout::For(Screen::size()).close;
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  World world_;
  InputSystem input_;
  RenderSystem render_;
};

TEST_F(AdsOnScreen, RewardedPaysAfterItsLengthOfRealTimeAndTheCloseButtonCloses) {
  Recorder rec;
  auto ad = LoadRewarded(rec);
  ASSERT_TRUE(ad);
  rec.Listen(*ad);
  world_.time().timeScale = 0;  // the game may pause itself; the ad counts real time
  ad->Show([&](Reward) { rec.Add("reward"); });
  // At 2.1 s the countdown must read 3, which shows that it advances although timeScale is 0.
  Run(2.1f);
  EXPECT_TRUE(Drawn("Reward in 3"));
  EXPECT_TRUE(Drawn("Seatmates Deluxe \xe2\x80\x94 try it free!"));
  EXPECT_TRUE(Drawn("\xe2\x9c\x95"));
  Deliver();
  EXPECT_EQ(rec.Events(), (std::vector<std::string>{"loaded", "opened"}));
  // Brings the total to 5.3 s, past the ad's length. The reward arrives now, but the ad stays up
  // until it is closed.
  Run(3.2f);
  Deliver();
  EXPECT_EQ(rec.Events(), (std::vector<std::string>{"loaded", "opened", "reward"})) << "paid while on screen";
  EXPECT_TRUE(AdNetwork::Showing()->rewardEarned);
  Tap(CloseButton());
  EXPECT_FALSE(AdNetwork::Showing());
  Deliver();
  // Closing after the reward was earned adds only the closed event; it does not pay a second time.
  EXPECT_EQ(rec.Events(), (std::vector<std::string>{"loaded", "opened", "reward", "closed"}));
  EXPECT_FALSE(Drawn("\xe2\x9c\x95"));
}

TEST_F(AdsOnScreen, ClosingARewardedAdEarlyByTapForfeitsAndABannerIsAStripAtTheBottom) {
  Recorder rec;
  BannerView banner(AdNetwork::Settings().bannerAdUnitId, AdSize::Banner(), AdPosition::Bottom);
  banner.LoadAd({});
  // The delivery inside LoadRewarded also brings the banner's answer, so the banner is loaded
  // before the full-screen ad opens.
  auto ad = LoadRewarded(rec);
  ASSERT_TRUE(ad);
  rec.Listen(*ad);
  ad->Show([&](Reward) { rec.Add("reward"); });
  // Four seconds is still short of the ad's length, so the close below gives up the reward.
  Run(4);
  EXPECT_TRUE(AdNetwork::BlocksInput());
  Tap(CloseButton());
  Deliver();
  EXPECT_EQ(rec.Events(), (std::vector<std::string>{"loaded", "opened", "closed"}));
  // Renders a few frames without the full-screen ad, so the items checked next belong to the
  // banner.
  Run(0.1f);
  // A strip is a fill at least as wide as the 540-pixel screen, with its lower edge within half a
  // pixel of the bottom (y grows upwards) and less than 200 pixels high, which rules out a
  // full-screen backdrop.
  bool strip = false;
  for (const DrawItem& d : render_.lastFrame().items())
    strip = strip || (d.kind == DrawItem::Kind::Fill && d.layer >= 5000 && d.size.x >= 540 &&
                      d.center.y - d.size.y / 2 <= 0.5f && d.size.y < 200);
  EXPECT_TRUE(strip);
  EXPECT_TRUE(Drawn("Seatmates Deluxe \xe2\x80\x94 try it free!"));
}

// ---------------------------------------------------------------- settings

TEST_F(Ads, BrokenSettingsAreReportedAndTheDefaultsUsed) {
  struct Case {
    const char* name;
    const char* text;  // null: no file at all
    std::string problem;
  };
  const Case cases[] = {
      {"missing", nullptr, "cannot open"},
      {"not json", "{ \"fill\": 0.5,", "not valid JSON"},
      {"not an object", "[1, 2]", "must be a JSON object"},
      {"bad fill", "{ \"fill\": 2, \"latencyMs\": 40 }", "fill must be a number from 0 to 1"},
      {"bad unit", "{ \"adUnits\": { \"rewarded\": 7 } }", "adUnits.rewarded must be a non-empty string"},
      {"bad offline", "{ \"offline\": \"yes\" }", "offline must be true or false"},
  };
  const std::string path = ::testing::TempDir() + "ads_settings_test.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's file, so that the "missing" case really finds none.
    std::remove(path.c_str());
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // LoadSettings reads it.
    if (c.text) std::ofstream(path) << c.text;
    LogCapture log;
    EXPECT_FALSE(AdNetwork::LoadSettings(path));
    // Level, path and problem must all be found on the same line; three separate lines would not
    // do.
    bool named = false;
    for (const LogLine& l : log.Lines())
      named = named || (l.level == LogLevel::Error && l.text.find(path) != std::string::npos &&
                        l.text.find(c.problem) != std::string::npos);
    EXPECT_TRUE(named) << "an error line names the file and the problem";
    AdSettings s = AdNetwork::Settings();
    AdSettings defaults;
    EXPECT_EQ(s.fill, defaults.fill);
    EXPECT_EQ(s.rewardedAdUnitId, defaults.rewardedAdUnitId);
    EXPECT_EQ(s.offline, defaults.offline);
    EXPECT_EQ(s.reward.Type, "coins");
    EXPECT_EQ(s.reward.Amount, 1);
    // Rejection works field by field: fill 2 is out of range and falls back to its default, while
    // latencyMs 40 from the same file is kept even though LoadSettings returned false.
    if (std::string(c.name) == "bad fill") {
      EXPECT_EQ(s.latencyMs, 40) << "the good fields still count";
    }
  }
  std::remove(path.c_str());
}

TEST_F(Ads, TheShippedSettingsReadCleanly) {
  LogCapture log;
  EXPECT_TRUE(AdNetwork::LoadSettings(Content::Path("ads.json")));
  EXPECT_FALSE(log.Contains("ads:", LogLevel::Error));
  AdSettings s = AdNetwork::Settings();
  // rfind with position 0 can match only at the start of the string, so the result is 0 exactly
  // when the id begins with the prefix.
  for (const std::string* id : {&s.androidAppId, &s.iosAppId, &s.bannerAdUnitId, &s.interstitialAdUnitId,
                                &s.rewardedAdUnitId, &s.appOpenAdUnitId})
    EXPECT_EQ(id->rfind("ca-app-pub-", 0), 0u) << *id;
  EXPECT_EQ(s.reward.Type, "coins");
}

// ---------------------------------------------------------------- threads (run under ThreadSanitizer)

// The game's side in miniature: it loads and shows from the main thread and drains the main-thread queue
// as a frame loop would, while the network's thread decides and posts every answer and event.
class ThreadedAds : public Ads {};

// Runs 40 rounds of load, poll, show and end. Events of one round may be delivered during a later
// round's drain, so totals are compared only after the final Deliver.
TEST_F(ThreadedAds, LoadAndShowFromTheMainThreadWhileCallbacksArrive) {
  // With no latency the answers come while this thread is still polling, which makes the two sides
  // overlap as much as possible.
  AdNetwork::SetLatency(0);
  std::mutex slotMutex;
  std::shared_ptr<RewardedAd> slot;
  std::atomic<int> loads{0}, opened{0}, closed{0}, rewards{0}, failures{0};
  const int kRounds = 40;
  std::vector<eng::Subscription> listening;  // under slotMutex (all on this thread: the lock proves it)
  for (int round = 0; round < kRounds; ++round) {
    RewardedAd::Load(AdNetwork::Settings().rewardedAdUnitId, {}, [&](auto ad, auto error) {
      ++loads;
      if (error) return;
      std::lock_guard lock(slotMutex);
      listening.push_back(ad->OnAdFullScreenContentOpened.Subscribe([&] { ++opened; }));
      listening.push_back(ad->OnAdFullScreenContentClosed.Subscribe([&] { ++closed; }));
      listening.push_back(ad->OnAdFullScreenContentFailed.Subscribe([&](AdError) { ++failures; }));
      slot = std::move(ad);
    });
    std::shared_ptr<RewardedAd> ad;
    while (!ad) {
      {
        // The lock lives only in this inner scope. The load callback takes the same mutex during
        // the Drain below, on this very thread, so holding it any longer would deadlock.
        std::lock_guard lock(slotMutex);
        // Taking the ad also empties the slot, so the next round cannot pick up this one again.
        ad = std::exchange(slot, nullptr);
      }
      // Poll the network meanwhile and take what it delivered, as a frame loop would.
      MainThreadQueue::Drain();
      (void)AdNetwork::Showing();
      (void)AdNetwork::BlocksInput();
      (void)AdNetwork::BannerVisible();
      std::this_thread::yield();
    }
    eng::Subscription paid = ad->OnAdPaid.Subscribe([](AdValue) {});  // while the network may be posting
    ASSERT_TRUE(ad->CanShowAd());
    ad->Show([&](Reward) { ++rewards; });
    // Odd rounds watch to the end and are paid, even rounds close early: rounds 1, 3 up to 39 give
    // the 20 rewards expected below.
    if (round % 2)
      AdNetwork::FinishShowing();
    else
      AdNetwork::CloseShowing();
  }
  // Delivers the events still queued while the counters and lists that the callbacks refer to are
  // in scope.
  Deliver();
  EXPECT_EQ(loads, kRounds);
  EXPECT_EQ(opened, kRounds);
  EXPECT_EQ(closed, kRounds);
  EXPECT_EQ(rewards, kRounds / 2);
  EXPECT_EQ(failures, 0);
}

}  // namespace

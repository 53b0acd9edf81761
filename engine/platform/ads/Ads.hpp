#pragma once
// Advertising, shaped like a phone ad SDK: initialise, load, readiness, show, destroy, listeners and the
// earned reward. The implementation is our local ad network (AdNetwork below): it fills or fails per its
// settings (content/ads.json) and shows a house advertisement drawn over the game.
//
// Threads: calls may come from any thread (the game makes them on the main thread). The network decides
// its answers on its own thread (or, in a build without threads, between frames), and delivers every
// callback and every event on the main thread: it posts them to eng::MainThreadQueue, so they run at the
// next drain (the game's MainThreadDispatcher drains once a frame), one at a time and in the order the
// network raised them. An advertisement destroyed before the drain delivers nothing more.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.hpp"

namespace eng {
class World;
}

namespace eng::ads {

namespace detail {
class Network;
struct BannerState;
}  // namespace detail

// The events of an advertisement are the game's one event shape, eng::OwnedEvent: everyone subscribes,
//   eng::Subscription s = ad->OnAdFullScreenContentClosed.Subscribe([this] { ... }, this);
// and only the network raises them, on the main thread. The listener runs until its Subscription is reset
// or destroyed, and falls silent once its owner object (when given) is destroyed: keep the Subscription
// with the owner.

enum class AdFormat { Banner, Interstitial, Rewarded, AppOpen };
const char* AdFormatName(AdFormat format);  // "banner", "interstitial", "rewarded", "appOpen"

// Error codes as phone ad SDKs number them.
enum AdErrorCode : int { kInternalError = 0, kInvalidRequest = 1, kNetworkError = 2, kNoFill = 3 };

struct AdError {
  int code = kInternalError;
  std::string message;  // "No fill", "No network connection", ...
  int GetCode() const { return code; }
  const std::string& GetMessage() const { return message; }
  // "No fill (code 3)"
  std::string ToString() const;
};

// Targeting of one request; the local network serves every request alike.
struct AdRequest {
  std::vector<std::string> keywords;
};

// What a rewarded advertisement pays: the network's reward type and amount.
struct Reward {
  std::string Type;
  double Amount = 0;
};

// Revenue of one impression, reported through OnAdPaid.
struct AdValue {
  enum class Precision { Unknown, Estimated, PublisherProvided, Precise };
  Precision precision = Precision::Estimated;
  int64_t Value = 0;  // micros of the currency
  std::string CurrencyCode = "USD";
};

struct AdapterStatus {
  enum class State { NotReady, Ready };
  State InitializationState = State::Ready;
  std::string Description;
  int Latency = 0;  // milliseconds
};

struct InitializationStatus {
  std::vector<std::pair<std::string, AdapterStatus>> adapters;  // adapter class name and its state
};

// Banner sizes in density-independent units (a phone is about 360 of them wide).
struct AdSize {
  int Width = 320;
  int Height = 50;
  static AdSize Banner() { return {320, 50}; }
  static AdSize LargeBanner() { return {320, 100}; }
  static AdSize MediumRectangle() { return {300, 250}; }
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

class MobileAds {
 public:
  // Starts the network (reading its settings when nobody has configured it yet); `onComplete` runs on the
  // main thread once it is ready. Loading before initialising works as well.
  static void Initialize(std::function<void(InitializationStatus)> onComplete);
};

// A banner strip. Created on the caller's thread; shown from its first successful load until hidden.
class BannerView {
  // Declared first: the events below live in it, shared with the network.
  std::shared_ptr<detail::BannerState> state_;

 public:
  BannerView(std::string adUnitId, AdSize size, AdPosition position);
  ~BannerView();  // destroys the banner
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  // Asks for an advertisement; answers after the network's latency through the events below.
  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  // Removes the banner for good; no event fires afterwards.
  void Destroy();
  bool IsLoaded() const;
  bool IsDestroyed() const;
  const std::string& GetAdUnitID() const { return adUnitId_; }
  AdSize GetAdSize() const { return size_; }
  AdPosition GetPosition() const { return position_; }

  eng::OwnedEvent<detail::Network>& OnBannerAdLoaded;
  eng::OwnedEvent<detail::Network, AdError>& OnBannerAdLoadFailed;
  eng::OwnedEvent<detail::Network>& OnAdClicked;
  eng::OwnedEvent<detail::Network>& OnAdImpressionRecorded;
  eng::OwnedEvent<detail::Network, AdValue>& OnAdPaid;
  // A tap on the banner opened its advertiser's page; the page was closed again.
  eng::OwnedEvent<detail::Network>& OnAdFullScreenContentOpened;
  eng::OwnedEvent<detail::Network>& OnAdFullScreenContentClosed;

 private:
  std::string adUnitId_;
  AdSize size_;
  AdPosition position_;
};

// What the interstitial, rewarded and app-open formats share. Handles are shared; the network keeps the
// one on screen alive until it closes. One ad shows at most once.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  virtual ~FullScreenAd() = default;
  FullScreenAd(const FullScreenAd&) = delete;
  FullScreenAd& operator=(const FullScreenAd&) = delete;

  AdFormat format() const { return format_; }
  const std::string& GetAdUnitID() const { return adUnitId_; }
  // Loaded, not destroyed, not shown yet, and no other full-screen advertisement is on screen.
  bool CanShowAd() const;
  // Releases the advertisement: it cannot be shown, and no event of it fires afterwards (an ad on screen
  // is taken off the screen silently).
  void Destroy();

  eng::OwnedEvent<detail::Network> OnAdFullScreenContentOpened;
  eng::OwnedEvent<detail::Network> OnAdFullScreenContentClosed;
  eng::OwnedEvent<detail::Network, AdError> OnAdFullScreenContentFailed;
  eng::OwnedEvent<detail::Network> OnAdImpressionRecorded;
  eng::OwnedEvent<detail::Network> OnAdClicked;
  eng::OwnedEvent<detail::Network, AdValue> OnAdPaid;

 protected:
  FullScreenAd(AdFormat format, std::string adUnitId) : format_(format), adUnitId_(std::move(adUnitId)) {}
  void ShowAd(std::function<void(Reward)> onUserEarnedReward);

 private:
  friend class detail::Network;
  const AdFormat format_;
  const std::string adUnitId_;
  // Guarded by the network's lock.
  enum class State { Loaded, Showing, Used, Destroyed } state_ = State::Loaded;
  std::function<void(Reward)> onReward_;
};

class InterstitialAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)>;
  // `onLoaded` gets the ad, or null and the error, on the main thread after the network's latency.
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback onLoaded);
  // Fails through OnAdFullScreenContentFailed when the ad cannot be shown.
  void Show() { ShowAd(nullptr); }

 private:
  friend class detail::Network;
  explicit InterstitialAd(std::string adUnitId) : FullScreenAd(AdFormat::Interstitial, std::move(adUnitId)) {}
};

class RewardedAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)>;
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback onLoaded);
  // `onUserEarnedReward` runs once, on the main thread, when the player has watched long enough;
  // never when the ad is closed early.
  void Show(std::function<void(Reward)> onUserEarnedReward) { ShowAd(std::move(onUserEarnedReward)); }
  Reward GetRewardItem() const { return reward_; }

 private:
  friend class detail::Network;
  RewardedAd(std::string adUnitId, Reward reward)
      : FullScreenAd(AdFormat::Rewarded, std::move(adUnitId)), reward_(std::move(reward)) {}
  Reward reward_;
};

class AppOpenAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AdError>)>;
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback onLoaded);
  void Show() { ShowAd(nullptr); }

 private:
  friend class detail::Network;
  explicit AppOpenAd(std::string adUnitId) : FullScreenAd(AdFormat::AppOpen, std::move(adUnitId)) {}
};

// The network's settings, as content/ads.json gives them.
struct AdSettings {
  std::string androidAppId = "ca-app-pub-5310000000000000~1000000001";
  std::string iosAppId = "ca-app-pub-5310000000000000~1000000002";
  std::string bannerAdUnitId = "ca-app-pub-5310000000000000/2000000001";
  std::string interstitialAdUnitId = "ca-app-pub-5310000000000000/2000000002";
  std::string rewardedAdUnitId = "ca-app-pub-5310000000000000/2000000003";
  std::string appOpenAdUnitId = "ca-app-pub-5310000000000000/2000000004";
  double fill = 1;  // probability 0..1 that a request is filled
  int latencyMs = 300;
  bool offline = false;
  float rewardedLengthSeconds = 5;  // real seconds a rewarded ad must be on screen to pay
  Reward reward{"coins", 1};

  // Reads a JSON text; every problem is an error line naming `source` and what is wrong, and the field
  // (or, for text that is no JSON object, everything) keeps its default. False when anything was wrong.
  static bool Parse(const std::string& text, const std::string& source, AdSettings& out);
  // Same for a file; a missing file is reported too.
  static bool FromFile(const std::string& path, AdSettings& out);
};

// What a full-screen advertisement on screen is doing.
struct ShowingAd {
  AdFormat format = AdFormat::Interstitial;
  std::string adUnitId;
  float watchedSeconds = 0;  // real seconds on screen
  float lengthSeconds = 0;   // rewarded: seconds until the reward; 0 for the other formats
  bool rewardEarned = false;
};

// Steering of the local network for tests, the headless runner and the game's host.
class AdNetwork {
 public:
  // Configured: the settings' `fill` and `offline`. Fill: every request fills. NoFill: none does.
  // Offline: every request fails with "No network connection".
  enum class Mode { Configured, Fill, NoFill, Offline };

  // Reads the settings from a file (content/ads.json unless told otherwise); on any problem an error line
  // and the defaults for what is wrong. False when the file had a problem.
  static bool LoadSettings(const std::string& path);
  static bool LoadSettings();
  static void Configure(const AdSettings& settings);
  static AdSettings Settings();

  static void SetMode(Mode mode);
  static Mode GetMode();
  static void SetLatency(int milliseconds);
  // Seeds the draw that decides whether a request fills (with a fill probability below 1).
  static void SetSeed(uint64_t seed);

  // The full-screen advertisement on screen, if any.
  static std::optional<ShowingAd> Showing();
  // A loaded banner is shown (not hidden, not destroyed).
  static bool BannerVisible();
  // True while a full-screen advertisement is up: the game ignores its own input meanwhile.
  static bool BlocksInput();
  // The player watched to the end: a rewarded ad pays (if it has not yet), then it closes. False when
  // nothing is on screen.
  static bool FinishShowing();
  // The player closed it: a rewarded ad pays only if it was on screen for its full length. False when
  // nothing is on screen.
  static bool CloseShowing();

  // Blocks until the network's thread has decided every answer, callback and event asked for so far and
  // posted it to the main-thread queue (for tests and the runner; answers due later are waited for). They
  // run at that queue's next drain. Does nothing when called on the network's thread.
  static void WaitIdle();
  static bool OnNetworkThread();
  // A build without threads (SEATMATES_NO_THREADS) has no network thread: its answers wait in the same
  // queue and the host loop decides those that are due once a frame (delivered at the next drain).
  // Elsewhere this does nothing.
  static void RunDue();

  // Draws the house advertisement and the banner in `world`'s frames and feeds them the player's taps;
  // also counts the real time a rewarded ad is on screen. Without a world, the wall clock counts.
  static void Attach(World& world);
  static void Detach(World& world);

  // Back to a fresh network: pending answers dropped, nothing on screen, no banners, mode Configured,
  // settings from the file. For tests.
  static void Reset();
  // {"mode", "showing", "banner", "blocksInput", ...} for the runner's state.
  static nlohmann::json State();
};

}  // namespace eng::ads

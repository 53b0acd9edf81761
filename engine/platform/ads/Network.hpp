#pragma once
// Inside the local ad network: its thread, its shared state and what the on-screen overlay reads.
// Everything here is guarded by Network::mutex_. The network's thread decides the answers; events and
// callbacks are handed to the main thread (Deliver) and raised there, with no lock held.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <thread>

#include "engine/core/Log.hpp"
#include "engine/platform/ads/Ads.hpp"

namespace eng::ads::detail {

struct BannerState {
  std::string adUnitId;
  AdSize size;
  AdPosition position;
  bool loaded = false;
  bool hidden = false;
  bool destroyed = false;
  // The BannerView's events (it refers to these), raised by the network on the main thread.
  OwnedEvent<Network> onLoaded;
  OwnedEvent<Network, AdError> onLoadFailed;
  OwnedEvent<Network> onClicked;
  OwnedEvent<Network> onImpression;
  OwnedEvent<Network, AdValue> onPaid;
  OwnedEvent<Network> onOpened;
  OwnedEvent<Network> onClosed;
};

// What one frame of the overlay draws.
struct ScreenState {
  std::optional<ShowingAd> showing;
  bool bannerPage = false;  // the full-screen page a banner tap opened
  struct Banner {
    AdSize size;
    AdPosition position;
  };
  std::vector<Banner> banners;  // loaded, shown banners in creation order
  uint64_t serial = 0;          // counts the shows so far: a new value means something new appeared
};

class Network {
 public:
  static Network& Get();
  ~Network();

  // ---- the network's thread
  // Runs `task` on the network's thread after `delayMs`; tasks due at the same time run in posting order.
  void Post(int delayMs, std::function<void()> task);
  void WaitIdle();
#ifdef SEATMATES_NO_THREADS
  // No thread: "on the network's thread" means inside one of its tasks, run by RunDue or WaitIdle.
  bool OnThread() const { return inTask_; }
#else
  bool OnThread() const { return std::this_thread::get_id() == threadId_; }
#endif
  // Without threads: runs the tasks that are due (all of them when `all`), oldest first.
  void RunDue(bool all);
  // Hands `delivery` (raising an event, calling a callback) to the main thread: it runs at the next drain
  // of eng::MainThreadQueue, after everything the network delivered before it, unless Reset came between.
  void Deliver(std::function<void()> delivery);
  // The same for an event of `ad` (of `banner`): nothing is raised once it has been destroyed.
  void DeliverFor(std::shared_ptr<FullScreenAd> ad, std::function<void()> raise);
  void DeliverFor(std::shared_ptr<BannerState> banner, std::function<void()> raise);

  // ---- settings and answers
  void EnsureConfigured();
  bool LoadSettings(const std::string& path);
  void Configure(const AdSettings& settings);
  AdSettings Settings();
  void SetMode(AdNetwork::Mode mode);
  AdNetwork::Mode GetMode();
  void SetLatency(int ms);
  void SetSeed(uint64_t seed);
  int Latency();
  // The answer to a request of this format, decided now: an error, or nothing when it fills.
  std::optional<AdError> Decide(AdFormat format, const std::string& adUnitId);

  template <class T>
  void LoadFullScreen(AdFormat format, const std::string& adUnitId,
                      std::function<void(std::shared_ptr<T>, std::optional<AdError>)> onLoaded);
  void Initialize(std::function<void(InitializationStatus)> onComplete);

  // ---- full-screen ads (called by FullScreenAd)
  void Show(const std::shared_ptr<FullScreenAd>& ad, std::function<void(Reward)> onReward);
  bool CanShow(const FullScreenAd& ad);
  void Destroy(FullScreenAd& ad);
  // Takes the ad off the screen; `watchedToEnd` pays a rewarded ad whatever the time.
  bool Close(bool watchedToEnd);
  std::optional<ShowingAd> Showing();
  bool BlocksInput();

  // ---- banners (called by BannerView)
  std::shared_ptr<BannerState> AddBanner(std::string adUnitId, AdSize size, AdPosition position);
  void LoadBanner(const std::shared_ptr<BannerState>& banner);
  void SetBannerHidden(BannerState& banner, bool hidden);
  void DestroyBanner(BannerState& banner);
  bool BannerLoaded(const BannerState& banner);
  bool BannerDestroyed(const BannerState& banner);
  bool BannerVisible();

  // ---- the overlay (main thread)
  void SetFrameClock(bool on);
  // One frame of `realSeconds` on screen: counts the rewarded time and pays when it is reached.
  void Tick(float realSeconds);
  ScreenState Screen();
  // A tap on the full-screen ad: on its close button, or elsewhere on it (a click through).
  void TapFullScreen(bool onClose);
  // A tap on the banner at `index` of Screen().banners.
  void TapBanner(size_t index);

  void Reset();
  nlohmann::json State();

 private:
  Network() = default;
  struct OnScreen {
    std::shared_ptr<FullScreenAd> ad;     // null for a banner's page
    std::shared_ptr<BannerState> banner;  // the banner whose page this is
    AdFormat format = AdFormat::Interstitial;
    float length = 0;
    bool earned = false;
    bool frameClock = false;
    double frameWatched = 0;
    std::chrono::steady_clock::time_point start;
  };
  double WatchedLocked() const;
  void EarnLocked();
  void ConfigureLocked(const AdSettings& settings);
  void Run();

  // Shared state.
  std::mutex mutex_;
  bool configured_ = false;
  AdSettings settings_;
  AdNetwork::Mode mode_ = AdNetwork::Mode::Configured;
  std::mt19937_64 rng_{0x5ea7a7e5};
  std::optional<OnScreen> showing_;
  std::vector<std::weak_ptr<BannerState>> banners_;
  bool frameClock_ = false;
  uint64_t showSerial_ = 0;

  // The network's thread and its queue.
  struct Task {
    std::chrono::steady_clock::time_point due;
    uint64_t seq;
    bool operator<(const Task& o) const { return due != o.due ? due < o.due : seq < o.seq; }
  };
  std::mutex queueMutex_;
  std::condition_variable queueChanged_;
  std::condition_variable idle_;
  std::map<Task, std::function<void()>> queue_;
  uint64_t nextSeq_ = 0;
  bool running_ = false;  // a task is executing
  bool stop_ = false;
  std::thread thread_;
  std::atomic<std::thread::id> threadId_{};
  std::atomic<uint64_t> generation_{0};   // counts the Resets: a delivery of an earlier one is dropped
  [[maybe_unused]] bool inTask_ = false;  // read only without threads (clang flags it otherwise)
};

template <class T>
void Network::LoadFullScreen(AdFormat format, const std::string& adUnitId,
                             std::function<void(std::shared_ptr<T>, std::optional<AdError>)> onLoaded) {
  EnsureConfigured();
  if (!onLoaded) {
    Log::Warning(Str("ads: a ", AdFormatName(format), " load without a completion callback is ignored"));
    return;
  }
  Post(Latency(), [this, format, adUnitId, onLoaded = std::move(onLoaded)] {
    if (auto error = Decide(format, adUnitId)) {
      Deliver([onLoaded, error] { onLoaded(nullptr, error); });
      return;
    }
    std::shared_ptr<T> ad;
    if constexpr (std::is_same_v<T, RewardedAd>)
      ad.reset(new RewardedAd(adUnitId, Settings().reward));
    else
      ad.reset(new T(adUnitId));
    Deliver([onLoaded, ad = std::move(ad)] { onLoaded(ad, std::nullopt); });
  });
}

}  // namespace eng::ads::detail

/*
 * Simulates an ad network inside the process: requests wait in a timed queue, are filled or
 * refused according to settings and mode, and their results come back as events on the main
 * thread. Public calls forward to the single Network, which changes shared state under mutex_ and
 * posts follow-up work under queueMutex_. Ad and banner events take two hops, Post to the
 * network's queue and then DeliverFor to the main-thread queue, where they are dropped if their ad
 * was destroyed meanwhile. Code holding mutex_ may call Post, so taking the two locks in the
 * opposite order could deadlock.
 */
#include "engine/platform/ads/Network.hpp"

#include <cmath>

#include "engine/core/Content.hpp"
#include "engine/core/MainThreadQueue.hpp"

namespace eng::ads {

const char* AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Banner:
      return "banner";
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::Rewarded:
      return "rewarded";
    case AdFormat::AppOpen:
      return "appOpen";
  }
  // Reached only by a value outside the enum. With no default label in the switch, compilers can
  // warn when a new format has no case.
  return "?";
}

std::string AdError::ToString() const { return Str(message, " (code ", code, ")"); }

// ---------------------------------------------------------------- settings

namespace {
using nlohmann::json;

// Runs one queued task; a task that throws is reported and the network goes on with the next.
void RunTask(const std::function<void()>& task) {
  // An exception leaving the network thread's function would end the whole process through
  // std::terminate, so nothing may escape from here.
  try {
    task();
  } catch (const std::exception& e) {
    Log::Error(Str("ads: a task failed: ", e.what()));
  } catch (...) {
    Log::Error("ads: a task failed");
  }
}

const char* ModeName(AdNetwork::Mode mode) {
  switch (mode) {
    case AdNetwork::Mode::Configured:
      return "configured";
    case AdNetwork::Mode::Fill:
      return "fill";
    case AdNetwork::Mode::NoFill:
      return "nofill";
    case AdNetwork::Mode::Offline:
      return "offline";
  }
  return "?";
}

// Reads the fields of one JSON object, reporting each problem against the file and the field's path.
struct FieldReader {
  const std::string& source;
  bool ok = true;

  // Clears `ok` but does not stop the reading, so one pass over a file reports all its bad fields.
  // The caller's `out` still holds the default because the readers assign only after their checks
  // pass.
  void Problem(const std::string& path, const std::string& what) {
    ok = false;
    Log::Error(Str("ads: ", source, ": ", path, " ", what, "; using the default"));
  }
  const json* Member(const json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
  }
  // A missing key is no problem and leaves `out` alone; a present key with a null, empty or
  // non-string value is one.
  void String(const json& obj, const std::string& prefix, const char* key, std::string& out) {
    const json* v = Member(obj, key);
    if (!v) return;
    if (!v->is_string() || v->get_ref<const std::string&>().empty())
      Problem(prefix + key, "must be a non-empty string");
    else
      out = v->get<std::string>();
  }
  template <class N>
  void Number(const json& obj, const std::string& prefix, const char* key, double lo, double hi, N& out) {
    const json* v = Member(obj, key);
    if (!v) return;
    // The range is checked on the double before the cast, so a huge value cannot overflow an int
    // field. Both bounds are allowed. A fraction is cut off for an int field: latencyMs 250.9
    // becomes 250, while fill 1.5 is reported and stays 1.
    if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < lo || v->get<double>() > hi)
      Problem(prefix + key, Str("must be a number from ", lo, " to ", hi));
    else
      out = static_cast<N>(v->get<double>());
  }
  void Bool(const json& obj, const std::string& prefix, const char* key, bool& out) {
    const json* v = Member(obj, key);
    if (!v) return;
    if (!v->is_boolean())
      Problem(prefix + key, "must be true or false");
    else
      out = v->get<bool>();
  }
  // Returns null both for a missing key and for a value of the wrong type, but only the second
  // counts as a problem. Callers then skip the whole group, which keeps its defaults.
  const json* Object(const json& obj, const char* key) {
    const json* v = Member(obj, key);
    if (v && !v->is_object()) {
      Problem(key, "must be an object");
      return nullptr;
    }
    return v;
  }
  // An unknown key, such as a misspelt one, makes Parse return false, yet the known keys beside it
  // are still applied.
  void Unknown(const json& obj, const std::string& prefix, std::initializer_list<const char*> known) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool found = false;
      for (const char* k : known) found = found || it.key() == k;
      if (!found) {
        ok = false;
        Log::Error(Str("ads: ", source, ": unknown key ", prefix, it.key(), " is ignored"));
      }
    }
  }
};
}  // namespace

bool AdSettings::Parse(const std::string& text, const std::string& source, AdSettings& out) {
  // Starting from the defaults means that whatever the caller had in `out` is lost, and that each
  // early return below leaves a complete set of settings.
  out = AdSettings{};
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::exception& e) {
    Log::Error(Str("ads: ", source, ": not valid JSON (", e.what(), "); using the default settings"));
    return false;
  }
  if (!doc.is_object()) {
    Log::Error(Str("ads: ", source, ": the settings must be a JSON object; using the default settings"));
    return false;
  }
  FieldReader r{source};
  r.Unknown(doc, "",
            {"appIds", "adUnits", "fill", "latencyMs", "offline", "rewardedLengthSeconds", "reward"});
  if (const json* ids = r.Object(doc, "appIds")) {
    r.Unknown(*ids, "appIds.", {"android", "ios"});
    r.String(*ids, "appIds.", "android", out.androidAppId);
    r.String(*ids, "appIds.", "ios", out.iosAppId);
  }
  if (const json* units = r.Object(doc, "adUnits")) {
    r.Unknown(*units, "adUnits.", {"banner", "interstitial", "rewarded", "appOpen"});
    r.String(*units, "adUnits.", "banner", out.bannerAdUnitId);
    r.String(*units, "adUnits.", "interstitial", out.interstitialAdUnitId);
    r.String(*units, "adUnits.", "rewarded", out.rewardedAdUnitId);
    r.String(*units, "adUnits.", "appOpen", out.appOpenAdUnitId);
  }
  r.Number(doc, "", "fill", 0, 1, out.fill);
  r.Number(doc, "", "latencyMs", 0, 600000, out.latencyMs);
  r.Bool(doc, "", "offline", out.offline);
  r.Number(doc, "", "rewardedLengthSeconds", 0, 3600, out.rewardedLengthSeconds);
  if (const json* reward = r.Object(doc, "reward")) {
    r.Unknown(*reward, "reward.", {"type", "amount"});
    r.String(*reward, "reward.", "type", out.reward.Type);
    r.Number(*reward, "reward.", "amount", 0, 1e9, out.reward.Amount);
  }
  return r.ok;
}

bool AdSettings::FromFile(const std::string& path, AdSettings& out) {
  std::string text, error;
  if (!Content::ReadFile(path, text, &error)) {
    // Parse is not reached on this path, so the defaults have to be set here.
    out = AdSettings{};
    Log::Error(Str("ads: ", path, ": ", error, "; using the default settings"));
    return false;
  }
  return Parse(text, path, out);
}

// ---------------------------------------------------------------- the network's thread

namespace detail {

// The first call may come from any thread; the language guarantees that a function-local static is
// constructed once.
Network& Network::Get() {
  // Function-local so it is torn down (its thread joined) before the log it writes to.
  static Network network;
  return network;
}

// Tasks still queued are discarded, not run; a task already running is finished, because join
// waits for it. `stop_` is set under the queue's lock so that Run cannot check it and then go to
// sleep past the notification.
Network::~Network() {
  decltype(queue_) dropped;  // destroyed outside the lock: what the tasks captured may call back in
  {
    std::lock_guard lock(queueMutex_);
    stop_ = true;
    dropped.swap(queue_);
  }
  queueChanged_.notify_all();
  if (thread_.joinable()) thread_.join();
}

// Queues a task to run no sooner than `delayMs` from now; a negative delay counts as 0. After
// shutdown has begun the task is silently dropped.
void Network::Post(int delayMs, std::function<void()> task) {
  {
    std::lock_guard lock(queueMutex_);
    if (stop_) return;
#ifndef SEATMATES_NO_THREADS
    // The thread starts with the first task. Run begins by taking the lock held here, so
    // `threadId_` is set before any task can run and ask which thread it is on.
    if (!thread_.joinable()) {
      thread_ = std::thread([this] { Run(); });
      threadId_ = thread_.get_id();
    }
#endif
    auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, delayMs));
    // The sequence number tells apart tasks that fall due at the same instant.
    queue_.emplace(Task{due, nextSeq_++}, std::move(task));
  }
  // Wakes the thread even when it is already waiting for a later task: if it sleeps towards one
  // due in 300 ms and a task with delay 0 arrives, it must look at the front of the queue again.
  queueChanged_.notify_all();
}

// Both waits go back to the top of the loop, so a spurious wake-up or a newly posted earlier task
// just leads to a fresh look at `stop_` and the queue.
void Network::Run() {
  std::unique_lock lock(queueMutex_);
  while (!stop_) {
    if (queue_.empty()) {
      queueChanged_.wait(lock);
      continue;
    }
    auto first = queue_.begin();
    if (first->first.due > std::chrono::steady_clock::now()) {
      queueChanged_.wait_until(lock, first->first.due);
      continue;
    }
    std::function<void()> task = std::move(first->second);
    queue_.erase(first);
    // Set before the lock is released: the queue may now be empty while the task still works, and
    // WaitIdle must not take that for idle.
    running_ = true;
    // The task runs unlocked because it may call Post, which takes this same lock.
    lock.unlock();
    RunTask(task);
    task = nullptr;  // release what it captured before reporting idle
    lock.lock();
    running_ = false;
    idle_.notify_all();
  }
}

void Network::RunDue([[maybe_unused]] bool all) {
#ifdef SEATMATES_NO_THREADS
  // Keeps a task that calls back into RunDue or WaitIdle from starting another task inside itself.
  if (inTask_) return;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(queueMutex_);
      if (stop_ || queue_.empty()) return;
      auto first = queue_.begin();
      // With `all` the due times are ignored and waiting answers are decided early instead of
      // being slept for. Either way the loop also picks up tasks that the tasks themselves post,
      // so a chain of zero-delay posts can finish in one call.
      if (!all && first->first.due > std::chrono::steady_clock::now()) return;
      task = std::move(first->second);
      queue_.erase(first);
    }
    inTask_ = true;
    RunTask(task);
    task = nullptr;
    inTask_ = false;
  }
#endif
}

// Each delivery remembers the generation it was made in. If it was made in generation 3 and Reset
// raises the counter to 4 before the main thread drains, the numbers differ and nothing runs.
void Network::Deliver(std::function<void()> delivery) {
  MainThreadQueue::Post([this, generation = generation_.load(), delivery = std::move(delivery)] {
    if (generation == generation_.load()) delivery();
  });
}

// The destroyed check is made at the drain, not when the event is queued, so an ad destroyed in
// between stays silent. The captured pointer keeps the ad alive until then.
void Network::DeliverFor(std::shared_ptr<FullScreenAd> ad, std::function<void()> raise) {
  Deliver([this, ad = std::move(ad), raise = std::move(raise)] {
    {
      std::lock_guard lock(mutex_);
      if (ad->state_ == FullScreenAd::State::Destroyed) return;
    }
    // Raised after the lock is released, because listeners may call Show, Destroy or other methods
    // that take it.
    raise();
  });
}

void Network::DeliverFor(std::shared_ptr<BannerState> banner, std::function<void()> raise) {
  Deliver([this, banner = std::move(banner), raise = std::move(raise)] {
    {
      std::lock_guard lock(mutex_);
      if (banner->destroyed) return;
    }
    raise();
  });
}

void Network::WaitIdle() {
  // On its own thread the network would wait for the very task that is calling, and never return.
  if (OnThread()) return;
#ifdef SEATMATES_NO_THREADS
  RunDue(true);
#else
  std::unique_lock lock(queueMutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !running_; });
#endif
}

// ---------------------------------------------------------------- settings and answers

void Network::ConfigureLocked(const AdSettings& settings) {
  settings_ = settings;
  // Set even when the settings came from a faulty file, so EnsureConfigured reads the file once
  // and does not repeat its errors at each request.
  configured_ = true;
}

// Reads the default file unless settings were already given. Callers must not hold `mutex_`, since
// both this check and LoadSettings take it.
void Network::EnsureConfigured() {
  {
    std::lock_guard lock(mutex_);
    if (configured_) return;
  }
  LoadSettings(Content::Path("ads.json"));
}

bool Network::LoadSettings(const std::string& path) {
  AdSettings settings;
  bool ok = AdSettings::FromFile(path, settings);
  std::lock_guard lock(mutex_);
  ConfigureLocked(settings);
  return ok;
}

void Network::Configure(const AdSettings& settings) {
  std::lock_guard lock(mutex_);
  ConfigureLocked(settings);
}

AdSettings Network::Settings() {
  EnsureConfigured();
  std::lock_guard lock(mutex_);
  return settings_;
}

void Network::SetMode(AdNetwork::Mode mode) {
  std::lock_guard lock(mutex_);
  mode_ = mode;
}

AdNetwork::Mode Network::GetMode() {
  std::lock_guard lock(mutex_);
  return mode_;
}

void Network::SetLatency(int ms) {
  // Must come first: if the file were read lazily later on, it would overwrite the latency set
  // here.
  EnsureConfigured();
  std::lock_guard lock(mutex_);
  settings_.latencyMs = std::max(0, ms);
}

void Network::SetSeed(uint64_t seed) {
  std::lock_guard lock(mutex_);
  rng_.seed(seed);
}

int Network::Latency() {
  EnsureConfigured();
  std::lock_guard lock(mutex_);
  return settings_.latencyMs;
}

// Decides one request: nullopt means filled. An empty id fails first, whatever the mode; an id
// that differs from the configured one only earns a warning. Offline is tested before fill, so a
// request made offline never reports "No fill".
std::optional<AdError> Network::Decide(AdFormat format, const std::string& adUnitId) {
  std::lock_guard lock(mutex_);
  if (adUnitId.empty()) return AdError{kInvalidRequest, "Invalid request: the ad unit id is empty"};
  const std::string& expected = format == AdFormat::Banner         ? settings_.bannerAdUnitId
                                : format == AdFormat::Interstitial ? settings_.interstitialAdUnitId
                                : format == AdFormat::Rewarded     ? settings_.rewardedAdUnitId
                                                                   : settings_.appOpenAdUnitId;
  if (adUnitId != expected)
    Log::Warning(Str("ads: ", adUnitId, " is not the configured ", AdFormatName(format), " ad unit"));
  bool offline =
      mode_ == AdNetwork::Mode::Offline || (mode_ == AdNetwork::Mode::Configured && settings_.offline);
  if (offline) return AdError{kNetworkError, "No network connection"};
  // The random draw happens only in Configured mode, so requests under a forced mode do not
  // advance the seeded sequence. The draw lies in [0, 1): with fill 0.25 a draw of 0.2 fills and
  // 0.25 does not, and fill 0 never fills.
  bool filled =
      mode_ == AdNetwork::Mode::Fill || (mode_ == AdNetwork::Mode::Configured &&
                                         std::uniform_real_distribution<double>(0, 1)(rng_) < settings_.fill);
  if (!filled) return AdError{kNoFill, "No fill"};
  return std::nullopt;
}

void Network::Initialize(std::function<void(InitializationStatus)> onComplete) {
  EnsureConfigured();
  int latency = Latency();
  Post(latency, [this, latency, onComplete = std::move(onComplete)] {
    InitializationStatus status;
    status.adapters.push_back({"LocalAdNetwork", {AdapterStatus::State::Ready, "Ready", latency}});
    Log::Info("ads: the local ad network is initialised");
    if (onComplete) Deliver([onComplete, status] { onComplete(status); });
  });
}

// ---------------------------------------------------------------- full-screen ads

namespace {
AdValue ImpressionValue(AdFormat format) {
  AdValue v;
  // Micros are millionths of the currency unit, so 12000 is 0.012 for a rewarded ad, 6000 is 0.006
  // for the other full-screen formats and 400 is 0.0004 for a banner.
  v.Value = format == AdFormat::Rewarded ? 12000 : format == AdFormat::Banner ? 400 : 6000;
  return v;
}
}  // namespace

// Claims the screen under the lock, so of two ads shown at once from different threads one wins
// and the other fails. A refused ad keeps its state: one that was only blocked by another ad is
// still Loaded and can be shown later.
void Network::Show(const std::shared_ptr<FullScreenAd>& ad, std::function<void(Reward)> onReward) {
  std::optional<AdError> failure;
  {
    std::lock_guard lock(mutex_);
    using S = FullScreenAd::State;
    if (ad->state_ == S::Destroyed) {
      Log::Warning(Str("ads: a destroyed ", AdFormatName(ad->format()), " ad cannot be shown"));
      // No failure event here, as DeliverFor would drop it for a destroyed ad anyway.
      return;
    }
    if (ad->state_ != S::Loaded) {
      failure = AdError{kInternalError, "The ad has already been shown."};
    } else if (showing_) {
      failure = AdError{kInternalError, "Another full-screen ad is already showing."};
    } else {
      ad->state_ = S::Showing;
      ad->onReward_ = std::move(onReward);
      OnScreen s;
      s.ad = ad;
      s.format = ad->format();
      s.length = ad->format() == AdFormat::Rewarded ? settings_.rewardedLengthSeconds : 0;
      // The clock is fixed for the whole showing; a later SetFrameClock affects only what is shown
      // next.
      s.frameClock = frameClock_;
      s.start = std::chrono::steady_clock::now();
      showing_ = std::move(s);
      ++showSerial_;
    }
  }
  if (failure) {
    Post(0, [this, ad, error = *failure] {
      DeliverFor(ad, [ad, error] { ad->OnAdFullScreenContentFailed.Raise(error); });
    });
    return;
  }
  // Events go through the network's queue even with no delay, so that Opened is queued ahead of a
  // Closed raised right after it.
  Post(0, [this, ad] {
    DeliverFor(ad, [ad] {
      ad->OnAdFullScreenContentOpened.Raise();
      ad->OnAdImpressionRecorded.Raise();
      ad->OnAdPaid.Raise(ImpressionValue(ad->format()));
    });
  });
}

bool Network::CanShow(const FullScreenAd& ad) {
  std::lock_guard lock(mutex_);
  return ad.state_ == FullScreenAd::State::Loaded && !showing_;
}

void Network::Destroy(FullScreenAd& ad) {
  std::lock_guard lock(mutex_);
  ad.state_ = FullScreenAd::State::Destroyed;
  ad.onReward_ = nullptr;
  // Taking the ad off the screen here, without Close, is what makes it silent: no reward and no
  // Closed event.
  if (showing_ && showing_->ad.get() == &ad) showing_.reset();
}

double Network::WatchedLocked() const {
  if (!showing_) return 0;
  if (showing_->frameClock) return showing_->frameWatched;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - showing_->start).count();
}

// Pays the reward at most once: `earned` blocks a second call and the callback is moved out of the
// ad. The caller holds `mutex_`. The ad stays on screen; closing it is a separate step.
void Network::EarnLocked() {
  if (!showing_ || showing_->earned || showing_->format != AdFormat::Rewarded || !showing_->ad) return;
  showing_->earned = true;
  auto ad = std::static_pointer_cast<RewardedAd>(showing_->ad);
  auto onReward = std::exchange(ad->onReward_, nullptr);
  Post(0, [this, ad, onReward = std::move(onReward)] {
    if (onReward) DeliverFor(ad, [ad, onReward] { onReward(ad->GetRewardItem()); });
  });
}

// With a length of 5 seconds, Close(false) after 3 seconds pays nothing and after 5 seconds pays;
// Close(true) pays at once. Other formats have length 0 and pass the time test, but EarnLocked
// turns them away.
bool Network::Close(bool watchedToEnd) {
  std::lock_guard lock(mutex_);
  if (!showing_) return false;
  // Must precede the reset, since EarnLocked works on `showing_`. It also queues the reward ahead
  // of the Closed event.
  if (watchedToEnd || WatchedLocked() >= showing_->length) EarnLocked();
  OnScreen s = std::move(*showing_);
  showing_.reset();
  if (s.ad) {
    if (s.ad->state_ != FullScreenAd::State::Destroyed) s.ad->state_ = FullScreenAd::State::Used;
    // Drops a reward that was not earned; an earned one has already been moved into its own task.
    s.ad->onReward_ = nullptr;
    Post(0, [this, ad = s.ad] { DeliverFor(ad, [ad] { ad->OnAdFullScreenContentClosed.Raise(); }); });
  } else if (s.banner) {
    Post(0, [this, banner = s.banner] { DeliverFor(banner, [banner] { banner->onClosed.Raise(); }); });
  }
  return true;
}

std::optional<ShowingAd> Network::Showing() {
  std::lock_guard lock(mutex_);
  if (!showing_) return std::nullopt;
  ShowingAd out;
  out.format = showing_->format;
  // Something on screen has either an ad or a banner; without an ad it is the page a banner tap
  // opened.
  out.adUnitId = showing_->ad ? showing_->ad->GetAdUnitID() : showing_->banner->adUnitId;
  out.watchedSeconds = float(WatchedLocked());
  out.lengthSeconds = showing_->length;
  out.rewardEarned = showing_->earned;
  return out;
}

bool Network::BlocksInput() {
  std::lock_guard lock(mutex_);
  return showing_.has_value();
}

// ---------------------------------------------------------------- banners

std::shared_ptr<BannerState> Network::AddBanner(std::string adUnitId, AdSize size, AdPosition position) {
  auto banner = std::make_shared<BannerState>();
  banner->adUnitId = std::move(adUnitId);
  banner->size = size;
  banner->position = position;
  std::lock_guard lock(mutex_);
  // The list holds weak pointers, so it does not keep banners alive; entries whose banner is gone
  // are cleared out whenever a new one is added.
  std::erase_if(banners_, [](const std::weak_ptr<BannerState>& w) { return w.expired(); });
  banners_.push_back(banner);
  return banner;
}

void Network::LoadBanner(const std::shared_ptr<BannerState>& banner) {
  EnsureConfigured();
  // The task holds the shared state, not the BannerView, so the view may be destroyed while the
  // answer is pending. The latency is the one in force at the time of the request.
  Post(Latency(), [this, banner] {
    {
      std::lock_guard lock(mutex_);
      if (banner->destroyed) return;
    }
    if (auto error = Decide(AdFormat::Banner, banner->adUnitId)) {
      // `loaded` is left as it was, so a failed reload keeps an earlier advertisement visible.
      DeliverFor(banner, [banner, e = *error] { banner->onLoadFailed.Raise(e); });
      return;
    }
    {
      std::lock_guard lock(mutex_);
      // Checked again because the lock was free during Decide, and the banner may have been
      // destroyed in the meantime.
      if (banner->destroyed) return;
      banner->loaded = true;
    }
    DeliverFor(banner, [banner] {
      banner->onLoaded.Raise();
      banner->onImpression.Raise();
      banner->onPaid.Raise(ImpressionValue(AdFormat::Banner));
    });
  });
}

void Network::SetBannerHidden(BannerState& banner, bool hidden) {
  std::lock_guard lock(mutex_);
  banner.hidden = hidden;
}

void Network::DestroyBanner(BannerState& banner) {
  std::lock_guard lock(mutex_);
  banner.destroyed = true;
  // The page opened from this banner goes with it, without a Closed event.
  if (showing_ && showing_->banner.get() == &banner) showing_.reset();
  std::erase_if(banners_, [&](const std::weak_ptr<BannerState>& w) {
    auto b = w.lock();
    return !b || b.get() == &banner;
  });
}

bool Network::BannerLoaded(const BannerState& banner) {
  std::lock_guard lock(mutex_);
  return banner.loaded && !banner.destroyed;
}

bool Network::BannerDestroyed(const BannerState& banner) {
  std::lock_guard lock(mutex_);
  return banner.destroyed;
}

bool Network::BannerVisible() {
  std::lock_guard lock(mutex_);
  for (auto& w : banners_)
    if (auto b = w.lock(); b && b->loaded && !b->hidden && !b->destroyed) return true;
  return false;
}

// ---------------------------------------------------------------- the overlay

void Network::SetFrameClock(bool on) {
  std::lock_guard lock(mutex_);
  frameClock_ = on;
}

void Network::Tick(float realSeconds) {
  std::lock_guard lock(mutex_);
  if (!showing_) return;
  showing_->frameWatched += std::max(0.f, realSeconds);
  // The reward is paid in the tick that reaches the length, not at closing: with a length of 5 and
  // ticks of 0.5 seconds, the tenth tick pays.
  if (showing_->format == AdFormat::Rewarded && WatchedLocked() >= showing_->length) EarnLocked();
}

// Copies what is to be drawn, so the caller can draw without holding the lock. The serial rises
// with each new showing, which tells a new advertisement from the one before.
ScreenState Network::Screen() {
  std::lock_guard lock(mutex_);
  ScreenState out;
  out.serial = showSerial_;
  if (showing_) {
    ShowingAd s;
    s.format = showing_->format;
    s.watchedSeconds = float(WatchedLocked());
    s.lengthSeconds = showing_->length;
    s.rewardEarned = showing_->earned;
    out.showing = s;
    out.bannerPage = !showing_->ad;
  }
  for (auto& w : banners_)
    if (auto b = w.lock(); b && b->loaded && !b->hidden && !b->destroyed)
      out.banners.push_back({b->size, b->position});
  return out;
}

void Network::TapFullScreen(bool onClose) {
  if (onClose) {
    // Close takes the lock itself, so this must happen before it is taken below.
    Close(false);
    return;
  }
  std::lock_guard lock(mutex_);
  if (!showing_ || !showing_->ad) return;
  Post(0, [this, ad = showing_->ad] { DeliverFor(ad, [ad] { ad->OnAdClicked.Raise(); }); });
}

// `index` counts visible banners only, in the order Screen lists them, so both must use the same
// filter. With banners A (hidden), B and C, index 0 is B and 1 is C. The tap is ignored while
// anything full-screen is up.
void Network::TapBanner(size_t index) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<BannerState> banner;
  size_t i = 0;
  for (auto& w : banners_)
    if (auto b = w.lock(); b && b->loaded && !b->hidden && !b->destroyed && i++ == index) banner = b;
  if (!banner || showing_) return;
  // The click opens the advertiser's page over the game, closable at once.
  OnScreen s;
  s.banner = banner;
  s.format = AdFormat::Banner;
  s.frameClock = frameClock_;
  s.start = std::chrono::steady_clock::now();
  showing_ = std::move(s);
  ++showSerial_;
  Post(0, [this, banner] {
    DeliverFor(banner, [banner] {
      banner->onClicked.Raise();
      banner->onOpened.Raise();
    });
  });
}

void Network::Reset() {
  // Raised first, so deliveries already waiting in the main-thread queue no longer match.
  ++generation_;  // what is on its way to the main thread is dropped there
  decltype(queue_) dropped;
  {
    std::unique_lock lock(queueMutex_);
    // Lets a running task finish before the state is cleared beneath it, except when that task is
    // itself the caller, which would wait for ever.
    idle_.wait(lock, [this] { return !running_ || OnThread(); });
    dropped.swap(queue_);
  }
  dropped.clear();
  std::lock_guard lock(mutex_);
  if (showing_ && showing_->ad) {
    showing_->ad->state_ = FullScreenAd::State::Used;
    showing_->ad->onReward_ = nullptr;
  }
  showing_.reset();
  for (auto& w : banners_)
    if (auto b = w.lock()) b->destroyed = true;
  banners_.clear();
  mode_ = AdNetwork::Mode::Configured;
  // The next call that needs settings reads the file again. The fixed seed below makes the fill
  // draws repeat from one reset to the next.
  configured_ = false;
  settings_ = AdSettings{};
  rng_.seed(0x5ea7a7e5);
}

nlohmann::json Network::State() {
  // Showing and BannerVisible take the lock themselves, so they are called before it is taken
  // here.
  auto showing = Showing();
  bool banner = BannerVisible();
  std::lock_guard lock(mutex_);
  nlohmann::json j;
  j["mode"] = ModeName(mode_);
  j["banner"] = banner;
  j["blocksInput"] = showing.has_value();
  if (showing) {
    j["showing"] = {{"format", AdFormatName(showing->format)},
                    {"adUnitId", showing->adUnitId},
                    {"watchedSeconds", showing->watchedSeconds},
                    {"lengthSeconds", showing->lengthSeconds},
                    {"rewardEarned", showing->rewardEarned}};
  } else {
    j["showing"] = nullptr;
  }
  return j;
}

}  // namespace detail

// ---------------------------------------------------------------- the public face

using detail::Network;

void MobileAds::Initialize(std::function<void(InitializationStatus)> onComplete) {
  Network::Get().Initialize(std::move(onComplete));
}

// `state_` is declared first in the class and so is initialised first: the event references bind
// to it, and `adUnitId` is copied for it before being moved into `adUnitId_`.
BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : state_(Network::Get().AddBanner(adUnitId, size, position)),
      OnBannerAdLoaded(state_->onLoaded),
      OnBannerAdLoadFailed(state_->onLoadFailed),
      OnAdClicked(state_->onClicked),
      OnAdImpressionRecorded(state_->onImpression),
      OnAdPaid(state_->onPaid),
      OnAdFullScreenContentOpened(state_->onOpened),
      OnAdFullScreenContentClosed(state_->onClosed),
      adUnitId_(std::move(adUnitId)),
      size_(size),
      position_(position) {}

// Destroying twice is harmless, so an explicit Destroy before this is fine.
BannerView::~BannerView() { Destroy(); }
void BannerView::LoadAd(const AdRequest&) {
  if (Network::Get().BannerDestroyed(*state_)) {
    Log::Warning("ads: a destroyed banner cannot load");
    return;
  }
  Network::Get().LoadBanner(state_);
}
void BannerView::Show() { Network::Get().SetBannerHidden(*state_, false); }
void BannerView::Hide() { Network::Get().SetBannerHidden(*state_, true); }
void BannerView::Destroy() { Network::Get().DestroyBanner(*state_); }
bool BannerView::IsLoaded() const { return Network::Get().BannerLoaded(*state_); }
bool BannerView::IsDestroyed() const { return Network::Get().BannerDestroyed(*state_); }

bool FullScreenAd::CanShowAd() const { return Network::Get().CanShow(*this); }
void FullScreenAd::Destroy() { Network::Get().Destroy(*this); }
void FullScreenAd::ShowAd(std::function<void(Reward)> onUserEarnedReward) {
  // The ad must be owned by a shared_ptr, or shared_from_this throws. The pointer passed on keeps
  // the ad alive while it is on screen, even if the game drops its own handle.
  Network::Get().Show(shared_from_this(), std::move(onUserEarnedReward));
}

void InterstitialAd::Load(const std::string& adUnitId, const AdRequest&, LoadCallback onLoaded) {
  Network::Get().LoadFullScreen<InterstitialAd>(AdFormat::Interstitial, adUnitId, std::move(onLoaded));
}
void RewardedAd::Load(const std::string& adUnitId, const AdRequest&, LoadCallback onLoaded) {
  Network::Get().LoadFullScreen<RewardedAd>(AdFormat::Rewarded, adUnitId, std::move(onLoaded));
}
void AppOpenAd::Load(const std::string& adUnitId, const AdRequest&, LoadCallback onLoaded) {
  Network::Get().LoadFullScreen<AppOpenAd>(AdFormat::AppOpen, adUnitId, std::move(onLoaded));
}

bool AdNetwork::LoadSettings(const std::string& path) { return Network::Get().LoadSettings(path); }
bool AdNetwork::LoadSettings() { return LoadSettings(Content::Path("ads.json")); }
void AdNetwork::Configure(const AdSettings& settings) { Network::Get().Configure(settings); }
AdSettings AdNetwork::Settings() { return Network::Get().Settings(); }
void AdNetwork::SetMode(Mode mode) { Network::Get().SetMode(mode); }
AdNetwork::Mode AdNetwork::GetMode() { return Network::Get().GetMode(); }
void AdNetwork::SetLatency(int milliseconds) { Network::Get().SetLatency(milliseconds); }
void AdNetwork::SetSeed(uint64_t seed) { Network::Get().SetSeed(seed); }
std::optional<ShowingAd> AdNetwork::Showing() { return Network::Get().Showing(); }
bool AdNetwork::BannerVisible() { return Network::Get().BannerVisible(); }
bool AdNetwork::BlocksInput() { return Network::Get().BlocksInput(); }
// Differs from CloseShowing only in the flag, which pays a rewarded ad whatever time it has been
// watched.
bool AdNetwork::FinishShowing() { return Network::Get().Close(true); }
bool AdNetwork::CloseShowing() { return Network::Get().Close(false); }
void AdNetwork::WaitIdle() { Network::Get().WaitIdle(); }
void AdNetwork::RunDue() { Network::Get().RunDue(false); }
bool AdNetwork::OnNetworkThread() { return Network::Get().OnThread(); }
void AdNetwork::Reset() { Network::Get().Reset(); }
nlohmann::json AdNetwork::State() { return Network::Get().State(); }

}  // namespace eng::ads

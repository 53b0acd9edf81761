/*
 * Flies coin images from a UI anchor to the coin counter in two ways that share FlyCoin, which
 * runs one coin's pop, scatter and flight and then reports its landing. The service spawns a coin
 * per frame from a routine and counts landings down in remaining_; the burst controller spawns its
 * coins in one loop, counts landings up in completed_, and a second routine waits for that count.
 * Both end by refreshing the counter and then running the caller's callback. Coins that cannot be
 * made are counted as landed, so a flight can still finish.
 */
#include "game/popups/CoinFlight.hpp"

#include <algorithm>
#include <memory>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneService.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFactory.hpp"
#include "game/audio/AudioService.hpp"
#include "game/player/UserManager.hpp"

namespace game {

eng::Ref<CoinAnimationService> CoinAnimationService::Instance;

namespace {

constexpr const char* kCanvasTag = "Canvas";
constexpr const char* kCoinTargetTag = "CoinTargetUI";

void PlaySfx(const char* key) {
  if (AudioService* audio = AudioService::Instance.Get()) audio->PlaySFXByKey(key);
}

// A null anchor, or one without a RectTransform, gives a default Vec2 instead of failing, so a
// flight whose start object has gone still runs.
eng::Vec2 ScreenPositionOf(eng::GameObject* anchor) {
  auto* r = anchor ? anchor->GetComponent<eng::RectTransform>() : nullptr;
  return r ? r->screenPosition() : eng::Vec2{};
}

// Moves a UI object's pivot to a screen point (pixels); the start is read when the tween starts.
eng::Tween MoveOnScreen(eng::RectTransform& rect, eng::Vec2 to, float duration) {
  eng::Ref<eng::RectTransform> r = &rect;
  // Shared by both callbacks: the first fills it when the tween starts, the second reads it at
  // each step. FlyCoin depends on this, since its second move must begin where the scatter ended
  // and not where the coin stood when the sequence was built.
  auto from = std::make_shared<eng::Vec2>();
  return rect.gameObject().world().tweens().Create(
      duration, [r, from] { *from = r ? r->screenPosition() : eng::Vec2{}; },
      [r, from, to](float t) {
        if (r) r->SetScreenPosition(*from + (to - *from) * t);
      },
      &rect.gameObject(), &rect.gameObject());
}

// One coin: pops in after `delay` (calling `onPop` then), scatters to `scatter`, flies to `target`.
// `onLanded` runs when it arrives; the coin is destroyed then.
void FlyCoin(eng::GameObject& coin, float delay, float popScale, eng::Vec2 scatter, eng::Vec2 target,
             float flight, std::function<void()> onPop, std::function<void()> onLanded) {
  auto* rect = coin.GetComponent<eng::RectTransform>();
  // The landing is reported even though nothing can move, because the caller is counting landings
  // and would otherwise wait for this coin.
  if (!rect) {
    if (onLanded) onLanded();
    coin.world().Destroy(&coin);
    return;
  }
  coin.transform().SetLocalScale({0, 0, 1});
  eng::Ref<eng::GameObject> self = &coin;
  // Real time, the same setting FloatingLabel makes through realTime, so coins keep flying while
  // the game's time stands still.
  eng::Sequence sequence = eng::Tweens::NewSequence(&coin).SetUpdate(true);
  if (delay > 0) sequence.AppendInterval(delay);
  if (onPop) sequence.AppendCallback(onPop);
  // The 0.4 s scatter is joined to the 0.2 s pop, so the two start together and the flight follows
  // the longer one. With a delay of 0.56 s and a flight of 0.8 s a coin lands after 0.56 + 0.4 +
  // 0.8 = 1.76 s.
  sequence.Append(eng::Tweens::Scale(coin.transform(), popScale, 0.2f).SetEase(eng::Ease::OutBack))
      .Join(MoveOnScreen(*rect, scatter, 0.4f).SetEase(eng::Ease::OutQuad))
      .Append(MoveOnScreen(*rect, target, flight).SetEase(eng::Ease::InBack))
      .OnComplete([self, onLanded] {
        // The callback may run a caller's code, so the coin is looked up again through its
        // reference before it is destroyed.
        if (onLanded) onLanded();
        if (eng::GameObject* g = self.Get()) g->world().Destroy(g);
      });
}

void RefreshCounter() {
  if (UserManager* user = UserManager::Instance.Get()) user->RefreshCoinDisplay();
}

}  // namespace

// ---- CoinAnimationService

void CoinAnimationService::Awake() {
  if (!eng::RegisterInstance(Instance, this, eng::InstanceStyle::FirstDestroysLater)) return;
}

void CoinAnimationService::PlayAnimation(eng::Ref<eng::GameObject> startPosition,
                                         std::function<void()> onComplete) {
  eng::Ref<eng::GameObject> target = coinTargetPosition;
  if (!target) target = world().FindWithTag(kCoinTargetTag);
  if (isAnimating || !coinTemplate || !target || !startPosition) {
    if (onComplete) onComplete();
    return;
  }
  // Set before the routine starts, so a second request is refused from this point on. Flights
  // cannot overlap because they would share the single remaining_ counter.
  isAnimating = true;
  remaining_ = maxCoinsToSpawn;
  StartRoutine(SpawnCoins(startPosition, target, std::move(onComplete)));
}

eng::Routine CoinAnimationService::SpawnCoins(eng::Ref<eng::GameObject> start,
                                              eng::Ref<eng::GameObject> target,
                                              std::function<void()> onComplete) {
  eng::Ref<CoinAnimationService> self = this;
  // Runs once per coin, and only the last arrival goes past the countdown. It holds a reference to
  // the service and not a bare pointer, since a coin's sequence may report after the service is
  // gone; onComplete is then not called.
  auto landed = [self, onComplete] {
    CoinAnimationService* s = self.Get();
    if (!s) return;
    PlaySfx(AudioService::SFXKeys::CoinEnd);
    if (--s->remaining_ > 0) return;
    // Cleared before onComplete, so that callback may itself request the next flight.
    s->isAnimating = false;
    RefreshCounter();
    if (onComplete) onComplete();
  };
  for (int j = 0; j < maxCoinsToSpawn; ++j) {
    eng::GameObject* coin = world().Instantiate(coinTemplate, &gameObject());
    if (!coin) {
      // A coin that could not be made counts as landed; without this remaining_ would not reach 0
      // and the service would stay busy.
      landed();
    } else {
      coin->SetActive(true);
      eng::Vec2 from = ScreenPositionOf(start.Get());
      if (auto* r = coin->GetComponent<eng::RectTransform>()) r->SetScreenPosition(from);
      eng::Random& random = world().random();
      eng::Vec2 scatter = from + eng::Vec2{random.Range(-100.f, 100.f), random.Range(-100.f, 100.f)};
      // Start and target positions are read as this coin is made, so a counter that moves later is
      // not followed by coins already flying. The delay grows by 0.04 s per coin on top of the
      // frame between spawns.
      FlyCoin(
          *coin, j * 0.04f, 1.f, scatter, ScreenPositionOf(target.Get()), coinAnimationDuration,
          [] { PlaySfx(AudioService::SFXKeys::Coin); }, landed);
    }
    if (j + 1 < maxCoinsToSpawn) co_await eng::NextFrame{};
  }
}

// ---- CoinBurstController

void CoinBurstController::Awake() { FindSceneParts(); }

void CoinBurstController::FindSceneParts() {
  uiParent = world().FindWithTag(kCanvasTag);
  coinTargetPosition = world().FindWithTag(kCoinTargetTag);
}

// The clamp keeps the count between 5 and 50, so PlayCoinAnimation can divide by it. For 72075
// coins t is 71925 / 143850 = 0.5, and 5 + 22.5 is cut to 27.
int CoinBurstController::CalculateCoinsToSpawn(int coinAmount) {
  float t = std::clamp((static_cast<float>(coinAmount) - 150.f) / 143850.f, 0.f, 1.f);
  return static_cast<int>(5 + 45 * t);
}

void CoinBurstController::PlayCoinAnimation(eng::Ref<eng::GameObject> startPosition, int coinAmount,
                                            std::function<void()> onComplete) {
  // Looked up again on each play, so objects that appeared or were replaced since Awake are used.
  FindSceneParts();
  eng::GameObject* parent = uiParent.Get();
  eng::GameObject* target = coinTargetPosition.Get();
  if (!parent || !target || !coinTemplate) {
    eng::Log::Error("Coin burst: no \"Canvas\" or \"CoinTargetUI\" object (or no coin template)");
    if (onComplete) onComplete();
    world().Destroy(&gameObject());
    return;
  }
  int count = CalculateCoinsToSpawn(coinAmount);
  completed_ = 0;
  eng::Vec2 from = ScreenPositionOf(startPosition.Get());
  eng::Vec2 to = ScreenPositionOf(target);
  eng::Ref<CoinBurstController> self = this;
  for (int i = 0; i < count; ++i) {
    eng::GameObject* coin = world().Instantiate(coinTemplate, parent);
    if (!coin) {
      ++completed_;
      continue;
    }
    coin->SetActive(true);
    if (auto* r = coin->GetComponent<eng::RectTransform>()) r->SetScreenPosition(from);
    eng::Random& random = world().random();
    eng::Vec2 scatter = from + eng::Vec2{random.Range(-90.f, 90.f), random.Range(-90.f, 90.f)};
    PlaySfx(AudioService::SFXKeys::Coin);
    // Each coin brings its share of the amount to the counter as it lands.
    const int share = coinAmount / count + (i < coinAmount % count ? 1 : 0);
    // The coins are children of the canvas object and not of this controller, so one may land
    // after the controller is gone: its share is still passed on, and only the count is skipped.
    FlyCoin(*coin, i * 0.05f, 0.7f, scatter, to, 0.8f, nullptr, [self, share] {
      if (UserManager* user = UserManager::Instance.Get()) user->LandCoins(share);
      if (self) ++self->completed_;
    });
  }
  StartRoutine(Burst(count, std::move(onComplete)));
}

eng::Routine CoinBurstController::Burst(int count, std::function<void()> onComplete) {
  eng::Ref<CoinBurstController> self = this;
  co_await eng::WaitUntil{[self, count] { return !self || self->completed_ >= count; }};
  PlaySfx(AudioService::SFXKeys::CoinEnd);
  // Settles what is still reported as in flight, for instance the share of a coin that could not
  // be made and so had no landing callback.
  if (UserManager* user = UserManager::Instance.Get()) user->LandCoins(user->CoinsInFlight());
  RefreshCounter();
  if (onComplete) onComplete();
  world().Destroy(&gameObject());
}

// ---- templates

eng::Template MakeFlyingCoinTemplate() {
  eng::Sprite coin = eng::Sprites::Load("art/ui/coin.svg");
  return [coin](eng::World&, eng::GameObject* parent) -> eng::GameObject* {
    if (!parent) return nullptr;
    eng::Image* image = eng::UiFactory::MakeImage(parent, "FlyingCoin", coin);
    // Coins cross other UI on their way and must not catch taps meant for it.
    image->raycastTarget = false;
    image->gameObject().GetComponent<eng::RectTransform>()->sizeDelta = {80, 80};
    return &image->gameObject();
  };
}

eng::Template MakeCoinBurstTemplate() {
  eng::Template coin = MakeFlyingCoinTemplate();
  return [coin](eng::World& world, eng::GameObject* parent) -> eng::GameObject* {
    eng::GameObject* go = world.CreateObject("Effect", parent);
    go->AddComponent<CoinBurstController>()->coinTemplate = coin;
    return go;
  };
}

CoinAnimationService* EnsureCoinAnimationService(eng::World& world) {
  if (CoinAnimationService* live = CoinAnimationService::Instance.Get()) return live;
  eng::GameObject* canvas = eng::UiFactory::MakeCanvas(world, "CoinAnimationService", 60);
  // The service sits on the canvas object itself and SpawnCoins parents its coins there, so coins
  // in flight are kept across a scene load together with the service that counts them.
  world.DontDestroyOnLoad(canvas);
  auto* service = canvas->AddComponent<CoinAnimationService>();
  service->coinTemplate = MakeFlyingCoinTemplate();
  return service;
}

}  // namespace game

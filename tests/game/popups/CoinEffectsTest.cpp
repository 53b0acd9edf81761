// Coin labels, coin flights and tappable reward objects on a bare screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Screen.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFactory.hpp"
#include "game/player/ObjectBubbleMessage.hpp"
#include "game/popups/CoinEffect.hpp"
#include "game/popups/CoinFlight.hpp"

namespace game {
namespace {

constexpr float kFrame = 1.f / 60;

// A screen with a HUD canvas, a coin counter and a starting point for flights. The world owns all
// three objects; the pointers only borrow them.
class CoinEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Screen::SetSize(1080, 1920);
    canvas = eng::UiFactory::MakeCanvas(world, "HUDCanvas", 10);
    canvas->tag = "Canvas";
    target = &eng::UiFactory::MakeRect(canvas, "CoinIcon")->gameObject();
    // Effects find the counter by this tag, so clearing the tag is enough to act out a scene
    // without one.
    target->tag = "CoinTargetUI";
    target->GetComponent<eng::RectTransform>()->anchoredPosition = {-400, 800};
    start = &eng::UiFactory::MakeRect(canvas, "Start")->gameObject();
  }
  void Run(float seconds) {
    for (int i = 0, n = int(seconds / kFrame + 0.5f); i < n; ++i) world.Step(kFrame);
  }
  // Flying coins are recognised by object name, so the count leaves out other images on the
  // canvas.
  int Coins() const {
    int n = 0;
    for (auto* go : world.FindObjectsOfType<eng::Image>())
      if (go->gameObject().name == "FlyingCoin") ++n;
    return n;
  }

  eng::World world;
  eng::GameObject* canvas = nullptr;
  eng::GameObject* target = nullptr;
  eng::GameObject* start = nullptr;
};

TEST_F(CoinEffectsTest, LabelsShowTheSignedAmountInGreenOrRedThenGo) {
  auto* manager = world.CreateObject("CoinEffectManager")->AddComponent<CoinEffectManager>();
  manager->labelTemplate = MakeCoinLabelTemplate();
  manager->uiParent = canvas;
  struct Case {
    int amount;
    const char* text;
    eng::Color color;
  };
  // Zero counts as a gain: it gets a plus sign and the green colour.
  for (Case c :
       {Case{-300, "-300", {1, 0, 0, 1}}, Case{0, "+0", {0, 1, 0, 1}}, Case{75, "+75", {0, 1, 0, 1}}}) {
    manager->ShowCoinEffect(c.amount, {540, 960});
    auto labels = world.FindObjectsOfType<CoinEffect>();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->Label(), c.text);
    EXPECT_EQ(labels[0]->text->color, c.color) << c.amount;
    Run(1.6f);
    EXPECT_TRUE(world.FindObjectsOfType<CoinEffect>().empty()) << "the label destroys itself";
  }
  // A second manager in the scene gives way to the first.
  auto* second = world.CreateObject("Second")->AddComponent<CoinEffectManager>();
  (void)second;
  world.Step(kFrame);
  EXPECT_EQ(CoinEffectManager::Instance.Get(), manager);
}

TEST_F(CoinEffectsTest, BurstSizeGrowsWithTheAmountFromFiveToFifty) {
  // A straight line from 5 coins at 100 to 50 at 144000 gives about 27.5 at 72075, so the expected
  // 27 also shows that the fraction is dropped. Amounts outside that range, even negative ones,
  // stay at 5 or 50.
  const std::pair<int, int> cases[] = {{100, 5}, {150, 5}, {72075, 27}, {144000, 50}, {1000000, 50}, {-5, 5}};
  for (auto [amount, coins] : cases)
    EXPECT_EQ(CoinBurstController::CalculateCoinsToSpawn(amount), coins) << amount;
}

TEST_F(CoinEffectsTest, ABurstFliesItsCoinsToTheCounterThenCallsBackAndGoes) {
  eng::GameObject* effect = world.Instantiate(MakeCoinBurstTemplate());
  auto* burst = effect->GetComponent<CoinBurstController>();
  // The reference turns false once the object is destroyed, which the raw pointer could not show.
  eng::Ref<eng::GameObject> alive = effect;
  int done = 0;
  burst->PlayCoinAnimation(start, 72075, [&] { ++done; });
  // All the coins exist as soon as the call returns, before any frame has run.
  EXPECT_EQ(Coins(), 27);
  Run(0.5f);
  EXPECT_EQ(done, 0);
  Run(3);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Coins(), 0);
  EXPECT_FALSE(alive) << "the burst destroys itself";

  // Without the counter in the scene the callback still runs and the effect still goes.
  target->tag = "";
  effect = world.Instantiate(MakeCoinBurstTemplate());
  alive = effect;
  effect->GetComponent<CoinBurstController>()->PlayCoinAnimation(start, 500, [&] { ++done; });
  // One frame is enough: with nowhere to fly, the effect finishes without waiting for a flight.
  world.Step(kFrame);
  EXPECT_EQ(done, 2);
  EXPECT_FALSE(alive);
}

TEST_F(CoinEffectsTest, TheCoinAnimationServiceTakesOneRequestAtATime) {
  CoinAnimationService* service = EnsureCoinAnimationService(world);
  ASSERT_NE(service, nullptr);
  int first = 0, second = 0;
  service->PlayAnimation(start, [&] { ++first; });
  // A refused request still runs its callback, at once, so a caller waiting for the end of the
  // animation is not left hanging. It must not disturb the first request, whose callback comes
  // once its coins have landed.
  service->PlayAnimation(start, [&] { ++second; });
  EXPECT_EQ(second, 1) << "refused at once while busy";
  world.Step(kFrame);
  EXPECT_LE(Coins(), 2) << "one coin per frame";
  Run(2.5f);
  EXPECT_EQ(first, 1);
  EXPECT_FALSE(service->isAnimating);
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(EnsureCoinAnimationService(world), service) << "one service per run";
}

TEST_F(CoinEffectsTest, ABubbleObjectReplacesItsBubbleAndShowsItsRewardUntilClaimed) {
  eng::GameObject* cam = world.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().SetPosition({0, 0, -10});
  cam->AddComponent<eng::Camera>()->orthographicSize = 8;
  eng::GameObject* prop = world.CreateObject("Prop");
  auto* bubble = prop->AddComponent<ObjectBubbleMessage>();
  bubble->message = "A lost wallet!";
  bubble->uiCanvas = canvas;
  // The text starts out empty, so the message checked below must have been filled in by
  // ShowBubble().
  bubble->bubbleTemplate = [](eng::World&, eng::GameObject* parent) {
    eng::Text* t = eng::UiFactory::MakeText(parent, "Bubble", "");
    return &t->gameObject();
  };
  eng::GameObject* reward = &eng::UiFactory::MakeRect(canvas, "Reward")->gameObject();
  bubble->rewardUI = reward;
  bubble->coinText = eng::UiFactory::MakeText(reward, "Amount", "");
  bubble->claimButton = eng::UiFactory::MakeButton(reward, "Claim", "Claim", {});

  bubble->rewardCoin = 0;
  bubble->ShowBubble();
  EXPECT_FALSE(reward->activeSelf()) << "no reward: no panel";
  // Held as a reference to see whether this bubble is destroyed when the next one takes its place.
  eng::Ref<eng::GameObject> firstBubble = bubble->currentBubbleUI;
  EXPECT_EQ(firstBubble->GetComponent<eng::Text>()->text, "A lost wallet!");

  bubble->rewardCoin = 50;
  bubble->ShowBubble();
  // The old bubble is checked only after a frame has run, which gives its destruction time to take
  // effect.
  world.Step(kFrame);
  EXPECT_FALSE(firstBubble) << "a second tap replaces the bubble";
  // A leftover bubble would make this four.
  EXPECT_EQ(world.FindObjectsOfType<eng::Text>().size(), 3u) << "bubble, amount and the claim label";
  EXPECT_TRUE(reward->activeSelf());
  EXPECT_EQ(bubble->coinText->text, "50");
  bubble->claimButton->Click();
  EXPECT_TRUE(bubble->rewardClaimed);
  EXPECT_FALSE(reward->activeSelf());
  // The reward is still 50 here, so it is the claim and not the amount that keeps the panel
  // hidden.
  bubble->ShowBubble();
  EXPECT_FALSE(reward->activeSelf()) << "claimed: later bubbles come without the panel";
}

}  // namespace
}  // namespace game

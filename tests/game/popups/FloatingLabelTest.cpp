// The one floating label and its two uses: a booster's spent resource (ResourceUse, game time) and the
// coin change (CoinEffect, real time), on a bare HUD canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Screen.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFactory.hpp"
#include "game/hints/ResourceUse.hpp"
#include "game/popups/CoinEffect.hpp"
#include "game/popups/FloatingLabel.hpp"
#include "game/popups/UiKit.hpp"

namespace game {
namespace {

constexpr float kFrame = 1.f / 60;

class FloatingLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Screen::SetSize(1080, 1920);
    canvas = eng::UiFactory::MakeCanvas(world, "HUDCanvas", 10);
  }
  void Run(float seconds) {
    for (int i = 0, n = int(seconds / kFrame + 0.5f); i < n; ++i) world.Step(kFrame);
  }
  eng::World world;
  eng::GameObject* canvas = nullptr;
};

TEST_F(FloatingLabelTest, EachUseSaysItsTextThenMovesFadesAndGoesOnItsOwnClock) {
  struct Case {
    const char* name;
    std::function<FloatingLabel*(eng::World&, eng::GameObject&)> show;
    std::string text;
    eng::Color color;
    float move;     // UI units the label travels
    bool realTime;  // runs on while the game's time stands still
  };
  const eng::Vec2 at{540, 960};
  auto only = [](eng::World& w) {
    auto labels = w.FindObjectsOfType<FloatingLabel>();
    return labels.size() == 1 ? labels[0] : nullptr;
  };
  const Case cases[] = {
      {"booster -1 rising",
       [&](eng::World& w, eng::GameObject& parent) {
         ShowResourceUse(w, MakeResourceUseTemplate(), parent, ResourceType::Time, -1, at);
         return only(w);
       },
       "-1", eng::Color::White(), 150, false},
      {"booster -1 sinking under its button",
       [&](eng::World& w, eng::GameObject& parent) {
         ShowResourceUse(w, MakeResourceUseTemplate(), parent, ResourceType::Hint, -1, at,
                         EffectPath::SinkBelow);
         return only(w);
       },
       "-1", eng::Color::White(), -kSinkAmount, false},
      {"coin change",
       [&](eng::World& w, eng::GameObject& parent) {
         auto* manager = w.CreateObject("CoinEffectManager")->AddComponent<CoinEffectManager>();
         manager->labelTemplate = MakeCoinLabelTemplate();
         manager->uiParent = &parent;
         manager->ShowCoinEffect(-300, at);
         w.Destroy(&manager->gameObject());
         return only(w);
       },
       "-300",
       {1, 0, 0, 1},
       150,
       true},
  };
  for (const Case& c : cases) {
    for (bool timeStandsStill : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (timeStandsStill ? ", game time standing still" : ""));
      world.time().timeScale = timeStandsStill ? 0.f : 1.f;
      FloatingLabel* label = c.show(world, *canvas);
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->Label(), c.text);
      EXPECT_EQ(label->text->color, c.color);
      auto* rect = label->gameObject().GetComponent<eng::RectTransform>();
      auto* group = label->gameObject().GetComponent<eng::CanvasGroup>();
      const float startY = rect->anchoredPosition.y;
      EXPECT_EQ(group->alpha, 1.f);
      Run(0.9f);  // before the fade
      const bool moves = c.realTime || !timeStandsStill;
      EXPECT_EQ(group->alpha, 1.f);
      if (moves) {
        EXPECT_GT(std::abs(rect->anchoredPosition.y - startY), std::abs(c.move) * 0.5f);
        EXPECT_EQ(rect->anchoredPosition.y - startY > 0, c.move > 0) << "goes the right way";
      } else {
        EXPECT_EQ(rect->anchoredPosition.y, startY) << "stands still with the game's time";
      }
      Run(0.5f);  // in the fade
      if (moves) {
        EXPECT_LT(group->alpha, 1.f);
        EXPECT_GT(group->alpha, 0.f);
      }
      Run(0.2f);  // past the end
      EXPECT_EQ(only(world) != nullptr, !moves) << "gone at the end of its move, not sooner";
      for (FloatingLabel* left : world.FindObjectsOfType<FloatingLabel>()) world.Destroy(&left->gameObject());
      world.time().timeScale = 1;
      world.Step(kFrame);
    }
  }
}

// A spent booster's count sinks from under its HUD button over the skyline and the board, where a
// train's dark outline, a bus's red roof or a hint arrow lie as often as the pale ground. It carries the
// HUD's dark pill under its icon and words (drawn before them, around both with a margin), and its text
// reads on that pill at least 4.5 : 1 (the pill's tint bounds its brightness: the art only darkens it).
TEST_F(FloatingLabelTest, ABoostersCountReadsOnItsOwnPillOverAnyGround) {
  auto luminance = [](eng::Color c) {
    auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
  };
  for (ResourceType type : {ResourceType::Hint, ResourceType::Time}) {
    SCOPED_TRACE(type == ResourceType::Hint ? "hint" : "time");
    ShowResourceUse(world, MakeResourceUseTemplate(), *canvas, type, -1, {540, 960}, EffectPath::SinkBelow);
    auto labels = world.FindObjectsOfType<FloatingLabel>();
    ASSERT_EQ(labels.size(), 1u);
    FloatingLabel& label = *labels[0];
    const auto& children = label.transform().children();
    int backingAt = -1, iconAt = -1, textAt = -1;
    for (int i = 0; i < int(children.size()); ++i) {
      eng::GameObject& child = children[size_t(i)]->gameObject();
      if (child.name == kBackingName) backingAt = i;
      if (&child == &label.icon->gameObject()) iconAt = i;
      if (&child == &label.text->gameObject()) textAt = i;
    }
    ASSERT_GE(backingAt, 0) << "a backing of its own";
    ASSERT_GE(iconAt, 0);
    ASSERT_GE(textAt, 0);
    EXPECT_LT(backingAt, iconAt) << "drawn under the icon";
    EXPECT_LT(backingAt, textAt) << "drawn under the words";

    eng::GameObject& backing = children[size_t(backingAt)]->gameObject();
    const eng::Rect pill = backing.GetComponent<eng::RectTransform>()->ScreenRect();
    const eng::Rect iconBox = ui::Rect(label.icon.Get())->ScreenRect();
    const eng::Rect textBox = ui::Rect(label.text.Get())->ScreenRect();
    // The words are left-aligned in their box: their ink runs from its left edge for their width.
    const eng::Rect words{textBox.x, textBox.y + (textBox.h - label.text->fontSize) / 2,
                          label.text->preferredWidth(), label.text->fontSize};
    constexpr float kMargin = 10;
    for (const eng::Rect& inside : {iconBox, words}) {
      EXPECT_GE(inside.x - pill.x, kMargin);
      EXPECT_GE(pill.x + pill.w - (inside.x + inside.w), kMargin);
      EXPECT_GE(inside.y - pill.y, 0.f);
      EXPECT_GE(pill.y + pill.h - (inside.y + inside.h), 0.f);
    }

    const float ink = luminance(label.text->color);
    float brightest = 0;
    for (eng::Image* layer : backing.GetComponentsInChildren<eng::Image>(true))
      if (layer->gameObject().name == "PillBase") brightest = luminance(layer->color);
    ASSERT_GT(brightest, 0.f) << "the pill's base layer";
    EXPECT_GE((ink + 0.05f) / (brightest + 0.05f), 4.5f);
    world.Destroy(&label.gameObject());
    world.Step(kFrame);
  }
}

TEST_F(FloatingLabelTest, AUseWithAPartMissingShowsNothing) {
  // ResourceUse needs its rectangle, group, icon and text; CoinEffect its text and icon.
  auto* use = world.Instantiate(MakeResourceUseTemplate(), canvas)->GetComponent<ResourceUse>();
  use->icon = nullptr;
  use->ShowWithTypeAndCount(ResourceType::Time, -1);
  auto* coin = world.Instantiate(MakeCoinLabelTemplate(), canvas)->GetComponent<CoinEffect>();
  coin->icon = nullptr;
  coin->Show(75);
  Run(2);
  EXPECT_EQ(use->Label(), "") << "nothing changes";
  EXPECT_EQ(coin->Label(), "");
  EXPECT_EQ(world.FindObjectsOfType<FloatingLabel>().size(), 2u) << "and nothing runs out";
}

}  // namespace
}  // namespace game

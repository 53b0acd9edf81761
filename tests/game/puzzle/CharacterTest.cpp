// Characters: the creation sequence, emotions and the status badge, actions and their triggers, the
// side the badge and the bubble take, and the poses that move only the body.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/Log.hpp"
#include "game/puzzle/CharacterMessage.hpp"
#include "game/puzzle/SpriteOutlineToggle.hpp"
#include "tests/game/puzzle/BoardFixture.hpp"

namespace game::testing {
namespace {

using CharacterTest = BoardFixture;

using eng::Vec3;
using State = CharacterController::ActionState;

// Reads the badge object's own active flag, so it tells whether the badge is switched on and
// nothing about which sprite it holds.
bool StatusShown(const CharacterController* c) { return c->statusRenderer->gameObject().activeSelf(); }

// The world is stepped once after Build before the character is read, as in the other tests here.
// The expectations then describe a character that nobody has touched: Idle has fired, the emotion
// is Neutral and the badge is off.
TEST_F(CharacterTest, CreationLoadsThePersonAndStartsIdleAndNeutral) {
  ASSERT_TRUE(Build());
  world.Step(kFrame);
  CharacterController* ana = C("a");
  const CharacterData* data = ana->CharacterData();
  ASSERT_TRUE(data);
  EXPECT_EQ(ana->gameObject().name, "Ana");
  EXPECT_EQ(data->DisplayName(), "Ana");
  EXPECT_EQ(ana->spriteRenderers[0]->sprite, data->head);
  // Renderer 0 is the head, while 1 and 2 are the two feet and share the person's one shoe sprite.
  EXPECT_EQ(ana->spriteRenderers[1]->sprite, data->shoe);
  EXPECT_EQ(ana->spriteRenderers[2]->sprite, data->shoe);
  EXPECT_EQ(ana->emojiRenderer->sprite, data->spriteEmojis[0]);
  EXPECT_EQ(ana->emojiRenderer->transform().localPosition(),
            Vec3(data->emojiOffset.x, data->emojiOffset.y, 0));
  EXPECT_EQ(ana->OriginalPosition(), Vec3(-2, -4, 0));
  EXPECT_EQ(ana->CurrentEmotion(), EmotionState::Neutral);
  EXPECT_EQ(ana->State(), State::Idle);
  EXPECT_EQ(ana->Animator()->lastTrigger(), "Idle");
  EXPECT_FALSE(StatusShown(ana));
  for (const auto& toggle : ana->outlineToggles)
    EXPECT_FALSE(toggle->spriteRenderer->material().IsKeywordEnabled(SpriteOutlineToggle::kOutlineKeyword));
}

// LoadData has two guards, and each must log its error and return before it writes anything. The
// object's name and the head sprite act as tripwires that a partial load would change.
TEST_F(CharacterTest, LoadDataStopsOnMissingDataOrWrongRendererCount) {
  ASSERT_TRUE(Build());
  world.Step(kFrame);
  CharacterController* ana = C("a");
  // Kept for the last check: had the head been null from the start, finding it null after the
  // second LoadData would prove nothing.
  eng::Sprite head = ana->spriteRenderers[0]->sprite;
  {
    eng::LogCapture log;
    // Held while the field is emptied and put back at the end of the block, so that the second
    // block can fail only on the renderer count.
    auto data = ana->characterData;
    ana->characterData.reset();
    ana->gameObject().name = "kept";
    ana->LoadData();
    EXPECT_TRUE(log.Contains("CharacterData is not assigned", eng::LogLevel::Error));
    EXPECT_EQ(ana->gameObject().name, "kept");
    ana->characterData = data;
  }
  {
    eng::LogCapture log;
    ana->spriteRenderers.pop_back();
    // Cleared so that any assignment by LoadData would show. With two renderers left instead of
    // three, it must stay null.
    ana->spriteRenderers[0]->sprite = nullptr;
    ana->LoadData();
    EXPECT_TRUE(log.Contains("spriteRenderers.Count != 3", eng::LogLevel::Error));
    EXPECT_EQ(ana->spriteRenderers[0]->sprite, nullptr);
    EXPECT_EQ(ana->gameObject().name, "kept");
  }
  EXPECT_NE(head, nullptr);
}

TEST_F(CharacterTest, EmotionsPickEmojiAndStatusBadge) {
  ASSERT_TRUE(Build());
  world.Step(kFrame);
  CharacterController* ana = C("a");
  const auto& emojis = ana->CharacterData()->spriteEmojis;
  struct Case {
    EmotionState emotion;
    size_t emoji;
    bool shown;
    int status;  // index into statusSprites when shown
  };
  // Emoji and badge use different indices: Happy is emoji 1 with badge 0, Angry is emoji 2 with
  // badge 1. Neutral hides the badge, so its -1 is never used as an index. Angry comes a second
  // time to show that the badge returns after Neutral has hidden it.
  const Case cases[] = {{EmotionState::Happy, 1, true, 0},
                        {EmotionState::Angry, 2, true, 1},
                        {EmotionState::Neutral, 0, false, -1},
                        {EmotionState::Angry, 2, true, 1}};
  for (const Case& c : cases) {
    ana->SetEmotion(c.emotion);
    EXPECT_EQ(ana->CurrentEmotion(), c.emotion);
    EXPECT_EQ(ana->emojiRenderer->sprite, emojis[c.emoji]);
    EXPECT_EQ(ana->GetEmojiForEmotion(c.emotion), emojis[c.emoji]);
    EXPECT_EQ(StatusShown(ana), c.shown) << EmotionStateName(c.emotion);
    if (c.shown) {
      EXPECT_EQ(ana->statusRenderer->sprite, ana->statusSprites[size_t(c.status)]);
    }
  }
  // A value outside the enum falls back to the neutral emoji instead of indexing past the list.
  EXPECT_EQ(ana->GetEmojiForEmotion(static_cast<EmotionState>(7)), emojis[0]);
}

// Every drop sets every character's emotion; an unchanged one costs nothing (not even the emoji's log
// line), but a badge hidden by an action or on the wrong side is put right.
TEST_F(CharacterTest, SettingTheEmotionItAlreadyShowsDoesNothing) {
  ASSERT_TRUE(Build());
  world.Step(kFrame);
  CharacterController* ana = C("a");
  // A positive x puts the badge on the right, so the later move to -1 leaves it on the wrong side
  // while the emotion stays the same.
  ana->transform().SetLocalPosition({1, -4, 0});
  ana->SetEmotion(EmotionState::Happy);
  {
    // The capture opens after the first SetEmotion, so the line logged by that real change is not
    // counted.
    eng::LogCapture log;
    ana->SetEmotion(EmotionState::Happy);
    EXPECT_FALSE(log.Contains("Emoji for")) << "an unchanged emotion was applied again";
  }
  ana->Idle();  // hides the badge
  EXPECT_FALSE(StatusShown(ana));
  ana->SetEmotion(EmotionState::Happy);
  EXPECT_TRUE(StatusShown(ana));
  ana->transform().SetLocalPosition({-1, -4, 0});
  ana->SetEmotion(EmotionState::Happy);
  EXPECT_EQ(ana->statusRenderer->transform().localPosition(), Vec3(-0.72f, 2.1f, 0));
  // The stored emotion is now Angry while the badge still carries the Happy sprite. A shortcut
  // that compared only the stored value would return early on the next call and leave
  // statusSprites[0] in place.
  ana->SetCurrentEmotion(EmotionState::Angry);  // recorded without being shown
  ana->SetEmotion(EmotionState::Angry);
  EXPECT_EQ(ana->statusRenderer->sprite, ana->statusSprites[1]);
}

// For this character the emotion and the emoji still work, but the badge stays off through changes
// of emotion and even when ShowStatus asks for it directly.
TEST_F(CharacterTest, CharacterStartingHappyIsSeatedAndNeverShowsItsBadge) {
  ASSERT_TRUE(Build());
  world.Step(kFrame);
  CharacterController* sofia = C("s");
  EXPECT_EQ(sofia->State(), State::Seat);
  EXPECT_EQ(sofia->Animator()->lastTrigger(), "Seat");
  EXPECT_EQ(sofia->CurrentEmotion(), EmotionState::Happy);
  EXPECT_EQ(sofia->emojiRenderer->sprite, sofia->CharacterData()->spriteEmojis[1]);
  for (EmotionState e :
       {EmotionState::Happy, EmotionState::Angry, EmotionState::Neutral, EmotionState::Happy}) {
    sofia->SetEmotion(e);
    EXPECT_FALSE(StatusShown(sofia));
  }
  sofia->ShowStatus(true);
  EXPECT_FALSE(StatusShown(sofia));
}

TEST_F(CharacterTest, BadgeAndBubbleTakeSidesByHorizontalPosition) {
  ASSERT_TRUE(Build());
  world.Step(kFrame);
  CharacterController* ana = C("a");
  CharacterMessage* bubble = ana->characterMessage.Get();
  ASSERT_TRUE(bubble);
  struct Case {
    float x;
    float badgeX;
    bool leftOpening;  // anchors[0]
  };
  // The middle belongs to the left half: x = 0 gives a badge at -0.72 and the second bubble
  // variant, while 0.01 already flips both.
  const Case cases[] = {
      {-1.5f, -0.72f, false}, {0.f, -0.72f, false}, {0.01f, 0.72f, true}, {2.f, 0.72f, true}};
  for (const Case& c : cases) {
    ana->transform().SetLocalPosition({c.x, -4, 0});
    ana->SetEmotion(EmotionState::Angry);
    EXPECT_EQ(ana->statusRenderer->transform().localPosition(), Vec3(c.badgeX, 2.1f, 0)) << c.x;
    // An open bubble keeps its side when shown the same text again. Closing it for longer than its
    // eighth-of-a-second animation, and putting x in the words, makes each case a fresh show that
    // has to choose a side.
    ana->HideMessage();
    Run(0.2f);
    ana->ShowMessage(eng::Str("Where am I at ", c.x));
    EXPECT_EQ(bubble->anchors[0]->activeSelf(), c.leftOpening) << c.x;
    EXPECT_EQ(bubble->anchors[1]->activeSelf(), !c.leftOpening) << c.x;
    EXPECT_EQ(bubble->textsName[0]->text, "Ana");
  }
  // The badge's numbers are kept in a half-size frame, so it lands beside the top of the head.
  ana->transform().SetLocalPosition({2, -4, 0});
  ana->SetEmotion(EmotionState::Happy);
  Run(0.5f);
  ana->Seat();  // settles the body at rest
  Run(0.5f);
  // Measured in world units from the character's origin: half of 0.72 is 0.36 and half of 2.1 is
  // 1.05. The body must be at rest first, because a pose that moves or scales it would shift these
  // numbers.
  Vec3 badge = ana->statusRenderer->transform().position() - ana->transform().position();
  EXPECT_NEAR(badge.x, 0.36f, 1e-4);
  EXPECT_NEAR(badge.y, 1.05f, 1e-4);
  EXPECT_NEAR(ana->statusRenderer->DrawnSize().x, 0.4f, 1e-4);
}

TEST_F(CharacterTest, ActionsSetStateAndFireTheirTriggers) {
  ASSERT_TRUE(Build());
  world.Step(kFrame);
  CharacterController* ana = C("a");
  eng::Animator* animator = ana->Animator().Get();
  ASSERT_TRUE(animator);
  // Looks the material up again on each call, so every check sees the keyword's current state.
  auto outlined = [&] {
    return ana->outlineToggles[0]->spriteRenderer->material().IsKeywordEnabled(
        SpriteOutlineToggle::kOutlineKeyword);
  };

  // The second call finds the character already dragged and must not fire the trigger again, so
  // the count stays at 1.
  ana->Drag();
  ana->Drag();
  EXPECT_EQ(animator->TriggerCount("Drag"), 1);
  EXPECT_EQ(ana->State(), State::Drag);
  EXPECT_TRUE(outlined());

  ana->SetEmotion(EmotionState::Happy);
  EXPECT_TRUE(StatusShown(ana));
  ana->Seat();
  EXPECT_EQ(ana->State(), State::Seat);
  EXPECT_TRUE(StatusShown(ana));  // seating leaves the badge to the evaluation
  EXPECT_TRUE(outlined());        // the drag's highlight stays until someone clears it

  ana->Idle();
  EXPECT_EQ(ana->State(), State::Idle);
  EXPECT_FALSE(StatusShown(ana));
  ana->Drag();
  EXPECT_EQ(animator->TriggerCount("Drag"), 2);  // a new drag after another action fires again
  ana->Celebrate();
  EXPECT_EQ(ana->State(), State::Celebrate);
  EXPECT_EQ(animator->lastTrigger(), "Celebrate");
  ana->SetHighlight(false);
  EXPECT_FALSE(outlined());
}

// She is given a seat and then moved away from both seat and creation spot, so the reset has to
// choose between them. It returns to (-2, -4, 0), the position recorded at creation.
TEST_F(CharacterTest, ResetPositionReturnsToTheCreationSpotNotTheLastSeat) {
  ASSERT_TRUE(Build());
  world.Step(kFrame);
  CharacterController* ana = C("a");
  S("t00")->PlaceCharacter(ana);
  ana->transform().SetPosition({5, 5, 0});
  ana->ResetPosition();
  EXPECT_EQ(ana->transform().position(), Vec3(-2, -4, 0));
}

TEST_F(CharacterTest, PosesMoveTheBodyAndNeverTheCharacter) {
  ASSERT_TRUE(Build());
  world.Step(kFrame);
  CharacterController* ana = C("a");
  eng::GameObject* body = ana->gameObject().FindChild("Body");
  ASSERT_TRUE(body);
  Vec3 at = ana->transform().position();

  ana->Celebrate();
  // The peak over 60 frames is kept because a hop comes down again, and a single sample could
  // catch the body on the ground.
  float highest = 0;
  for (int i = 0; i < 60; ++i) {
    world.Step(kFrame);
    highest = std::max(highest, body->transform().localPosition().y);
    // Checked on every frame, since a hop that moved the character and brought it back would pass
    // a check made only at the end.
    EXPECT_EQ(ana->transform().position(), at);
  }
  EXPECT_GT(highest, 0.2f);  // it hops

  ana->Drag();
  Run(0.2f);
  // While dragged, the body is more than 5% larger and tilted. Seat has to undo both, which the
  // checks after the next half second confirm.
  EXPECT_GT(body->transform().localScale().x, 1.05f);
  EXPECT_NE(body->transform().localRotation(), 0.f);

  ana->Seat();
  Run(0.5f);
  EXPECT_NEAR(body->transform().localScale().x, 1.f, 1e-4);
  EXPECT_NEAR(body->transform().localRotation(), 0.f, 1e-4);
  EXPECT_EQ(ana->transform().position(), at);
}

// The standing bob is drawn only: the body's pictures move together and their transforms never do; a
// pick-up or a seat settles it, and standing again starts it anew, out of step with the others.
TEST_F(CharacterTest, AStandingCharacterBobsItsPicturesAloneAndSettlesWhenPickedUpOrSeated) {
  ASSERT_TRUE(Build());
  world.Step(kFrame);
  CharacterController* ana = C("a");
  CharacterController* leo = C("l");
  eng::GameObject* body = ana->gameObject().FindChild("Body");
  ASSERT_TRUE(body);
  // The head, both shoes and the emoji have to share one offset, or the face would slide over the
  // head as it bobs.
  std::vector<eng::SpriteRenderer*> pictures{ana->spriteRenderers[0].Get(), ana->spriteRenderers[1].Get(),
                                             ana->spriteRenderers[2].Get(), ana->emojiRenderer.Get()};
  // Over `seconds`: the lowest and highest offset of ana's head, checking every frame that her pictures
  // share it and that nothing under the body was placed again.
  auto watch = [&](float seconds, bool* outOfStep = nullptr) {
    // Both start outside the bob's range of 0 to 0.05, on the far side, so the first frame
    // replaces them.
    float low = 1, high = -1;
    for (float t = 0; t < seconds; t += kFrame) {
      world.Step(kFrame);
      const eng::Vec2 offset = pictures[0]->drawOffset;
      EXPECT_EQ(offset.x, 0.f);
      for (eng::SpriteRenderer* p : pictures) EXPECT_EQ(p->drawOffset, offset);
      low = std::min(low, offset.y);
      high = std::max(high, offset.y);
      // One differing frame is enough, and the flag then stays set; two bobs out of step may still
      // cross at the same height now and then.
      if (outOfStep && leo->spriteRenderers[0]->drawOffset != offset) *outOfStep = true;
    }
    return std::make_pair(low, high);
  };
  Run(0.5f);  // past the pose's settling and the bob's delay
  (void)pictures[0]->transform().position();
  // The position is read and discarded just before, so that a pending update of the transform is
  // already counted in this version. The same read comes before the later comparison, which makes
  // the two numbers comparable.
  const uint64_t headVersion = pictures[0]->transform().worldVersion();
  const Vec3 bodyAt = body->transform().localPosition();
  bool outOfStep = false;
  // The offset runs from 0 up to 0.05 and never below rest. The watch must see it both under 0.01
  // and above 0.04, which rules out a bob that is stuck or too shallow; the tiny slack at the top
  // is for float rounding.
  auto [low, high] = watch(1.6f, &outOfStep);
  EXPECT_GE(low, 0.f);
  EXPECT_LT(low, 0.01f);
  EXPECT_GT(high, 0.04f);
  EXPECT_LE(high, 0.05f + 1e-6f);
  EXPECT_TRUE(outOfStep) << "neighbours bob out of step";
  (void)pictures[0]->transform().position();
  EXPECT_EQ(pictures[0]->transform().worldVersion(), headVersion) << "the bob places nothing";
  EXPECT_EQ(body->transform().localPosition(), bodyAt);

  ana->Drag();
  Run(0.2f);
  for (eng::SpriteRenderer* p : pictures) EXPECT_EQ(p->drawOffset, eng::Vec2(0, 0)) << "settled at pick-up";
  ana->Idle();
  // Only the high is checked, because the watch begins right after Idle and includes any delay
  // before the bob starts.
  std::tie(low, high) = watch(1.6f);
  EXPECT_GT(high, 0.04f) << "standing again, it bobs again";
  ana->Seat();
  Run(0.1f);
  // With the settling time already past, a low and a high of exactly 0 mean that no frame in this
  // second moved the pictures.
  std::tie(low, high) = watch(1.f);
  EXPECT_EQ(low, 0.f);
  EXPECT_EQ(high, 0.f) << "a seated passenger does not bob";
}

}  // namespace
}  // namespace game::testing

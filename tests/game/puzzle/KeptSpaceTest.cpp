// The level keeps where its passengers, their bubbles and its seats are (KeptSpace), reading again only
// what told it that it moved or changed. After every step of a game's worth of moves (drags, drops,
// bubbles opening, moving and closing, a taxi driving off, a turntable turning, passengers brought in,
// grown in, sent away and destroyed, the cast list changed, another level played in between), its
// answers are the ones a walk over every passenger and seat gives: the same keep-clear boxes in the
// same order for every part of the screen asked about, and the same seat for a drop or a drag at every
// point tried; and no debug check finds it stale.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/tween/Tween.hpp"
#include "game/puzzle/BoardSpace.hpp"
#include "game/puzzle/CharacterMessage.hpp"
#include "tests/game/puzzle/BoardFixture.hpp"

namespace game::testing {
namespace {

class KeptSpaceTest : public BoardFixture {
 protected:
  // The seat a walk over every seat in play finds: nearest to `origin` within reach of `point`.
  SeatController* WalkedNearestSeat(const LevelContainer& level, eng::Vec3 point, eng::Vec3 origin) {
    SeatController* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const auto& ref : level.activeSeats) {
      SeatController* seat = ref.Get();
      if (!seat || !level.IsInPlay(seat)) continue;
      const eng::Vec3 at = seat->transform().position();
      if (!(eng::Distance(point, at) <= SeatController::kCaptureRadius)) continue;
      const float d = eng::Distance(origin, at);
      if (d < best) {
        best = d;
        nearest = seat;
      }
    }
    return nearest;
  }

  void ExpectSameAnswers(LevelContainer& level, const std::string& step) {
    SCOPED_TRACE(step);
    // Parts of the screen: the board's field, a box around each passenger and each seat, and one far
    // larger than the board.
    std::vector<BoardBox> parts = {board_space::Playfield(), {{-1e4f, -1e4f}, {1e4f, 1e4f}}};
    std::vector<CharacterController*> skips = {nullptr};
    for (const auto& ref : level.activeCharacters)
      if (CharacterController* c = ref.Get()) {
        const eng::Vec3 p = c->transform().position();
        parts.push_back({{p.x - 0.4f, p.y + 0.2f}, {p.x + 2.5f, p.y + 3.f}});
        skips.push_back(c);
      }
    for (const auto& ref : level.activeSeats)
      if (SeatController* s = ref.Get()) {
        const eng::Vec3 p = s->transform().position();
        parts.push_back({{p.x - 1.f, p.y - 1.f}, {p.x + 1.f, p.y + 1.f}});
      }
    auto same = [](const BoardBox& a, const BoardBox& b) { return a.min == b.min && a.max == b.max; };
    size_t boxesSeen = 0;
    for (const BoardBox& part : parts)
      for (CharacterController* skip : skips) {
        std::vector<BoardBox> walked;
        for (const BoardBox& b : board_space::KeepClear(skip))
          if (part.Overlap(b) > 0) walked.push_back(b);
        const std::vector<BoardBox> kept = board_space::KeepClear(skip, part);
        boxesSeen += kept.size();
        EXPECT_TRUE(std::equal(walked.begin(), walked.end(), kept.begin(), kept.end(), same))
            << "keep-clear boxes in [" << part.min.x << "," << part.min.y << " .. " << part.max.x << ","
            << part.max.y << "] skipping " << (skip ? skip->gameObject().name : "none") << ": walked "
            << walked.size() << ", kept " << kept.size();
      }
    EXPECT_GT(boxesSeen, 0u);
    // Drops and drags: at every seat (as a drop lands), between seats, and beside each passenger.
    std::vector<eng::Vec3> points;
    for (const auto& ref : level.activeSeats)
      if (SeatController* s = ref.Get()) {
        const eng::Vec3 p = s->transform().position();
        for (eng::Vec3 d :
             {eng::Vec3{0, 0, 0}, {0.3f, 0.2f, 0}, {-0.55f, 0, 0}, {0.6f, -0.5f, 0}, {0, 0.74f, 0}})
          points.push_back(p + d);
      }
    for (const auto& ref : level.activeCharacters)
      if (CharacterController* c = ref.Get()) points.push_back(SeatController::SeatPointOf(*c));
    for (const eng::Vec3& point : points)
      for (const eng::Vec3& origin : {point, point + eng::Vec3{0.2f, -0.25f, 0}})
        EXPECT_EQ(level.NearestSeat(point, origin), WalkedNearestSeat(level, point, origin))
            << "seat for a drop at " << point.x << "," << point.y;
  }
};

TEST_F(KeptSpaceTest, AnswersAsAWalkOverEveryPassengerAndSeatThroughMovesSetPiecesAndLevelChanges) {
  eng::LogCapture log;
  ASSERT_TRUE(Build());
  LevelContainer::SetCurrent(container);
  world.Step(kFrame);
  CharacterController *ana = C("a"), *leo = C("l"), *mei = C("m"), *sofia = C("s"), *late = C("late");
  AreaController *taxi = A("taxi"), *park = A("park");
  ASSERT_TRUE(ana && leo && mei && sofia && late && taxi && park);
  auto dropOn = [&](CharacterController* c, SeatController* seat) {
    c->transform().SetPosition(seat->transform().position() -
                               c->transform().up() * SeatController::kSeatPointLift);
    container->OnCharacterDropped(c);
  };
  auto drag = [&](CharacterController* c, eng::Vec3 to) {  // a few frames of a finger moving it
    const eng::Vec3 from = c->transform().position();
    for (int i = 1; i <= 6; ++i) {
      c->transform().SetPosition(from + (to - from) * (float(i) / 6));
      container->HighlightNearestSeat(c);
      world.Step(kFrame);
    }
  };
  LevelContainer* other = nullptr;
  eng::GameObject* otherRoot = nullptr;
  using Step = std::function<void()>;
  const std::vector<std::pair<std::string, Step>> steps = {
      {"as built", [] {}},
      {"Ana dragged over the taxi", [&] { drag(ana, S("t01")->transform().position()); }},
      {"Ana dropped on the taxi", [&] { dropOn(ana, S("t00")); }},
      {"Leo's bubble opens", [&] { leo->ShowMessage("Next to the window, if you please"); }},
      {"Leo dropped beside Ana, his bubble placed again",
       [&] {
         dropOn(leo, S("t01"));
         world.Step(kFrame);
       }},
      {"Mei's bubble opens over the park",
       [&] {
         dropOn(mei, S("p00"));
         mei->ShowMessage("Somewhere quiet");
         world.Step(kFrame);
       }},
      {"Leo's bubble closes",
       [&] {
         leo->HideMessage();
         Run(0.3f);
       }},
      {"the taxi drives off the board",
       [&] {
         eng::Tweens::Move(taxi->transform(), taxi->transform().position() + eng::Vec3{0, 14, 0}, 0.5f);
         Run(0.3f);
       }},
      {"the taxi has left", [&] { Run(0.4f); }},
      {"the park turns a quarter",
       [&] {
         park->transform().SetLocalRotation(90);
         world.Step(kFrame);
       }},
      {"the latecomer is brought in",
       [&] {
         late->gameObject().SetActive(true);
         world.Step(kFrame);
       }},
      {"Sofia leaves the board", [&] { sofia->gameObject().SetActive(false); }},
      {"Sofia comes back", [&] { sofia->gameObject().SetActive(true); }},
      {"the latecomer shrinks away and grows back in",
       [&] {
         late->transform().SetLocalScale(0.01f);
         ExpectSameAnswers(*container, "the latecomer shrunk");
         late->transform().SetLocalScale(1.f);
       }},
      {"the taxi's seats and riders are taken out of play",
       [&] {
         container->TakeOutOfPlay({S("t00"), S("t01"), S("t10"), S("t11")});
       }},
      {"Mei moves to the other bench, bubble still open",
       [&] {
         container->OnCharacterDragStart(mei);
         if (SeatController* seat = mei->SeatController().Get()) {
           seat->RemoveCharacter();
           mei->SetSeatController(nullptr);
         }
         drag(mei, S("p01")->transform().position());
         dropOn(mei, S("p01"));
         Run(0.1f);
       }},
      {"Leo is destroyed",
       [&] {
         world.Destroy(&leo->gameObject());
         world.Step(kFrame);
       }},
      {"the cast list loses Ana and the seat list its first seat",
       [&] {
         container->activeCharacters.erase(container->activeCharacters.begin());
         container->activeSeats.erase(container->activeSeats.begin());
       }},
      {"another level is played in between",
       [&] {
         LevelFile file = TinyLevel();
         file.levelId = "tiny2";
         otherRoot = world.Instantiate(MakeLevelTemplate(file, people));
         ASSERT_TRUE(otherRoot);
         other = otherRoot->GetComponent<LevelContainer>();
         LevelContainer::SetCurrent(other);
         world.Step(kFrame);
         ExpectSameAnswers(*other, "the other level");
         other->activeCharacters[0]->transform().SetPosition({1, 1, 0});
         ExpectSameAnswers(*other, "the other level after a move");
         LevelContainer::SetCurrent(container);
         mei->transform().SetPosition({-3, -1, 0});  // moved while the other level was current
       }},
      {"the other level is gone",
       [&] {
         world.Destroy(otherRoot);
         world.Step(kFrame);
       }},
  };
  for (const auto& [name, step] : steps) {
    step();
    ExpectSameAnswers(*container, name);
  }
  EXPECT_FALSE(log.Contains("kept space missed", eng::LogLevel::Error));
  LevelContainer::SetCurrent(nullptr);
}

}  // namespace
}  // namespace game::testing

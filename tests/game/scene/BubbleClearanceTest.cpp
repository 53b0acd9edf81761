// Where an open bubble goes in the real game scene: clear of every face, name tag and other bubble, of
// the props standing on the board (a sign, a flag), of a hint's arrows and star and the seats they point
// at, and near its speaker. Boxes are read from what is drawn (the pictures' bounds), not from the marks
// the bubble itself reads.
#include <algorithm>
#include <cmath>
#include <sstream>

#include <functional>

#include "engine/render/Camera.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/flow/FirstLevelGuide.hpp"
#include "game/hints/VisualHint.hpp"
#include "game/puzzle/BoardSpace.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/CharacterMessage.hpp"
#include "game/puzzle/LevelBuilder.hpp"
#include "game/puzzle/SeatController.hpp"
#include "game/setpieces/SetPieces.hpp"
#include "game/tutorial/Tutorials.hpp"
#include "tests/game/flow/FlowFixture.hpp"

using namespace flowtest;
using game::BoardBox;
using game::CharacterController;

namespace {

// The gap between a bubble and its speaker's face and tag (world units; seats are 1.1 apart, two rows of
// standing passengers 1.35): near, and on a board so crowded that nothing near is clear, still within
// about three seats.
constexpr float kNear = game::CharacterMessage::kNearReach + 0.1f;
constexpr float kFarthest = game::CharacterMessage::kFarReach + 0.1f;
// The share of an empty seat's picture a bubble may cover: its corner's margin.
constexpr float kSeatSliver = 0.1f;

// The picture's drawn box, turned with it.
BoardBox BoxOf(const eng::SpriteRenderer& picture) {
  const eng::Rect r = picture.WorldBounds();
  const float turn = picture.transform().rotation() * eng::kDegToRad;
  const float c = std::abs(std::cos(turn)), s = std::abs(std::sin(turn));
  const float hw = 0.5f * (r.w * c + r.h * s), hh = 0.5f * (r.w * s + r.h * c);
  const eng::Vec2 mid{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  return {{mid.x - hw, mid.y - hh}, {mid.x + hw, mid.y + hh}};
}

// The gap between two boxes (0 when they touch or overlap).
float Gap(const BoardBox& a, const BoardBox& b) {
  const float dx = std::max({0.f, b.min.x - a.max.x, a.min.x - b.max.x});
  const float dy = std::max({0.f, b.min.y - a.max.y, a.min.y - b.max.y});
  return std::sqrt(dx * dx + dy * dy);
}

std::string Name(const CharacterController& c) {
  return c.CharacterData() ? c.CharacterData()->characterName : c.gameObject().name;
}

class BubbleClearance : public FlowFixture {
 protected:
  // Player level n in play; its file read for the stored solution.
  void Open(int n) {
    GoToLevel(n);
    Run(game::GameManager::START_DELAY + 0.1f);
    ASSERT_NE(Level(), nullptr);
    std::vector<game::LevelProblem> problems;
    std::vector<std::string> files;
    game::LoadLevelOrder(eng::Content::Path("levels"), files, problems);
    ASSERT_LE(size_t(n), files.size());
    const game::PeopleTable people = game::LoadPeople(eng::Content::Path("people.json"), problems);
    file_ = {};
    ASSERT_TRUE(game::LoadLevelFile(files[size_t(n) - 1], people, file_, problems));
  }
  game::LevelContainer* Level() const { return gm() ? gm()->CurrentLevelContainer.Get() : nullptr; }
  const game::LevelIndex& Index() const {
    return Level()->gameObject().GetComponent<game::LevelIds>()->index;
  }
  CharacterController* C(const std::string& id) const { return Index().Character(id); }
  game::SeatController* S(const std::string& id) const { return Index().Seat(id); }
  // The first `count` drops of the stored solution, seated at once (a spawned passenger shown first).
  void SeatSolution(size_t count) {
    for (size_t i = 0; i < count && i < file_.solution.size(); ++i) {
      const auto& [who, where] = file_.solution[i];
      CharacterController* c = C(who);
      game::SeatController* s = S(where);
      ASSERT_TRUE(c && s) << who << " " << where;
      c->gameObject().SetActive(true);
      s->PlaceCharacter(c);
    }
    Run(3 * kFrame);
  }
  std::vector<CharacterController*> Shown() const {
    std::vector<CharacterController*> out;
    for (const auto& ref : Level()->activeCharacters)
      if (CharacterController* c = ref.Get(); c && c->gameObject().activeInHierarchy()) out.push_back(c);
    return out;
  }
  // What a player must see on the board besides `speaker`'s bubble, each with what it is.
  std::vector<std::pair<BoardBox, std::string>> MustSee(const CharacterController& speaker) const {
    std::vector<std::pair<BoardBox, std::string>> out;
    for (CharacterController* c : Shown()) {
      out.push_back({game::board_space::ReadablePart(*c), Name(*c) + "'s face or tag"});
      const game::CharacterMessage* m = c->characterMessage.Get();
      if (c != &speaker && m && m->isShown) {
        out.push_back({m->WorldBox(), Name(*c) + "'s bubble"});
        out.push_back({m->TailBox(), Name(*c) + "'s bubble's tail"});
      }
    }
    for (game::LevelProp* prop : world_->FindObjectsOfType<game::LevelProp>())
      if (const eng::SpriteRenderer* p = prop->picture.Get(); p && p->sortingOrder >= 0)
        out.push_back({BoxOf(*p), "the prop " + prop->gameObject().name});
    if (auto* hint = world_->FindObjectOfType<game::VisualHint>()) {
      for (const auto& ref : hint->activeHintIndicators)
        if (eng::GameObject* g = ref.Get(); g && g->activeInHierarchy())
          if (auto* p = g->GetComponent<eng::SpriteRenderer>()) out.push_back({BoxOf(*p), "a hint mark"});
      std::vector<eng::Ref<game::SeatController>> seats = hint->markings.seats;
      seats.push_back(hint->markings.starSeat);
      for (const auto& ref : seats)
        if (game::SeatController* s = ref.Get())
          if (auto* p = s->gameObject().GetComponentInChildren<eng::SpriteRenderer>())
            out.push_back({BoxOf(*p), "the hinted seat " + s->gameObject().name});
    }
    return out;
  }
  // The free seats in play, a drop's targets, as drawn.
  std::vector<std::pair<BoardBox, std::string>> EmptySeats() const {
    std::vector<std::pair<BoardBox, std::string>> out;
    for (const auto& ref : Level()->activeSeats)
      if (game::SeatController* s = ref.Get();
          s && !s->currentCharacter && s->gameObject().activeInHierarchy() && Level()->IsInPlay(s))
        if (auto* p = s->gameObject().GetComponentInChildren<eng::SpriteRenderer>())
          out.push_back({BoxOf(*p), "the empty seat " + s->gameObject().name});
    return out;
  }
  // Whether a box of `size` fits near `speaker` (within the near reach of its face and tag, by a
  // margin) on the board, with a margin clear of everything a player must see and of every empty seat.
  bool ClearNearSpot(const CharacterController& speaker, eng::Vec2 size) const {
    constexpr float kMargin = 0.15f, kStep = 0.1f;
    std::vector<BoardBox> blocking;
    for (const auto& [what, name] : MustSee(speaker)) blocking.push_back(what);
    for (const auto& [what, name] : EmptySeats()) blocking.push_back(what);
    const BoardBox field = game::board_space::Playfield();
    const BoardBox face = game::board_space::ReadablePart(speaker);
    for (float y = field.min.y + kMargin; y + size.y <= field.max.y - kMargin; y += kStep)
      for (float x = field.min.x + kMargin; x + size.x <= field.max.x - kMargin; x += kStep) {
        const BoardBox box{{x, y}, {x + size.x, y + size.y}};
        if (Gap(box, face) > game::CharacterMessage::kNearReach - 2 * kMargin) continue;
        const BoardBox wide{{x - kMargin, y - kMargin}, {x + size.x + kMargin, y + size.y + kMargin}};
        if (std::none_of(blocking.begin(), blocking.end(),
                         [&](const BoardBox& b) { return wide.Overlap(b) > 0; }))
          return true;
      }
    return false;
  }
  // Failures for `speaker`'s open bubble: what it covers, and whether it is far from its speaker. An
  // empty seat counts (more than a sliver of its picture's box, which holds some margin around the seat)
  // where the bubble could have opened near its speaker clear of every seat.
  std::string Faults(const CharacterController& speaker) const {
    const game::CharacterMessage* m = speaker.characterMessage.Get();
    if (!m || !m->isShown) return "no bubble open";
    const BoardBox box = m->WorldBox();
    std::ostringstream out;
    for (const auto& [what, name] : MustSee(speaker)) {
      if (box.Overlap(what) > 1e-4f) out << " covers " << name << ";";
      if (m->TailBox().Overlap(what) > 1e-4f) out << " its tail covers " << name << ";";
    }
    std::string seats;
    for (const auto& [what, name] : EmptySeats())
      if (box.Overlap(what) > kSeatSliver * (what.max.x - what.min.x) * (what.max.y - what.min.y))
        seats += " covers " + name + ";";
    if (!seats.empty() && ClearNearSpot(speaker, box.max - box.min))
      out << seats << " (a near spot clear of every seat was free);";
    const float gap = Gap(box, game::board_space::ReadablePart(speaker));
    if (gap > kFarthest) out << " opens " << gap << " units from its speaker;";
    if (!box.Inside(game::board_space::Playfield())) out << " leaves the board;";
    return out.str();
  }
  game::LevelFile file_;
};

// A hint's wish opens clear of the hint's arrows, its star and the seats they point at (level 31: the
// park's benches below the taxis, passengers standing right under them).
TEST_F(BubbleClearance, AHintedWishKeepsClearOfTheHintsMarksAndTheSeatsTheyPointAt) {
  LaunchAndStart();
  Open(31);
  auto* hint = world_->FindObjectOfType<game::VisualHint>();
  ASSERT_NE(hint, nullptr);
  int hinted = 0;
  for (size_t seated : {size_t(0), size_t(2), size_t(5)}) {
    SCOPED_TRACE(std::to_string(seated) + " seated");
    SeatSolution(seated);
    for (CharacterController* c : Shown()) {
      if (c->SeatController()) continue;
      hint->ShowVisualHintForCharacter(c);
      Run(0.3f);
      ASSERT_TRUE(c->characterMessage->isShown);
      ++hinted;
      EXPECT_EQ(Faults(*c), "") << Name(*c) << "'s hinted wish";
      hint->ClearHintBoosterEffects();
      Run(0.3f);
    }
  }
  EXPECT_GT(hinted, 10);
}

// Props standing on the board are kept clear: level 33's flag beside the bus, level 9's and 16's signs.
TEST_F(BubbleClearance, EveryBubbleKeepsClearOfThePropsStandingOnTheBoard) {
  LaunchAndStart();
  for (int level : {9, 16, 33}) {
    SCOPED_TRACE("level " + std::to_string(level));
    Open(level);
    for (size_t seated : {size_t(0), file_.solution.size() - 1}) {
      SeatSolution(seated);
      for (CharacterController* c : Shown()) {
        c->ShowMessage(c->TextSatisfaction() + " And a few more words to make it wide.");
        Run(0.2f);
        const std::string faults = Faults(*c);
        EXPECT_EQ(faults.find("prop"), std::string::npos)
            << Name(*c) << " (" << seated << " seated):" << faults;
        c->HideMessage();
      }
    }
  }
}

// A bubble opens near its speaker, with its tail on the edge facing the speaker: level 6, a train of
// two columns in the middle, seated one by one by the stored solution, every passenger's wish opened
// after each drop (the far spots were clear, the near ones crowded by the train's passengers).
TEST_F(BubbleClearance, ABubbleOpensNearItsSpeakerWithItsTailTowardsIt) {
  LaunchAndStart();
  Open(6);
  for (size_t seated = 0; seated <= file_.solution.size(); ++seated) {
    SCOPED_TRACE(std::to_string(seated) + " seated");
    SeatSolution(seated);
    for (CharacterController* c : Shown()) {
      for (const game::Requirement& r : Level()->requirements)
        if (r.character.Get() == c) c->ShowMessage(r.description);
      Run(0.2f);
      game::CharacterMessage* bubble = c->characterMessage.Get();
      const BoardBox box = bubble->WorldBox();
      const BoardBox face = game::board_space::ReadablePart(*c);
      EXPECT_LE(Gap(box, face), kNear) << Name(*c) << "'s bubble is far from its speaker";
      EXPECT_LE(game::board_space::Covered(box, game::board_space::BubbleKeepClear(c)), 1e-4f)
          << Name(*c) << "'s bubble covers what must be read";
      // The tail shows, on the bubble's edge, and its tip is nearer the speaker than its base.
      eng::GameObject* tail = bubble->tails[bubble->OpensLeft() ? 0 : 1].Get();
      ASSERT_TRUE(tail && tail->activeInHierarchy()) << Name(*c);
      const eng::Vec3 base = tail->transform().position();
      const eng::Vec3 tip = tail->transform().TransformPoint({0, -0.15f, 0});
      const eng::Vec3 head{(face.min.x + face.max.x) * 0.5f, (face.min.y + face.max.y) * 0.5f, 0};
      EXPECT_LT(eng::Distance(tip, head), eng::Distance(base, head)) << Name(*c) << "'s tail points away";
      c->HideMessage();
    }
  }
}

// Every passenger's longest line on every authored level, at the level's start and with everyone seated
// by the stored solution: opened alone, no bubble covers a face, a name tag or a prop, nor an empty seat
// where a near spot clear of every seat was free, each stays on the board and near its speaker; opened
// while the one before is still open, it covers that one neither.
TEST_F(BubbleClearance, OnEveryAuthoredLevelEveryBubbleIsClearAndNearItsSpeaker) {
  const std::vector<std::string> ids = AuthoredLevelIds();
  LaunchAndStart();
  int opened = 0, near = 0;
  for (size_t n = 1; n <= ids.size(); ++n) {
    Open(int(n));
    for (bool seated : {false, true}) {
      if (seated) SeatSolution(file_.solution.size());
      for (bool pairs : {false, true}) {
        SCOPED_TRACE(ids[n - 1] + (seated ? ", everyone seated" : ", at the start") +
                     (pairs ? ", the one before still open" : ""));
        CharacterController* before = nullptr;
        for (CharacterController* c : Shown()) {
          std::string longest = c->TextSatisfaction();
          for (const game::Requirement& r : Level()->requirements)
            if (r.character.Get() == c && r.description.size() > longest.size()) longest = r.description;
          c->ShowMessage(longest);
          Run(2 * kFrame);
          std::string faults = Faults(*c);
          if (pairs) {
            faults = faults.substr(0, faults.find(" opens "));  // the nearest spots may be the other's
          } else {
            ++opened;
            if (Gap(c->characterMessage->WorldBox(), game::board_space::ReadablePart(*c)) <= kNear) ++near;
          }
          EXPECT_EQ(faults, "") << Name(*c) << ": \"" << longest << "\"";
          if (before) before->HideMessage();
          before = pairs ? c : nullptr;
          if (!pairs) c->HideMessage();
        }
        if (before) before->HideMessage();
        Run(0.2f);
      }
    }
  }
  EXPECT_GT(opened, 700);
  // Only on the most crowded boards (two full vehicles side by side) is the nearest clear spot farther.
  EXPECT_GT(near, opened * 95 / 100) << near << " of " << opened << " bubbles near their speaker";
}

// Two full buses side by side (levels 36 and 40), seated one drop at a time by the stored solution: the
// near spots beside a face are all on another face, yet every wish opens near its speaker (its words
// wrapped narrow between the buses, or over or under a bus), clear of faces and tags.
TEST_F(BubbleClearance, BesideTwoFullBusesEveryBubbleStillOpensNearItsSpeaker) {
  LaunchAndStart();
  for (int level : {36, 40}) {
    Open(level);
    int far = 0, opened = 0;
    std::string where;
    for (size_t seated = 0; seated <= file_.solution.size(); ++seated) {
      SCOPED_TRACE("level " + std::to_string(level) + ", " + std::to_string(seated) + " seated");
      SeatSolution(seated);
      for (CharacterController* c : Shown()) {
        for (const game::Requirement& r : Level()->requirements)
          if (r.character.Get() == c) c->ShowMessage(r.description);
        Run(2 * kFrame);
        ++opened;
        const float gap = Gap(c->characterMessage->WorldBox(), game::board_space::ReadablePart(*c));
        if (gap > kNear) {
          ++far;
          where += " " + Name(*c) + " (" + std::to_string(seated) + " seated) " + std::to_string(gap) + ";";
        }
        EXPECT_EQ(Faults(*c), "") << Name(*c);
        c->HideMessage();
        Run(2 * kFrame);
      }
    }
    EXPECT_EQ(far, 0) << "level " << level << ": " << far << " of " << opened << " far:" << where;
  }
}

// A screen picture's box on the board (world units), `pad` pixels larger on every side.
BoardBox OnBoard(const eng::RectTransform& rect, float pad = 0) {
  eng::Vec2 c[4];
  rect.GetScreenCorners(c);
  const eng::Camera* camera = eng::Camera::main();
  const eng::Vec3 lo = camera->ScreenToWorldPoint({c[0].x - pad, c[0].y - pad, 0});
  const eng::Vec3 hi = camera->ScreenToWorldPoint({c[2].x + pad, c[2].y + pad, 0});
  return {{std::min(lo.x, hi.x), std::min(lo.y, hi.y)}, {std::max(lo.x, hi.x), std::max(lo.y, hi.y)}};
}

// What a tutorial points at stays readable: level 1's guiding hand where it rests (on the passenger it
// drags, and on the free seat it drags it to) and that seat; level 2's finger (with its bob) and the
// snowflake it points a The bubble already open when the pointer appears moves off it, and every
// bubble opened while it shows keeps clear of i
TEST_F(BubbleClearance, BubblesKeepClearOfWhatATutorialPointsAt) {
  struct Case {
    const char* what;
    // Plays until the pointer shows; answers what it points at, each with its name.
    std::function<std::vector<std::pair<BoardBox, std::string>>()> show;
  };
  const std::vector<Case> cases = {
      {"level 1's guiding hand",
       [this] {
         std::vector<std::pair<BoardBox, std::string>> out;
         for (int i = 0; i < 900 && !(gm()->tutorial && gm()->tutorial->activeInHierarchy()); ++i)
           Run(kFrame);
         auto* pointer = world_->FindObjectOfType<game::TutorialOverlayPointer>();
         EXPECT_TRUE(pointer && pointer->hand) << "no hand shown";
         if (!pointer || !pointer->hand) return out;
         const auto* hand = pointer->hand->GetComponent<eng::RectTransform>();
         // Where the hand rests over one round of its drag (the same box two frames running).
         BoardBox last = OnBoard(*hand);
         for (int i = 0; i < 120; ++i) {
           Run(kFrame);
           const BoardBox now = OnBoard(*hand);
           const bool same = now.min == last.min && now.max == last.max;
           if (same &&
               std::none_of(out.begin(), out.end(), [&](const auto& b) { return b.first.min == now.min; }))
             out.push_back({now, "the hand at rest"});
           last = now;
         }
         EXPECT_EQ(out.size(), 2u) << "the hand rests at both ends of its drag";
         // The seat it points at: the free seat under the hand at its second rest.
         for (const auto& [box, name] : EmptySeats())
           if (out.size() == 2 && box.Overlap(out[1].first) > 0)
             out.push_back({box, "the seat the hand points at"});
         EXPECT_EQ(out.size(), 3u) << "the hand points at a free seat";
         return out;
       }},
      {"level 2's finger under the snowflake",
       [this] {
         std::vector<std::pair<BoardBox, std::string>> out;
         GoToLevel(2);
         Restart();
         Run(game::GameManager::START_DELAY + 0.6f + 4.f);
         Tap(Level()->activeCharacters.front().Get());  // the countdown runs: the step shows
         Run(0.1f);
         auto* tutorials = game::InteractiveTutorialManager::Instance.Get();
         EXPECT_TRUE(tutorials && tutorials->IsRunning());
         if (!tutorials || !tutorials->fingerIcon || !tutorials->CurrentStep()) return out;
         const float bob = game::FingerAnimator::kFingerBob * eng::Canvas::scaleFactor();
         out.push_back({OnBoard(*tutorials->fingerIcon, bob), "the finger"});
         out.push_back({OnBoard(*tutorials->CurrentStep()->targetUI), "the snowflake"});
         return out;
       }},
  };
  for (const Case& step : cases) {
    SCOPED_TRACE(step.what);
    LaunchAndStart();
    const auto pointed = step.show();
    ASSERT_FALSE(pointed.empty());
    const BoardBox field = game::board_space::Playfield();
    int onBoard = 0;
    for (const auto& [box, name] : pointed) onBoard += field.Overlap(box) > 0;
    EXPECT_GT(onBoard, 0) << "the pointer reaches over the board";
    auto covers = [&](const CharacterController& who) {
      std::string out;
      const game::CharacterMessage* m = who.characterMessage.Get();
      for (const auto& [box, name] : pointed) {
        if (m->WorldBox().Overlap(box) > 1e-4f) out += " covers " + name + ";";
        if (m->TailBox().Overlap(box) > 1e-4f) out += " its tail covers " + name + ";";
      }
      return out;
    };
    for (CharacterController* c : Shown())
      if (c->characterMessage->isShown) {
        EXPECT_EQ(covers(*c), "") << Name(*c) << "'s bubble open before";
      }
    for (CharacterController* c : Shown()) {
      if (c->characterMessage->isShown) continue;
      std::string longest = c->TextSatisfaction();
      for (const game::Requirement& r : Level()->requirements)
        if (r.character.Get() == c && r.description.size() > longest.size()) longest = r.description;
      c->ShowMessage(longest);
      Run(2 * kFrame);
      EXPECT_EQ(covers(*c), "") << Name(*c) << ": \"" << longest << "\"";
      c->HideMessage();
      Run(0.2f);
    }
  }
}

}  // namespace

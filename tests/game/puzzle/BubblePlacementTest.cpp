// Where a bubble opens on a crowded board: on every authored level, with everyone seated by the stored
// solution, each passenger's longest line opens where it covers no other passenger's face or name tag
// (nor its own) and stays inside the board's part of the screen.
#include <gtest/gtest.h>

#include <functional>

#include "bench/Generated.hpp"
#include "game/puzzle/BoardSpace.hpp"
#include "game/puzzle/CharacterMessage.hpp"
#include "tests/game/puzzle/BoardFixture.hpp"

namespace game::testing {
namespace {

class BubblePlacementTest : public BoardFixture {
 protected:
  // On every authored level, everyone seated by the stored solution, each passenger's longest line
  // opens in turn, the two opened before it still open unless `look` hid them; `look` sees each
  // speaker ("PATH: ID"), its line and the board's part of the screen.
  using Look = std::function<void(const std::string& who, const std::string& line, CharacterController* c,
                                  const BoardBox& field)>;
  void OpenEveryLongestLine(const Look& look) {
    std::vector<LevelProblem> problems;
    std::vector<std::string> files;
    LoadLevelOrder(eng::Content::Path("levels"), files, problems);
    ASSERT_FALSE(files.empty());
    for (const std::string& path : files) {
      LevelFile file;
      ASSERT_TRUE(LoadLevelFile(path, people, file, problems)) << FormatProblems(problems);
      ASSERT_TRUE(Build(file));
      LevelContainer::SetCurrent(container);
      world.Step(kFrame);
      for (const auto& [character, seat] : file.solution) {
        if (CharacterController* c = C(character)) c->gameObject().SetActive(true);  // spawned ones too
        if (S(seat) && C(character)) S(seat)->PlaceCharacter(C(character));
      }
      world.Step(kFrame);
      const BoardBox field = board_space::Playfield();
      std::vector<CharacterController*> open;
      for (const CharacterDef& def : file.characters) {
        CharacterController* c = C(def.id);
        ASSERT_TRUE(c);
        std::string longest = def.textSatisfaction;
        for (const RequirementDef& r : file.requirements)
          if (r.character == def.id && r.description.size() > longest.size()) longest = r.description;
        if (open.size() == 3) {
          open.front()->HideMessage();
          open.erase(open.begin());
        }
        c->ShowMessage(longest);
        open.push_back(c);
        look(path + ": " + def.id, longest, c, field);
      }
      LevelContainer::SetCurrent(nullptr);
      world.Destroy(root);
      world.Step(kFrame);
    }
  }
};

// Places `bubble` by the plain scan of every spot (every box summed), then by the nearest-first search
// over the grid of cells, and expects the same spot: anchor, side, tail, the words' width. Answers
// whether the nearest-first weighing decided every round of the second placement.
bool ExpectSameSpotAsThePlainScan(CharacterMessage* bubble, const std::vector<BoardBox>& keepClear,
                                  const BoardBox& field, eng::Vec3 feet, bool preferLeft,
                                  const std::string& what, const std::vector<BoardBox>& emptySeats = {}) {
  SCOPED_TRACE(what + (preferLeft ? ", left first" : ", right first"));
  board_space::SetPlainCover(true);
  bubble->PlaceClear(keepClear, field, feet, preferLeft, emptySeats);
  board_space::SetPlainCover(false);
  const eng::Vec3 plainAt = bubble->OffsetFromSpeaker();
  const bool plainLeft = bubble->OpensLeft();
  const BoardBox plainTail = bubble->TailBox();
  const eng::Vec2 plainSize = bubble->backgroundSize();
  const long scannedBefore = CharacterMessage::Tally().scanned;
  bubble->PlaceClear(keepClear, field, feet, preferLeft, emptySeats);
  EXPECT_EQ(bubble->OffsetFromSpeaker(), plainAt);
  EXPECT_EQ(bubble->OpensLeft(), plainLeft);
  EXPECT_EQ(bubble->TailBox().min, plainTail.min);
  EXPECT_EQ(bubble->TailBox().max, plainTail.max);
  EXPECT_EQ(bubble->backgroundSize(), plainSize) << "the same words' width (narrowed or not)";
  return CharacterMessage::Tally().scanned == scannedBefore;
}

TEST_F(BubblePlacementTest, EveryBubbleOnEveryAuthoredBoardCoversNoFaceOrTag) {
  OpenEveryLongestLine(
      [](const std::string& who, const std::string& line, CharacterController* c, const BoardBox& field) {
        const BoardBox box = c->characterMessage.Get()->WorldBox();
        EXPECT_FLOAT_EQ(board_space::Covered(box, board_space::KeepClear(c)), 0.f)
            << who << "'s bubble \"" << line << "\" covers a face or a name tag";
        EXPECT_TRUE(box.Inside(field)) << who << "'s bubble leaves the board";
        c->HideMessage();
      });
}

// An open bubble whose speaker moves keeps its words but not its old spot: shown again after a drop,
// or come to rest after being carried (a drag, a set piece), it is placed again clear of every face,
// tag and other bubble. The move puts the bubble's old spot right on another passenger's face.
TEST_F(BubblePlacementTest, AnOpenBubbleIsPlacedAgainWhenItsSpeakerHasMoved) {
  struct Case {
    const char* name;
    bool showAgain;  // the same words asked for again at once (a drop); else left to come to rest
    int frames;      // frames run after the move before the check
  };
  const Case cases[] = {
      {"shown again after the move", true, 0},
      {"carried and come to rest", false, CharacterMessage::kRestFrames + 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(Build());
    LevelContainer::SetCurrent(container);
    world.Step(kFrame);
    CharacterController* speaker = C("a");
    CharacterController* other = C("l");
    ASSERT_TRUE(speaker && other);
    speaker->ShowMessage("Next to Leo, please");
    other->ShowMessage("I want a ride to myself");
    world.Step(kFrame);
    CharacterMessage* bubble = speaker->characterMessage.Get();
    ASSERT_FLOAT_EQ(board_space::Covered(bubble->WorldBox(), board_space::KeepClear(speaker)), 0.f);

    // The bubble's anchor, at its offset, lands on the middle of the other passenger's face.
    const eng::Vec3 face = other->transform().position() + eng::Vec3{0, 0.7f, 0};
    speaker->transform().SetPosition(face - bubble->OffsetFromSpeaker());
    world.Step(kFrame);
    EXPECT_GT(board_space::Covered(bubble->WorldBox(), board_space::KeepClear(speaker)), 0.f)
        << "moving, the bubble keeps its offset (and covers the face for now)";

    if (k.showAgain) speaker->ShowMessage("Next to Leo, please");
    for (int i = 0; i < k.frames; ++i) world.Step(kFrame);
    EXPECT_TRUE(bubble->isShown);
    EXPECT_FLOAT_EQ(board_space::Covered(bubble->WorldBox(), board_space::KeepClear(speaker)), 0.f)
        << "placed again clear of faces, tags and the other bubble";
    EXPECT_TRUE(bubble->WorldBox().Inside(board_space::Playfield()));

    // Resting where it was placed, it stays put: no placement every frame.
    const eng::Vec3 placed = bubble->OffsetFromSpeaker();
    for (int i = 0; i < 10; ++i) world.Step(kFrame);
    EXPECT_EQ(bubble->OffsetFromSpeaker(), placed);
    LevelContainer::SetCurrent(nullptr);
    world.Destroy(root);
    world.Step(kFrame);
  }
}

// The bubble's search sums the keep-clear boxes through a grid of cells and weighs the spots nearest
// first, stopping at the first that covers nothing when nothing as near covers a sliver; on a crowded
// generated board it picks, for every passenger and either side first, exactly the spot the plain scan
// of every spot (summing every box) picks: with every passenger's bubble open (few clear spots, many
// slivers) and with only the speaker's (clear spots near most heads).
TEST_F(BubblePlacementTest, TheGridBackedSearchPicksThePlainSearchsSpotOnACrowdedBoard) {
  struct Case {
    const char* name;
    bool everyBubbleOpen;
  };
  for (const Case& test : {Case{"every bubble open", true}, Case{"only the speaker's bubble open", false}}) {
    SCOPED_TRACE(test.name);
    const LevelFile file = benchbits::GeneratedLevel(100, 3, people);
    ASSERT_TRUE(Build(file));
    LevelContainer::SetCurrent(container);
    world.Step(kFrame);
    for (size_t i = 2; i < file.characters.size(); ++i)  // seated in order, ten to a bus
      if (SeatController* seat = S(file.areas[i / 10].seats[i % 10].id))
        seat->PlaceCharacter(C(file.characters[i].id));
    world.Step(kFrame);
    std::vector<CharacterController*> speakers;
    for (const auto& ref : container->activeCharacters)
      if (CharacterController* c = ref.Get()) speakers.push_back(c);
    auto open = [](CharacterController* c) { c->ShowMessage("Somewhere next to the window, please"); };
    if (test.everyBubbleOpen)
      for (CharacterController* c : speakers) open(c);
    world.Step(kFrame);
    const BoardBox field = board_space::Playfield();
    int onField = 0, movedOffTheHead = 0, decidedNearestFirst = 0;
    for (CharacterController* c : speakers) {
      if (field.Overlap(board_space::ReadablePart(*c)) <= 0) continue;
      ++onField;
      if (!test.everyBubbleOpen) open(c);
      CharacterMessage* bubble = c->characterMessage.Get();
      ASSERT_TRUE(bubble && bubble->isShown);
      for (bool preferLeft : {false, true}) {
        const eng::Vec3 feet = c->transform().position();
        if (ExpectSameSpotAsThePlainScan(bubble, board_space::KeepClear(c), field, feet, preferLeft,
                                         c->gameObject().name))
          ++decidedNearestFirst;
        if (eng::Distance(bubble->OffsetFromSpeaker(), CharacterMessage::kOverHead) > 0.5f) ++movedOffTheHead;
      }
      if (!test.everyBubbleOpen) c->HideMessage();
    }
    board_space::SetPlainCover(false);
    EXPECT_GT(onField, 10) << "the board's part of the screen is crowded";
    EXPECT_GT(movedOffTheHead, 10) << "most bubbles had to look for a spot";
    if (!test.everyBubbleOpen) {
      EXPECT_GT(decidedNearestFirst, 0) << "some were decided nearest first";
    }
    LevelContainer::SetCurrent(nullptr);
    world.Destroy(root);
    world.Step(kFrame);
  }
}

// The nearest-first search against the plain scan on hand-made things to keep clear around one
// speaker's head: where the nearest clear spot is near, far, on the other side only, or nowhere, and
// where spots cover only slivers, of every size about the scan's 1e-4 tolerance (which takes the
// smallest as clear and lets those in between displace each other), over the bubble or where its tail
// goes, one or a field of them; boxes touching the bubble's edges. Where the speaker stands, upright
// and turned (its face and tag below or beside the spot over its head), and with the spot over the
// head on a spot of the grid (two equal spots, the first in order wins).
TEST_F(BubblePlacementTest, TheNearestFirstSearchPicksThePlainScansSpotAroundHandMadeBoxes) {
  ASSERT_TRUE(Build());
  LevelContainer::SetCurrent(container);
  world.Step(kFrame);
  CharacterController* speaker = C("m");
  ASSERT_TRUE(speaker);
  speaker->ShowMessage("Somewhere next to the window, please");
  world.Step(kFrame);
  CharacterMessage* bubble = speaker->characterMessage.Get();
  ASSERT_TRUE(bubble && bubble->isShown);
  // The open bubble's box relative to its anchor, as placed over the head.
  bubble->PlaceClear({}, board_space::Playfield(), speaker->transform().position(), false);
  const BoardBox world0 = bubble->WorldBox();
  const eng::Vec3 anchor = bubble->transform().position();
  const BoardBox own{{world0.min.x - anchor.x, world0.min.y - anchor.y},
                     {world0.max.x - anchor.x, world0.max.y - anchor.y}};
  ASSERT_FALSE(own.Empty());

  struct Frame {
    const char* name;
    BoardBox field;
    eng::Vec3 feet;
    float turned = 0;  // degrees the speaker is turned (its face and tag with it; the bubble upright)
  };
  // -4.5 + 30 x 0.15 is 0 in floats: the spot over feet (0, -1.3) is the grid's spot (30, 30).
  const Frame frames[] = {
      {"where the speaker stands", board_space::Playfield(), speaker->transform().position()},
      {"over a spot of the grid", BoardBox{{-4.5f, -4.5f}, {4.5f, 8.f}}, eng::Vec3{0, -1.3f, 0}},
      {"turned upside down", board_space::Playfield(), speaker->transform().position(), 180},
      {"turned on its side", board_space::Playfield(), speaker->transform().position(), 90},
  };
  const long nearestFirstBefore = CharacterMessage::Tally().nearestFirst;
  const long scannedBefore = CharacterMessage::Tally().scanned;
  for (const Frame& frame : frames) {
    SCOPED_TRACE(frame.name);
    speaker->transform().SetRotation(frame.turned);
    const BoardBox field = frame.field;
    const eng::Vec3 feet = frame.feet;
    const eng::Vec2 home{feet.x, feet.y + CharacterMessage::kOverHead.y};
    auto around = [&](float x0, float y0, float x1, float y1) {
      return BoardBox{{home.x + x0, home.y + y0}, {home.x + x1, home.y + y1}};
    };
    // A sliver of `area` (0.01 tall) at (x, y) from the spot over the head.
    auto sliver = [&](float x, float y, float area) { return around(x, y, x + area / 0.01f, y + 0.01f); };
    // Slivers of `area` every `step` units in a square of `half` about the spot over the head.
    auto sprinkle = [&](float half, float step, float area) {
      std::vector<BoardBox> out;
      for (float y = -half; y <= half; y += step)
        for (float x = -half; x <= half; x += step) out.push_back(sliver(x, y, area));
      return out;
    };
    auto with = [](std::vector<BoardBox> a, const std::vector<BoardBox>& b) {
      a.insert(a.end(), b.begin(), b.end());
      return a;
    };
    const BoardBox block = around(-0.5f, -0.2f, 0.5f, 0.6f);
    const BoardBox bubbleOverHead{{home.x + own.min.x, home.y + own.min.y},
                                  {home.x + own.max.x, home.y + own.max.y}};
    // Right-opening anchors left of and below (-0.52, -0.52) from the spot over the head are clear of
    // it: the nearest clear ones, 0.6 left of and 0.6 under that spot, are equally dear.
    const BoardBox corner = around(-0.52f + own.max.x, -0.52f + own.max.y, 6 + own.min.x, 6 + own.min.y);
    ASSERT_FALSE(corner.Empty());
    struct Case {
      std::string name;
      std::vector<BoardBox> keepClear;
      bool nearestFirst = false;      // decided by the nearest-first weighing alone
      std::vector<BoardBox> seats{};  // empty seats (dearer to cover, never as bad as a face)
    };
    const BoardBox seatOverHead = around(-0.3f, 0.4f, 0.3f, 1.f);
    std::vector<Case> cases = {
        {"nothing to keep clear", {}, true},
        {"a sliver over the head", {around(0.02f, 0.3f, 0.025f, 0.31f)}},
        {"a block over the head", {block}, true},
        {"a box where the tail goes (none there, for a price)",
         {around(-0.05f, -0.05f, 0.05f, -0.01f)},
         true},
        {"a corner walled off: two spots as near", {corner}, true},
        {"a wide wall over the head", {around(-6, -0.6f, 6, 1.f)}},
        {"the left half walled off", {BoardBox{field.min, {home.x + 0.2f, field.max.y}}}},
        {"a wall and a sliver nearer than the gap",
         {around(-6, -0.6f, 6, 1.f), around(-0.01f, 1.2f, 0.f, 1.205f)}},
        {"everything covered", {field}},
        {"a wall with a window far out",
         {around(-9, -0.6f, 9, 2.4f), around(-9, 2.4f, 2.f, 9),
          around(2.f + own.max.x - own.min.x + 0.3f, 2.4f, 9, 9)}},
        {"boxes touching the bubble over the head on three sides",
         {BoardBox{{bubbleOverHead.max.x, bubbleOverHead.min.y},
                   {bubbleOverHead.max.x + 1, bubbleOverHead.max.y}},
          BoardBox{{bubbleOverHead.min.x - 1, bubbleOverHead.min.y},
                   {bubbleOverHead.min.x, bubbleOverHead.max.y}},
          BoardBox{{bubbleOverHead.min.x, bubbleOverHead.max.y},
                   {bubbleOverHead.max.x, bubbleOverHead.max.y + 1}}}},
        {"a field of tiny slivers", sprinkle(2.f, 0.37f, 1e-6f), true},
        {"an empty seat over the head", {}, true, {seatOverHead}},
        {"a block and empty seats all around",
         {block},
         false,
         {seatOverHead, around(-3, -1, -0.6f, 2), around(0.6f, -1, 3, 2), around(-3, 2, 3, 4)}},
        {"empty seats wherever the bubble goes", {}, false, {field}},
        {"a sliver and an empty seat over the head", {sliver(0.02f, 0.3f, 1e-6f)}, true, {seatOverHead}},
        {"a field of slivers the tolerance chains", sprinkle(2.f, 0.37f, 0.9e-4f)},
        {"a block in a field of slivers the tolerance chains", with({block}, sprinkle(2.5f, 0.29f, 0.6e-4f))},
    };
    for (float area : {1e-6f, 3e-5f, 4e-5f, 6e-5f, 1e-4f, 1.2e-4f, 1.6e-4f, 1.7e-4f, 3e-4f}) {
      const std::string size = std::to_string(area);
      cases.push_back({"a sliver of " + size + " over the head", {sliver(0.02f, 0.3f, area)}});
      cases.push_back({"a sliver of " + size + " where the tail goes", {sliver(-0.01f, -0.03f, area)}});
      cases.push_back({"a block and a sliver of " + size + " beside it", {block, sliver(0.6f, 0.1f, area)}});
    }
    for (const Case& test : cases)
      for (bool preferLeft : {false, true}) {
        const bool early = ExpectSameSpotAsThePlainScan(bubble, test.keepClear, field, feet, preferLeft,
                                                        test.name, test.seats);
        EXPECT_TRUE(early || !test.nearestFirst) << test.name << " is decided nearest first";
      }
  }
  speaker->transform().SetRotation(0);
  EXPECT_GT(CharacterMessage::Tally().nearestFirst, nearestFirstBefore) << "some decided nearest first";
  EXPECT_GT(CharacterMessage::Tally().scanned, scannedBefore) << "some by the scan of every spot";
  LevelContainer::SetCurrent(nullptr);
}

// On every authored level, everyone seated by the stored solution, each passenger's longest line
// opens in turn with the two before it still open, so that the board is crowded with bubbles (far
// rounds, narrowed words): the nearest-first search picks the plain scan's spot for every one, either
// side first, among exactly what the game asks it to keep clear (faces, tags, bubbles, props).
TEST_F(BubblePlacementTest, TheNearestFirstSearchPicksThePlainScansSpotOnEveryAuthoredLevel) {
  const long nearestFirstBefore = CharacterMessage::Tally().nearestFirst;
  OpenEveryLongestLine(
      [](const std::string& who, const std::string&, CharacterController* c, const BoardBox& field) {
        CharacterMessage* bubble = c->characterMessage.Get();
        const BoardBox reach = bubble->Reach(field);
        for (bool preferLeft : {false, true})
          ExpectSameSpotAsThePlainScan(bubble, board_space::BubbleKeepClear(c, reach), field,
                                       c->transform().position(), preferLeft, who,
                                       board_space::EmptySeats(reach));
      });
  EXPECT_GT(CharacterMessage::Tally().nearestFirst, nearestFirstBefore);
}

}  // namespace
}  // namespace game::testing

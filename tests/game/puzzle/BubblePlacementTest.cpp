// Where a bubble opens on a crowded board: on every authored level, with everyone seated by the stored
// solution, each passenger's longest line opens where it covers no other passenger's face or name tag
// (nor its own) and stays inside the board's part of the screen.
#include <gtest/gtest.h>

#include "bench/Generated.hpp"
#include "game/puzzle/BoardSpace.hpp"
#include "game/puzzle/CharacterMessage.hpp"
#include "tests/game/puzzle/BoardFixture.hpp"

namespace game::testing {
namespace {

using BubblePlacementTest = BoardFixture;

TEST_F(BubblePlacementTest, EveryBubbleOnEveryAuthoredBoardCoversNoFaceOrTag) {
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
    for (const CharacterDef& def : file.characters) {
      CharacterController* c = C(def.id);
      ASSERT_TRUE(c);
      std::string longest = def.textSatisfaction;
      for (const RequirementDef& r : file.requirements)
        if (r.character == def.id && r.description.size() > longest.size()) longest = r.description;
      c->ShowMessage(longest);
      CharacterMessage* bubble = c->characterMessage.Get();
      const BoardBox box = bubble->WorldBox();
      EXPECT_FLOAT_EQ(board_space::Covered(box, board_space::KeepClear(c)), 0.f)
          << path << ": " << def.id << "'s bubble \"" << longest << "\" covers a face or a name tag";
      EXPECT_TRUE(box.Inside(field)) << path << ": " << def.id << "'s bubble leaves the board";
      c->HideMessage();
    }
    LevelContainer::SetCurrent(nullptr);
    world.Destroy(root);
    world.Step(kFrame);
  }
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
    int onField = 0, movedOffTheHead = 0;
    for (CharacterController* c : speakers) {
      if (field.Overlap(board_space::ReadablePart(*c)) <= 0) continue;
      ++onField;
      if (!test.everyBubbleOpen) open(c);
      CharacterMessage* bubble = c->characterMessage.Get();
      ASSERT_TRUE(bubble && bubble->isShown);
      for (bool preferLeft : {false, true}) {
        const eng::Vec3 feet = c->transform().position();
        board_space::SetPlainCover(true);
        bubble->PlaceClear(board_space::KeepClear(c), field, feet, preferLeft);
        const eng::Vec3 plainAt = bubble->OffsetFromSpeaker();
        const bool plainLeft = bubble->OpensLeft();
        board_space::SetPlainCover(false);
        bubble->PlaceClear(board_space::KeepClear(c), field, feet, preferLeft);
        EXPECT_EQ(bubble->OffsetFromSpeaker(), plainAt)
            << c->gameObject().name << " preferLeft " << preferLeft;
        EXPECT_EQ(bubble->OpensLeft(), plainLeft) << c->gameObject().name;
        if (eng::Distance(plainAt, CharacterMessage::kOverHead) > 0.5f) ++movedOffTheHead;
      }
      if (!test.everyBubbleOpen) c->HideMessage();
    }
    board_space::SetPlainCover(false);
    EXPECT_GT(onField, 10) << "the board's part of the screen is crowded";
    EXPECT_GT(movedOffTheHead, 10) << "most bubbles had to look for a spot";
    LevelContainer::SetCurrent(nullptr);
    world.Destroy(root);
    world.Step(kFrame);
  }
}

// The nearest-first search against the plain scan on hand-made things to keep clear around one
// speaker's head: where the nearest clear spot is near, far, on the other side only, or nowhere, and
// where the spot over the head covers only a sliver (which the scan takes as clear, so it stays there).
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
  const BoardBox field = board_space::Playfield();
  const eng::Vec3 feet = speaker->transform().position();
  const eng::Vec2 home{feet.x, feet.y + CharacterMessage::kOverHead.y};
  auto around = [&](float x0, float y0, float x1, float y1) {
    return BoardBox{{home.x + x0, home.y + y0}, {home.x + x1, home.y + y1}};
  };
  struct Case {
    const char* name;
    std::vector<BoardBox> keepClear;
  };
  const std::vector<Case> cases = {
      {"nothing to keep clear", {}},
      {"a sliver over the head", {around(0.02f, 0.3f, 0.025f, 0.31f)}},
      {"a block over the head", {around(-0.5f, -0.2f, 0.5f, 0.6f)}},
      {"a wide wall over the head", {around(-6, -0.6f, 6, 1.f)}},
      {"the left half walled off", {BoardBox{field.min, {home.x + 0.2f, field.max.y}}}},
      {"a wall and a sliver nearer than the gap",
       {around(-6, -0.6f, 6, 1.f), around(-0.01f, 1.2f, 0.f, 1.205f)}},
      {"everything covered", {field}},
  };
  for (const Case& test : cases)
    for (bool preferLeft : {false, true}) {
      SCOPED_TRACE(std::string(test.name) + (preferLeft ? ", left first" : ", right first"));
      board_space::SetPlainCover(true);
      bubble->PlaceClear(test.keepClear, field, feet, preferLeft);
      const eng::Vec3 plainAt = bubble->OffsetFromSpeaker();
      const bool plainLeft = bubble->OpensLeft();
      board_space::SetPlainCover(false);
      bubble->PlaceClear(test.keepClear, field, feet, preferLeft);
      EXPECT_EQ(bubble->OffsetFromSpeaker(), plainAt);
      EXPECT_EQ(bubble->OpensLeft(), plainLeft);
    }
  LevelContainer::SetCurrent(nullptr);
}

}  // namespace
}  // namespace game::testing

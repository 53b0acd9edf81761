// Where a bubble opens on a crowded board: on every authored level, with everyone seated by the stored
// solution, each passenger's longest line opens where it covers no other passenger's face or name tag
// (nor its own) and stays inside the board's part of the screen.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace game::testing

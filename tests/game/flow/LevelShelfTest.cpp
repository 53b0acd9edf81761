// The shelf's check of the files not played yet, where background jobs run between frames (the
// browser): one file a step, so no frame reads every level; the same findings as a check in one go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/BackgroundWork.hpp"
#include "engine/core/World.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/flow/LevelShelf.hpp"
#include "game/puzzle/LevelContainer.hpp"

namespace {

const std::string kContent = std::string(SEATMATES_SOURCE_DIR) + "/content";

class LevelShelfSteps : public ::testing::Test {
 protected:
  void SetUp() override { eng::BackgroundWork::SetThreadless(true); }
  void TearDown() override {
    eng::BackgroundWork::WaitIdle();
    eng::BackgroundWork::SetThreadless(false);
  }
};

TEST_F(LevelShelfSteps, TheBackgroundCheckReadsOneFileAStepAndFindsTheBrokenOne) {
  std::vector<game::LevelProblem> problems;
  game::PeopleTable people = game::LoadPeople(kContent + "/people.json", problems);
  std::vector<std::string> files;
  ASSERT_TRUE(game::LoadLevelOrder(kContent + "/levels", files, problems));
  ASSERT_GE(files.size(), 4u);
  files.resize(4);
  files[2] = kContent + "/levels/no-such-level.json";  // refused when read
  game::LevelShelf shelf = game::LevelShelf::FromOrder(files, people);
  ASSERT_NE(shelf.Layout(1), nullptr);  // the level in play, read at once

  shelf.CheckOthersInBackground();
  EXPECT_EQ(eng::BackgroundWork::Queued(), 1u);
  for (int step = 1; step <= 3; ++step) {
    eng::BackgroundWork::RunFor(0);  // one step
    shelf.TakeInChecked();
    const std::vector<game::LevelShelf::Refusal> refused = shelf.TakeUnreported();
    // Layouts 2, 3, 4 are read in that order, one each step; 3 is the missing file.
    EXPECT_EQ(refused.size(), step == 2 ? 1u : 0u) << "step " << step;
    if (step == 2 && !refused.empty()) {
      EXPECT_EQ(refused[0].file, files[2]);
    }
  }
  EXPECT_EQ(eng::BackgroundWork::Queued(), 0u) << "the check ends with the last file";
  EXPECT_NE(shelf.Layout(2), nullptr);
  EXPECT_EQ(shelf.Layout(3), nullptr);
  EXPECT_NE(shelf.Layout(4), nullptr);
  shelf.WaitForCheck();  // has ended: returns at once
}

// A long play keeps the templates of the few layouts asked for last, not one of every level it passed;
// a layout asked for again is made again from its file, the same level with the same first frame.
TEST(LevelShelfKept, KeepsTheLatestTemplatesAndMakesAnOlderOneAgain) {
  std::vector<game::LevelProblem> problems;
  game::PeopleTable people = game::LoadPeople(kContent + "/people.json", problems);
  std::vector<std::string> files;
  ASSERT_TRUE(game::LoadLevelOrder(kContent + "/levels", files, problems));
  const int count = game::LevelShelf::kKeptLayouts + 3;
  ASSERT_GE(files.size(), size_t(count));
  files.resize(size_t(count));
  game::LevelShelf shelf = game::LevelShelf::FromOrder(files, people);
  auto firstTexts = [&](int layout) {
    std::vector<std::string> out;
    if (const auto* first = shelf.FirstFrameOf(layout))
      for (const auto& t : first->texts) out.push_back(t.text);
    return out;
  };
  auto levelId = [&](int layout) {
    eng::World world;
    const eng::Template* tmpl = shelf.Layout(layout);
    eng::GameObject* root = tmpl ? world.Instantiate(*tmpl) : nullptr;
    auto* container = root ? root->GetComponent<game::LevelContainer>() : nullptr;
    return container ? container->levelData.levelId : std::string("none");
  };
  const std::string firstId = levelId(1);
  const std::vector<std::string> texts = firstTexts(1);
  ASSERT_FALSE(texts.empty());
  for (int layout = 2; layout <= count; ++layout) {
    ASSERT_NE(shelf.Layout(layout), nullptr) << "layout " << layout;
    EXPECT_LE(shelf.MadeLayouts(), game::LevelShelf::kKeptLayouts) << "after layout " << layout;
  }
  EXPECT_EQ(shelf.FirstFrameOf(1), nullptr) << "layout 1's template is still kept";
  EXPECT_NE(shelf.FirstFrameOf(count), nullptr);
  EXPECT_EQ(levelId(1), firstId);
  EXPECT_EQ(firstTexts(1), texts);
  EXPECT_EQ(shelf.MadeLayouts(), game::LevelShelf::kKeptLayouts);
  // The one asked for again is the latest: the oldest of the others went.
  EXPECT_EQ(shelf.FirstFrameOf(count - game::LevelShelf::kKeptLayouts + 1), nullptr);
  EXPECT_NE(shelf.FirstFrameOf(count - 1), nullptr);
}

}  // namespace

// The shelf's check of the files not played yet, where background jobs run between frames (the
// browser): one file a step, so no frame reads every level; the same findings as a check in one go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/BackgroundWork.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/flow/LevelShelf.hpp"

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

}  // namespace

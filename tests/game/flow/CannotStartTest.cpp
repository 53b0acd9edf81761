// A game scene without a playable level says so and reports it, so the app can end non-zero.
#include <fstream>

#include "game/scene/GameScene.hpp"
#include "tests/game/flow/FlowFixture.hpp"

using namespace flowtest;

// Launches the scene with three unusable people files and then with the override cleared, checking
// the no-level flag and gm() after each launch. All launches share one fixture, so the flag has to
// be set anew each time.
TEST_F(FlowFixture, ABrokenPeopleFileLeavesNoLevelAndTheSceneSaysItCannotStart) {
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {{"not json", "[{\"id\": "}, {"empty", "[]"}, {"not a list", "{\"id\": \"ana\"}"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / "people.json";
    std::ofstream(file) << c.text;
    config_.peopleFile = file.string();
    // A new capture for each case, so an earlier case's message cannot satisfy this one's checks.
    eng::LogCapture log;
    Launch();
    EXPECT_TRUE(game::GameSceneHasNoLevel());
    EXPECT_EQ(gm(), nullptr) << "nothing of the level flow starts";
    EXPECT_TRUE(log.Contains("No level could be loaded: the game cannot start", eng::LogLevel::Error));
    EXPECT_TRUE(log.Contains(file.string(), eng::LogLevel::Error)) << "the message names the file";
  }
  config_.peopleFile.clear();
  Launch();
  EXPECT_FALSE(game::GameSceneHasNoLevel()) << "the flag follows the last build";
  EXPECT_NE(gm(), nullptr);
}

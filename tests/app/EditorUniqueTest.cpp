// "Make it unique" as a designer uses it through the runner's editor command: from a new level of eight
// passengers without a wish in two areas, "makeUnique" then "accept", round after round, until it has
// nothing more to propose; by then the level has one binding seating, and at no point does a passenger
// hold two wishes (a passenger's bubble tells one wish, and the hint reads that one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "support/RunGame.hpp"

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::RunGame;
using testsupport::TempDir;

namespace {

// The two areas as the toolbar adds them, named as a designer tells alike ones apart.
struct TwoAreas {
  const char* name;
  json left, right;  // {look, name, variant?}
};

void PrintTo(const TwoAreas& level, std::ostream* os) { *os << level.name; }

class MakeItUnique : public ::testing::TestWithParam<TwoAreas> {};

std::string Op(const json& op) { return "editor " + op.dump() + "\n"; }

// More rounds than it needs: one a passenger, and a few to spare for replacements.
constexpr int kRounds = 12;

TEST_P(MakeItUnique, LeadsEightPassengersWithoutAWishToOneBindingSeatingOneWishEach) {
  const TwoAreas& areas = GetParam();
  const fs::path dir = TempDir(std::string("editor-unique-") + areas.name);
  std::string script = Op({{"op", "new"}, {"levelId", areas.name}});
  json left = areas.left, right = areas.right;
  left["op"] = right["op"] = "addArea";
  left["position"] = {-2, 2};
  right["position"] = {2, 2};
  script += Op(left) + Op(right);
  const char* people[] = {"ana", "leo", "minh", "lan", "ana", "leo", "minh", "lan"};
  for (int i = 0; i < 8; ++i)
    script += Op({{"op", "addPassenger"}, {"person", people[i]}, {"position", {-3.5 + i, -6.2}}});
  script += Op({{"op", "panel"}});
  // After the last proposal the accepts answer errors (nothing to accept); the run goes on.
  for (int round = 0; round < kRounds; ++round)
    script += Op({{"op", "makeUnique"}}) + Op({{"op", "accept"}}) + Op({{"op", "panel"}}) + "state\n";
  const std::string file = (dir / (std::string(areas.name) + ".json")).string();
  script += Op({{"op", "save"}, {"path", file}}) + Op({{"op", "addToOrder"}, {"dir", dir.string()}});
  const auto run = RunGame(script + "quit\n", "--scene Editor --data-dir '" + (dir / "data").string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.errors;

  std::vector<json> proposals, panels, levels;
  for (const json& line : run.Json()) {
    if (line.contains("scene")) {
      levels.push_back(line["editor"]["level"]);
    } else if (line.contains("editor") && line["editor"].contains("proposal")) {
      proposals.push_back(line["editor"]["proposal"]);
    } else if (line.contains("editor") && line["editor"].contains("panel")) {
      panels.push_back(line["editor"]["panel"]);
    }
  }
  ASSERT_EQ(proposals.size(), size_t{kRounds});
  ASSERT_EQ(panels.size(), size_t{kRounds} + 1);
  ASSERT_EQ(levels.size(), size_t{kRounds});
  EXPECT_EQ(panels[0]["bindingSeatings"], 1) << "nobody binds: the one seating of nobody";

  size_t rounds = 0;  // proposals until the first null
  while (rounds < proposals.size() && !proposals[rounds].is_null()) ++rounds;
  ASSERT_GT(rounds, 0u) << "a first wish for someone, though the count was 1";
  ASSERT_LT(rounds, size_t{kRounds}) << "it keeps proposing: " << proposals.back().dump();
  for (size_t r = rounds; r < proposals.size(); ++r)
    EXPECT_TRUE(proposals[r].is_null()) << "once done, nothing more: " << proposals[r].dump();

  for (size_t r = 0; r < rounds; ++r) {
    SCOPED_TRACE("round " + std::to_string(r));
    const json& p = proposals[r];
    const json& before = r == 0 ? json::array() : levels[r - 1]["requirements"];
    const json& after = levels[r]["requirements"];
    // A first wish for a passenger who has none, else one in place of theirs.
    std::map<std::string, int> had;
    for (const json& w : before) ++had[w["character"].get<std::string>()];
    const std::string who = p["character"];
    EXPECT_EQ(p.contains("replaces"), had.count(who) > 0) << p.dump();
    EXPECT_EQ(p["bindingBefore"], panels[r]["bindingSeatings"]);
    // Accepted: the panel's count is the proposal's, and nobody holds two wishes.
    EXPECT_TRUE(panels[r + 1]["clearable"]);
    EXPECT_EQ(panels[r + 1]["bindingSeatings"], p["bindingSeatings"]);
    std::map<std::string, int> has;
    for (const json& w : after) EXPECT_EQ(++has[w["character"].get<std::string>()], 1) << after.dump();
    EXPECT_EQ(has.size(), had.size() + (had.count(who) ? 0 : 1));
  }

  const json& last = panels[rounds];
  EXPECT_TRUE(last["clearable"]);
  EXPECT_EQ(last["bindingSeatings"], 1) << last.dump();
  EXPECT_FALSE(last["bindingMore"]);
  EXPECT_EQ(levels[rounds - 1]["requirements"].size(), 8u) << "everyone was given a wish";
  // The wordings it suggested hold up to the checks the authored levels pass.
  const std::string check = "python3 '" + std::string(SEATMATES_SOURCE_DIR) +
                            "/scripts/wish_wordings.py' --check '" + dir.string() + "'";
  EXPECT_EQ(std::system(check.c_str()), 0) << levels[rounds - 1]["requirements"].dump();
  fs::remove_all(dir);
}

const TwoAreas kLevels[] = {
    {"two_taxis",
     {{"look", "taxi"}, {"name", "Red taxi"}, {"variant", "red"}},
     {{"look", "taxi"}, {"name", "Blue taxi"}, {"variant", "blue"}}},
    {"taxi_and_bus", {{"look", "taxi"}, {"name", "Taxi"}}, {{"look", "bus"}, {"name", "Bus"}}},
    {"two_parks", {{"look", "zone"}, {"name", "Left park"}}, {{"look", "zone"}, {"name", "Right park"}}},
};

INSTANTIATE_TEST_SUITE_P(TwoAreaLevels, MakeItUnique, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<TwoAreas>& level) { return level.param.name; });

}  // namespace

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

// The line under the toolbar says for whom the proposal is, what it asks in plain words, what it
// replaces, and the ways it leaves against the ways now.
TEST(MakeItUniqueOnScreen, TheProposalLineSaysForWhomWhatAndWhichWishItReplaces) {
  const fs::path dir = TempDir("editor-unique-line");
  std::string script = Op({{"op", "new"}, {"levelId", "line"}});
  script += Op(
      {{"op", "addArea"}, {"look", "taxi"}, {"position", {-2, 2}}, {"name", "Red taxi"}, {"variant", "red"}});
  script += Op({{"op", "addArea"},
                {"look", "taxi"},
                {"position", {2, 2}},
                {"name", "Blue taxi"},
                {"variant", "blue"}});
  for (const char* person : {"ana", "leo", "minh"})
    script += Op({{"op", "addPassenger"}, {"person", person}, {"position", {0, -6.2}}});
  // Nobody has a wish yet, then Ana has one.
  script += Op({{"op", "makeUnique"}, {"character", "p3"}}) + "state\n" + Op({{"op", "reject"}});
  script += Op({{"op", "addWish"},
                {"character", "p1"},
                {"wishType", "NextTo"},
                {"targetCharacters", {"p2"}},
                {"description", "Leo and I go way back."}});
  script += Op({{"op", "makeUnique"}, {"character", "p3"}}) + "state\n" + Op({{"op", "reject"}});
  script += Op({{"op", "makeUnique"}, {"character", "p1"}}) + "state\n";
  const auto run = RunGame(script + "quit\n", "--scene Editor --data-dir '" + (dir / "data").string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::vector<std::string> lines;
  std::vector<json> proposals;
  for (const json& line : run.Json()) {
    if (line.contains("scene")) lines.push_back(line["editor"]["tools"]["status"]);
    if (!line.contains("scene") && line.contains("editor") && line["editor"].contains("proposal"))
      proposals.push_back(line["editor"]["proposal"]);
  }
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_EQ(proposals.size(), 3u);
  for (const json& p : proposals) ASSERT_TRUE(p.is_object()) << p.dump();
  auto ways = [](const json& n, const json& more) {
    const int count = n;
    return std::string(more.get<bool>() ? "more than " : "") + std::to_string(count) +
           (count == 1 && !more.get<bool>() ? " way" : " ways");
  };
  struct Case {
    const char* what;
    std::string start, end;
    bool nobodyBinds;  // the count is the one seating of nobody: not worded as a count that rises
  };
  const Case cases[] = {
      {"the first wish of the level", "Proposed a first wish for Minh: ", "Accept adds it, Reject drops it",
       true},
      {"a first wish for Minh", "Proposed a first wish for Minh: ", "Accept adds it, Reject drops it", false},
      {"in place of Ana's", "Proposed for Ana, in place of their wish \"Leo and I go way back.\": ",
       "Accept replaces their wish, Reject keeps it", false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    const std::string& line = lines[i];
    const json& p = proposals[i];
    EXPECT_EQ(line.rfind(cases[i].start, 0), 0u) << line;
    EXPECT_NE(line.find("\"" + p["description"].get<std::string>() + "\""), std::string::npos) << line;
    const std::string now = cases[i].nobodyBinds ? "(no wish binds anyone yet)"
                                                 : "(now " + ways(p["bindingBefore"], p["bindingBeforeMore"]);
    EXPECT_NE(line.find("It leaves " + ways(p["bindingSeatings"], p["bindingMore"]) +
                        " to seat the passengers with wishes " + now),
              std::string::npos)
        << line;
    EXPECT_NE(line.find(cases[i].end), std::string::npos) << line;
    // What it asks, in words: beside someone, on a row or side, in an area, alone.
    EXPECT_TRUE(line.find(" beside ") != std::string::npos || line.find(" on the ") != std::string::npos ||
                line.find(" in the ") != std::string::npos || line.find(" off the ") != std::string::npos ||
                line.find("alone") != std::string::npos)
        << line;
    EXPECT_EQ(line.find("next to all of"), std::string::npos) << line;
  }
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

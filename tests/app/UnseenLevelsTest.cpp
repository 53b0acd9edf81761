// Levels nobody authored play by the rules: a fixed-seed generator writes a folder of random but valid
// levels, the real game plays them through the runner with random drops (onto seats free and taken,
// beside seats, far from every seat, and again with characters already seated), and after every drop
// the game's board is compared with an independent referee of the wish rules. The level flow (untimed
// first level and untimed layouts, a countdown that waits for the first touch) is checked on the same
// levels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <optional>
#include <random>
#include <sstream>

#include "app/unseen/RandomLevels.hpp"
#include "engine/core/Content.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/solver/LevelCheck.hpp"
#include "support/RunGame.hpp"

namespace {

constexpr unsigned kSeed = 20240607;
constexpr float kSettle = 0.3f;      // seconds waited after each drop before looking
constexpr float kTimeSlack = 0.05f;  // a few frames: where in the tap's frame the countdown begins

struct GeneratedLevel {
  std::string path;
  game::LevelFile file;
  game::Seating solution;  // empty when the search found none
};

// What one `state` line of the script must show.
struct Check {
  enum class Kind { Shown, Untouched, Tapped, Dropped, Replayed } kind;
  size_t level = 0;  // index into the generated levels
  std::string command;
  // After a drop:
  std::string character;
  bool accepted = false, clears = false, complete = false;
  game::Seating seating;
  std::map<std::string, game::EmotionState> emotions;
  std::map<std::string, bool> areas;
  std::optional<std::string> bubble;
};

std::string Num(float v) {
  std::ostringstream out;
  out << std::setprecision(7) << v;
  return out.str();
}

float Uniform(std::mt19937& rng, float lo, float hi) {
  return std::uniform_real_distribution<float>(lo, hi)(rng);
}
size_t Index(std::mt19937& rng, size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); }

// A point far from every seat, on the board.
eng::Vec2 FarPoint(std::mt19937& rng, const unseen::Referee& referee) {
  for (;;) {
    eng::Vec2 p{Uniform(rng, -4.f, 4.f), Uniform(rng, -6.f, 5.f)};
    if (referee.NearestTwo(p).first > 1.2f) return p;
  }
}

// A seat point for the next drop, with the command that aims there. Points off a seat's centre are
// kept only where the decision cannot hinge on rounding: clear of the capture radius and with one
// clearly nearest seat.
std::pair<std::string, eng::Vec2> RandomTarget(std::mt19937& rng, const unseen::Referee& referee,
                                               const std::string& who) {
  const auto& seats = referee.seats();
  float roll = Uniform(rng, 0.f, 1.f);
  if (roll >= 0.5f) {
    for (int attempt = 0; attempt < 50; ++attempt) {
      eng::Vec2 p;
      if (roll >= 0.85f) {
        p = FarPoint(rng, referee);
      } else {
        float radius = roll < 0.68f ? Uniform(rng, 0.f, 0.55f) : Uniform(rng, 0.85f, 1.3f);
        float angle = Uniform(rng, 0.f, 6.2831853f);
        p = seats[Index(rng, seats.size())].world + eng::Vec2{std::cos(angle), std::sin(angle)} * radius;
      }
      auto [first, second] = referee.NearestTwo(p);
      if (std::fabs(first - 0.75f) > 0.1f && second - first > 0.1f)
        return {"drop " + who + " " + Num(p.x) + " " + Num(p.y), p};
    }
  }
  const auto& seat = seats[Index(rng, seats.size())];
  return {"drop " + who + " " + seat.id, seat.world};
}

std::vector<GeneratedLevel> GenerateLevels(std::mt19937& rng, const std::string& dir) {
  std::vector<game::LevelProblem> problems;
  game::PeopleTable people = game::LoadPeople(eng::Content::Path("people.json"), problems);
  EXPECT_TRUE(problems.empty()) << game::FormatProblems(problems);
  std::vector<std::string> personIds;
  for (const auto& p : people.people) personIds.push_back(p.id);

  // The first layout is timed (so level 1's untimed rule is the player's number, not the file), the
  // second untimed; the rest are random, untimed ones included.
  auto any = [&] {
    return Uniform(rng, 0.f, 1.f) < 0.4f ? -1.0 : std::round(Uniform(rng, 60.f, 240.f)) + 0.5;
  };
  const double limits[] = {90, -1, 75.5, any(), 150, any()};
  std::vector<GeneratedLevel> levels;
  nlohmann::json order = nlohmann::json::array();
  for (size_t i = 0; i < std::size(limits); ++i) {
    std::string name = "unseen" + std::to_string(i + 1) + ".json";
    nlohmann::json json =
        unseen::MakeRandomLevel(rng, personIds, "unseen" + std::to_string(i + 1), limits[i]);
    // Parse once to search for a seating that clears it; a found one becomes the file's solution.
    GeneratedLevel level;
    level.path = dir + "/" + name;
    game::LevelFile draft;
    EXPECT_TRUE(game::ParseLevelText(json.dump(), level.path, people, draft, problems))
        << game::FormatProblems(problems) << json.dump(2);
    level.solution = unseen::FindSolution(rng, draft, 20000);
    if (!level.solution.empty()) {
      json["solution"] = nlohmann::json::array();
      for (auto& [who, seat] : level.solution) json["solution"].push_back({who, seat});
    }
    std::ofstream(level.path) << json.dump(2);
    order.push_back(name);
    EXPECT_TRUE(game::LoadLevelFile(level.path, people, level.file, problems))
        << game::FormatProblems(problems);
    game::CheckLevelLayout(level.file, problems);
    if (!level.solution.empty()) game::CheckLevelSolution(level.file, problems);
    EXPECT_TRUE(problems.empty()) << game::FormatProblems(problems) << json.dump(2);
    problems.clear();
    levels.push_back(std::move(level));
  }
  std::ofstream(dir + "/order.json") << order.dump();
  return levels;
}

// Adds the drops of one level to `script` and their checks to `checks`: random drops first, then, if a
// clearing seating is known, the drops that reach it; stops at the drop that clears the level.
void PlanDrops(std::mt19937& rng, const GeneratedLevel& level, size_t index, std::string& script,
               std::vector<Check>& checks) {
  unseen::Referee referee(level.file);
  std::vector<std::string> everyone;
  for (const auto& c : level.file.characters) everyone.push_back(c.id);

  auto drop = [&](const std::string& who, const std::string& command, eng::Vec2 seatPoint) {
    auto result = referee.DropAt(who, seatPoint);
    Check check{Check::Kind::Dropped, index, command};
    check.character = who;
    check.accepted = result.accepted;
    check.clears = result.clears;
    check.complete = referee.complete();
    check.seating = referee.seating();
    for (const auto& c : everyone) check.emotions[c] = referee.Emotion(c);
    for (const auto& a : level.file.areas) check.areas[a.id] = referee.AreaComplete(a.id);
    if (const std::string* bubble = referee.BubbleAfterDrop(who, result.accepted)) check.bubble = *bubble;
    checks.push_back(check);
    script += command + "\nwait " + Num(kSettle) + "\nstate\n";
  };

  int randomDrops = std::uniform_int_distribution<int>(10, 14)(rng);
  for (int k = 0; k < randomDrops && !referee.complete(); ++k) {
    // Re-drops of seated characters are frequent on purpose.
    std::vector<std::string> seated;
    for (const auto& [who, seat] : referee.seating()) seated.push_back(who);
    const std::string& who = !seated.empty() && Uniform(rng, 0.f, 1.f) < 0.4f
                                 ? seated[Index(rng, seated.size())]
                                 : everyone[Index(rng, everyone.size())];
    auto [command, point] = RandomTarget(rng, referee, who);
    drop(who, command, point);
  }
  if (!level.solution.empty() && !referee.complete()) {
    // Send away everyone who is in the way, then seat the solution.
    for (const auto& [who, seat] : game::Seating(referee.seating())) {
      auto it = level.solution.find(who);
      if (it != level.solution.end() && it->second == seat) continue;
      eng::Vec2 p = FarPoint(rng, referee);
      drop(who, "drop " + who + " " + Num(p.x) + " " + Num(p.y), p);
      if (referee.complete()) break;
    }
    for (const auto& [who, seat] : level.solution) {
      if (referee.complete()) break;
      auto it = referee.seating().find(who);
      if (it != referee.seating().end() && it->second == seat) continue;
      drop(who, "drop " + who + " " + seat, referee.Seat(seat)->world);
    }
  }
  // Let the win run its course (the win screen opens 2 s after the clear); the next level is reached by
  // the level navigation, which puts the win screen away.
  if (referee.complete()) script += "wait 3\n";
}

int CountEvents(const nlohmann::json& state, const std::string& name, const nlohmann::json& arg) {
  int n = 0;
  for (const auto& e : state["events"])
    if (e["event"] == name && e["arg"] == arg) ++n;
  return n;
}

bool HasSound(const nlohmann::json& state, const std::string& key) {
  for (const auto& s : state["sounds"])
    if (s == key) return true;
  return false;
}

void ExpectBoard(const Check& check, const GeneratedLevel& level, const nlohmann::json& state) {
  const game::LevelFile& file = level.file;
  ASSERT_EQ(state["levelId"], file.levelId);
  ASSERT_EQ(state["characters"].size(), file.characters.size());
  for (const auto& c : state["characters"]) {
    std::string id = c["id"];
    auto seated = check.seating.find(id);
    nlohmann::json seat =
        seated == check.seating.end() ? nlohmann::json(nullptr) : nlohmann::json(seated->second);
    EXPECT_EQ(c["seat"], seat) << id;
    EXPECT_EQ(c["emotion"], game::EmotionStateName(check.emotions.at(id))) << id;
    // Seated characters stand on their seat's spot, the others where they waited at the start.
    eng::Vec2 expected = file.FindCharacter(id)->position;
    if (seated != check.seating.end()) {
      const game::AreaDef* area = nullptr;
      const game::SeatDef* s = file.FindSeat(seated->second, &area);
      expected = area->position + s->position;
    }
    EXPECT_NEAR(c["position"][0].get<float>(), expected.x, 0.01f) << id;
    EXPECT_NEAR(c["position"][1].get<float>(), expected.y, 0.01f) << id;
  }
  for (const auto& s : state["seats"]) {
    nlohmann::json occupant = nullptr;
    for (const auto& [who, seat] : check.seating)
      if (seat == s["id"]) occupant = who;
    EXPECT_EQ(s["occupant"], occupant) << s["id"];
  }
  ASSERT_EQ(state["areas"].size(), file.areas.size());
  for (const auto& a : state["areas"]) {
    bool complete = check.areas.at(a["id"]);
    EXPECT_EQ(a["completed"], complete) << a["id"];
    EXPECT_EQ(CountEvents(state, "LevelContainer.OnAreaCompleted", a["id"]), complete ? 1 : 0)
        << a["id"] << ": reported once for every evaluation while complete";
  }
  EXPECT_EQ(state["isLevelComplete"], check.complete);
  EXPECT_EQ(CountEvents(state, "LevelContainer.OnGameClear", nullptr), check.clears ? 1 : 0);
  EXPECT_EQ(HasSound(state, "Pop"), check.accepted) << state["sounds"].dump();
  EXPECT_EQ(HasSound(state, "Cancel"), !check.accepted) << state["sounds"].dump();
  EXPECT_EQ(HasSound(state, "Success"), check.clears) << state["sounds"].dump();
  if (check.bubble) {
    for (const auto& c : state["characters"])
      if (c["id"] == check.character) {
        EXPECT_EQ(c["bubble"], *check.bubble) << "the dropped character says";
      }
  }
}

std::string Describe(const GeneratedLevel& level, const std::vector<Check>& checks, size_t upTo) {
  std::string s = level.path + ", drops so far:";
  for (size_t i = 0; i <= upTo; ++i)
    if (checks[i].level == checks[upTo].level && checks[i].kind == Check::Kind::Dropped)
      s += "\n  " + checks[i].command;
  return s;
}

}  // namespace

TEST(UnseenLevels, RandomDropsOnGeneratedLevelsFollowTheWishRulesAndTheLevelFlow) {
  // SEATMATES_UNSEEN_SEED=N replays the property with another seed.
  const char* seedText = std::getenv("SEATMATES_UNSEEN_SEED");
  unsigned seed = seedText ? unsigned(std::strtoul(seedText, nullptr, 10)) : kSeed;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::string dir = testsupport::TempDir("unseen");
  auto levels = GenerateLevels(rng, dir);
  ASSERT_FALSE(HasFailure()) << "the generated levels must be well-formed";

  std::string script = "wait 2.5\n";
  std::vector<Check> checks;
  for (size_t i = 0; i < levels.size(); ++i) {
    const auto& chars = levels[i].file.characters;
    std::string tapped = chars[Index(rng, chars.size())].id;
    script += "nav " + std::to_string(i + 1) + "\nframes 1\nstate\nwait 1\nstate\ntap " + tapped +
              "\nwait 1\nstate\n";
    checks.push_back({Check::Kind::Shown, i, "nav " + std::to_string(i + 1)});
    checks.push_back({Check::Kind::Untouched, i, "wait 1"});
    checks.push_back({Check::Kind::Tapped, i, "tap " + tapped});
    PlanDrops(rng, levels[i], i, script, checks);
  }
  // Past the last layout the first one comes back, now at a later level number and so timed.
  script += "nav " + std::to_string(levels.size() + 1) + "\nframes 1\nstate\n";
  checks.push_back({Check::Kind::Replayed, 0, "nav " + std::to_string(levels.size() + 1)});

  auto run = testsupport::RunGame(script, "--levels " + dir + " --data-dir " + dir);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(run.All("error").empty()) << run.All("error").front().dump();
  auto states = run.All("frame");
  ASSERT_EQ(states.size(), checks.size()) << run.errors;

  float touchTime = 0;  // game time just before the level's first touch
  for (size_t k = 0; k < checks.size(); ++k) {
    const Check& check = checks[k];
    const GeneratedLevel& level = levels[check.level];
    const nlohmann::json& state = states[k];
    SCOPED_TRACE(Describe(level, checks, k) + "\nstate: " + state.dump());
    int levelNumber = check.kind == Check::Kind::Replayed ? int(levels.size()) + 1 : int(check.level) + 1;
    bool untimed = levelNumber == 1 || level.file.timeLimit == -1.f;
    for (const auto& line : state["log"]) EXPECT_NE(line.get<std::string>().rfind("error: ", 0), 0u) << line;

    EXPECT_EQ(state["level"], levelNumber);
    EXPECT_EQ(state["levelId"], level.file.levelId);
    if (untimed) {
      EXPECT_TRUE(state["timeLeft"].is_null()) << "untimed";
    } else if (check.kind == Check::Kind::Shown || check.kind == Check::Kind::Untouched ||
               check.kind == Check::Kind::Replayed) {
      ASSERT_TRUE(state["timeLeft"].is_number());
      EXPECT_FLOAT_EQ(state["timeLeft"].get<float>(), level.file.timeLimit) << "no countdown before a touch";
    } else {
      ASSERT_TRUE(state["timeLeft"].is_number());
      // The countdown stops at the drop that clears the level, before the settling wait.
      float elapsed = state["time"].get<float>() - touchTime - (check.clears ? kSettle : 0.f);
      EXPECT_NEAR(state["timeLeft"].get<float>(), level.file.timeLimit - elapsed, kTimeSlack)
          << "the countdown runs from the first touch";
    }
    switch (check.kind) {
      case Check::Kind::Shown:
      case Check::Kind::Untouched:
      case Check::Kind::Replayed:
        EXPECT_EQ(state["isLevelStart"], false);
        EXPECT_EQ(state["isLevelComplete"], false);
        if (check.kind == Check::Kind::Untouched) touchTime = state["time"].get<float>();
        if (check.kind == Check::Kind::Replayed) {
          EXPECT_EQ(state["layout"], 1);
        }
        break;
      case Check::Kind::Tapped:
        EXPECT_EQ(state["isLevelStart"], true) << "the first touch starts the level";
        break;
      case Check::Kind::Dropped:
        ExpectBoard(check, level, state);
        break;
    }
  }
}

/*
 * Describes a level as plain data and turns such data into live objects in a world of its own.
 * SetUp reads the people table, and Build passes it with the level to the template maker, then
 * keeps the root, the id index and the container. The short lookups go through that index, so
 * Build must have succeeded before they are used. Build runs no frame; tests step the world
 * themselves.
 */
#pragma once
// A small board built through the real level template: a taxi (2 x 2), a two-bench park, an area
// without seats, and five passengers from content/people.json.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Content.hpp"
#include "engine/core/World.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/puzzle/AreaController.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/LevelBuilder.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/puzzle/SeatController.hpp"

namespace game::testing {

inline LevelFile TinyLevel() {
  LevelFile f;
  f.levelId = "tiny";
  f.music = "music_park";
  f.timeLimit = 90;
  AreaDef taxi{"taxi", "Yellow taxi", "taxi", {-2, 3}, {}};
  // Each seat has an id, a row, a column and an offset from its area: t00 lies at (-2 - 0.55, 3 +
  // 0.05) = (-2.55, 3.05).
  taxi.seats = {{"t00", 0, 0, {-0.55f, 0.05f}},
                {"t01", 0, 1, {0.55f, 0.05f}},
                {"t10", 1, 0, {-0.55f, -1.05f}},
                {"t11", 1, 1, {0.55f, -1.05f}}};
  // Exact binary positions: bench p00 sits at (2.5, 2.5), p01 at (3.5, 2.5).
  AreaDef park{"park", "Park", "zone", {2, 2}, {{"p00", 0, 0, {0.5f, 0.5f}}, {"p01", 0, 1, {1.5f, 0.5f}}}};
  AreaDef empty{"empty", "Nowhere", "zone", {0, -8}, {}};
  f.areas = {taxi, park, empty};
  auto character = [](std::string id, std::string person, eng::Vec2 at) {
    CharacterDef c;
    c.id = std::move(id);
    c.person = std::move(person);
    c.position = at;
    c.textSatisfaction = "Lovely!";
    c.textUnsatisfied = "Not here!";
    return c;
  };
  CharacterDef seated = character("s", "sofia", {3, -2});
  seated.initialEmotion = EmotionState::Happy;
  CharacterDef late = character("late", "minh", {1, -6});
  late.active = false;
  f.characters = {character("a", "ana", {-2, -4}), character("l", "leo", {2, -4}),
                  character("m", "mei", {0, -5}), seated, late};
  // The targets are ids and must match a passenger, a seat and an area defined above.
  RequirementDef wish;
  wish.character = "a";
  wish.wishType = WishType::NextTo;
  wish.targetCharacters = {"l"};
  wish.targetSeats = {"t00"};
  wish.targetAreas = {"park"};
  wish.description = "Next to Leo, please";
  RequirementDef alone;
  alone.character = "l";
  alone.wishType = WishType::Alone;
  alone.description = "I want a ride to myself";
  f.requirements = {wish, alone};
  return f;
}

class BoardFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.f / 60.f;

  void SetUp() override {
    std::vector<LevelProblem> problems;
    people = LoadPeople(eng::Content::Path("people.json"), problems);
    ASSERT_FALSE(people.Empty());
  }

  // Returns null when nothing was instantiated, with ids and container null as well. A further
  // call overwrites the three pointers without destroying the earlier board, so callers destroy
  // that root first.
  eng::GameObject* Build(const LevelFile& file = TinyLevel()) {
    root = world.Instantiate(MakeLevelTemplate(file, people));
    ids = root ? root->GetComponent<LevelIds>() : nullptr;
    container = root ? root->GetComponent<LevelContainer>() : nullptr;
    return root;
  }
  // Runs frames for `seconds` of game time.
  void Run(float seconds) {
    // Rounds up to whole frames: 0.1 s gives 6 steps, 0.11 s gives 7. The small margin keeps
    // rounding in the summed t from adding one more.
    for (float t = 0; t < seconds - 1e-6f; t += kFrame) world.Step(kFrame);
  }

  CharacterController* C(const std::string& id) const { return ids->index.Character(id); }
  SeatController* S(const std::string& id) const { return ids->index.Seat(id); }
  AreaController* A(const std::string& id) const { return ids->index.Area(id); }

  eng::World world;
  PeopleTable people;
  // These three point into the world and dangle once the root is destroyed, until the next Build.
  eng::GameObject* root = nullptr;
  LevelIds* ids = nullptr;
  LevelContainer* container = nullptr;
};

}  // namespace game::testing

#pragma once
// Levels and content shared by the benchmarks.
#include <string>
#include <vector>

#include "engine/core/Content.hpp"
#include "engine/core/Log.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"

namespace benchbits {

// The game's own content folder, remembered before any benchmark points the content root elsewhere.
inline const std::string kContentRoot = eng::Content::Root();

inline void UseGameContent() {
  eng::Log::SetPrinting(false);
  eng::Content::SetRoot(kContentRoot);
}

inline game::PeopleTable People() {
  std::vector<game::LevelProblem> problems;
  return game::LoadPeople(eng::Content::Path("people.json"), problems);
}

// The authored level with the most characters, or an empty level id when none loads.
inline game::LevelFile LargestAuthoredLevel(const game::PeopleTable& people) {
  std::vector<game::LevelProblem> problems;
  std::vector<std::string> files;
  game::LoadLevelOrder(eng::Content::Path("levels"), files, problems);
  game::LevelFile best;
  for (const std::string& f : files) {
    game::LevelFile level;
    if (game::LoadLevelFile(f, people, level, problems) && level.characters.size() > best.characters.size())
      best = level;
  }
  return best;
}

// `seats` seats in areas of ten (two columns of five rows) and as many passengers standing below the
// board, each with one wish; the wishes cycle through every type and name `targets` characters, two
// seats and one area.
inline game::LevelFile GeneratedLevel(int seats, int targets, const game::PeopleTable& people) {
  game::LevelFile f;
  f.levelId = "generated";
  const int areas = (seats + 9) / 10;
  for (int a = 0; a < areas; ++a) {
    game::AreaDef area;
    area.id = "area" + std::to_string(a);
    area.name = "Area " + std::to_string(a);
    area.look = "bus";
    area.position = {float(a % 10) * 3.f, float(a / 10) * 7.f};
    for (int s = 0; s < 10 && a * 10 + s < seats; ++s)
      area.seats.push_back(
          {area.id + "_s" + std::to_string(s), s / 2, s % 2, {float(s % 2) * 1.1f, -float(s / 2) * 1.1f}});
    f.areas.push_back(std::move(area));
  }
  auto seatId = [&](int i) { return f.areas[size_t(i / 10)].seats[size_t(i % 10)].id; };
  const game::WishType types[] = {game::WishType::Alone, game::WishType::NextTo, game::WishType::NotNextTo,
                                  game::WishType::Special, game::WishType::NextToAll};
  const int n = seats;
  for (int i = 0; i < n; ++i) {
    game::CharacterDef c;
    c.id = "c" + std::to_string(i);
    c.person = people.people[size_t(i) % people.people.size()].id;
    c.position = {float(i % 40) * 0.8f, -8.f - float(i / 40) * 1.5f};
    c.textSatisfaction = "Lovely!";
    c.textUnsatisfied = "Not here!";
    f.characters.push_back(std::move(c));

    game::RequirementDef wish;
    wish.character = "c" + std::to_string(i);
    wish.wishType = types[i % 5];
    wish.description = "A wish";
    if (wish.wishType != game::WishType::Alone && wish.wishType != game::WishType::Special) {
      for (int t = 1; t <= targets; ++t)
        wish.targetCharacters.push_back("c" + std::to_string((i + t * 7) % n));
      wish.targetSeats = {seatId((i + 3) % seats), seatId((i + 11) % seats)};
      wish.targetAreas = {"area" + std::to_string((i / 10 + 1) % areas)};
    }
    f.requirements.push_back(std::move(wish));
  }
  return f;
}

}  // namespace benchbits

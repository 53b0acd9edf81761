#pragma once
// What both level fuzzers check for one input: the loader never crashes, reports problems instead
// of half-loading, and a level it accepts can be checked by the rules of play without crashing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Content.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/solver/LevelCheck.hpp"

namespace fuzz {

inline const game::PeopleTable& People() {
  static const game::PeopleTable people = [] {
    std::vector<game::LevelProblem> problems;
    return game::LoadPeople(eng::Content::Path("people.json"), problems);
  }();
  return people;
}

inline void CheckLevelText(const uint8_t* data, size_t size) {
  if (size > eng::Content::kMaxFileBytes) return;  // the file reader refuses these before parsing
  const std::string text(reinterpret_cast<const char*>(data), size);
  game::LevelFile level;
  level.levelId = "untouched";
  std::vector<game::LevelProblem> problems;
  const bool ok = game::ParseLevelText(text, "fuzz.json", People(), level, problems);
  if (ok != problems.empty()) __builtin_trap();               // accepted exactly when nothing was wrong
  if (!ok && level.levelId != "untouched") __builtin_trap();  // refused levels leave `out` alone
  if (ok) {
    std::vector<game::LevelProblem> findings;
    game::CheckLevel(level, findings);
    for (const auto& c : level.characters) (void)level.FindCharacter(c.id);
  }
  (void)game::FormatProblems(problems);
}

}  // namespace fuzz

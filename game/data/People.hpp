#pragma once
// The people a level's characters show (content/people.json): names, art and emoji placement.
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "game/data/ContentProblem.hpp"

namespace game {

// One person as authored. Art paths are relative to the content root ("art/people/ana_head.svg").
struct PersonDef {
  std::string id;
  int characterId = 0;
  std::string name;
  std::string head;
  std::string shoe;
  std::vector<std::string> emojis;  // indexed by EmotionState: neutral, happy, angry
  eng::Vec2 emojiOffset;            // local position of the emoji above the character
};

struct PeopleTable {
  std::vector<PersonDef> people;  // in file order
  // nullptr when no person has this id.
  const PersonDef* Find(const std::string& id) const;
  bool Empty() const { return people.empty(); }
};

// Reads a people file. Every problem is added to `problems`; a person with any problem is left out, and
// the table is empty when the file cannot be read or is not an array. Art paths must name files under
// the content root that holds the people file (its folder).
PeopleTable LoadPeople(const std::string& path, std::vector<LevelProblem>& problems);

}  // namespace game

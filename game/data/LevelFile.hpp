#pragma once
// A level as authored in content/levels/*.json, parsed into plain records. Positions are world units;
// the level's root is at the origin, seats are relative to their area. Links between records are ids,
// unique within the level across areas, seats and characters.
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.hpp"
#include "game/data/ContentProblem.hpp"
#include "game/data/Enums.hpp"
#include "game/data/People.hpp"

namespace game {

struct SeatDef {
  std::string id;
  int row = 0;
  int col = 0;
  eng::Vec2 position;  // relative to the area
};

struct AreaDef {
  std::string id;
  std::string name;
  std::string look;    // "taxi", "bus", "train" or "zone"
  eng::Vec2 position;  // world
  std::vector<SeatDef> seats;
};

struct CharacterDef {
  std::string id;
  std::string person;  // a PersonDef id
  eng::Vec2 position;  // world; where the character waits and returns to
  EmotionState initialEmotion = EmotionState::Neutral;
  std::string textSatisfaction;
  std::string textUnsatisfied;
  bool active = true;  // false: released later by a set piece
};

struct RequirementDef {
  std::string character;  // a character id
  WishType wishType = WishType::Special;
  std::vector<std::string> targetCharacters;  // character ids
  std::vector<std::string> targetSeats;       // seat ids
  std::vector<std::string> targetAreas;       // area ids
  std::string description;
};

struct LevelFile {
  int format = 1;
  std::string levelId;
  std::string music;       // a music track name, or "" for none
  float timeLimit = -1.f;  // seconds; -1 = untimed
  std::vector<AreaDef> areas;
  std::vector<CharacterDef> characters;
  std::vector<RequirementDef> requirements;
  std::vector<nlohmann::json> setPieces;                      // kept as authored
  std::vector<std::pair<std::string, std::string>> solution;  // drops in order: (character id, seat id)
  std::string sourcePath;
  // Suspicious but playable parts (a wish whose targets are ignored, one that always holds): the level
  // loads, and levelcheck prints them.
  std::vector<LevelProblem> warnings;

  // Lookups by id; nullptr when absent. `areaOf` receives the seat's area.
  const AreaDef* FindArea(const std::string& id) const;
  const SeatDef* FindSeat(const std::string& id, const AreaDef** areaOf = nullptr) const;
  const CharacterDef* FindCharacter(const std::string& id) const;
};

// The file format this loader reads.
inline constexpr int kLevelFormat = 1;
// The looks an area may have.
inline constexpr const char* kAreaLooks[] = {"taxi", "bus", "train", "zone"};

// Reads and checks a level file, reporting every problem found (not only the first) to `problems`.
// Returns true only for a level without problems; on false `out` is left as it was (never half-loaded).
// Each character's person must be in `people`.
bool LoadLevelFile(const std::string& path, const PeopleTable& people, LevelFile& out,
                   std::vector<LevelProblem>& problems);
// The same check over JSON text already in memory; `path` names it in problems and in sourcePath.
bool ParseLevelText(const std::string& text, const std::string& path, const PeopleTable& people,
                    LevelFile& out, std::vector<LevelProblem>& problems);

// Reads DIR/order.json, a JSON array of level file names relative to DIR, in play order. `files` receives
// the full paths (DIR/name). Names must be plain, listed once and exist. Returns false with problems
// otherwise (then `files` is left empty).
bool LoadLevelOrder(const std::string& dir, std::vector<std::string>& files,
                    std::vector<LevelProblem>& problems);

}  // namespace game

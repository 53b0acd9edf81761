#pragma once
// A level as authored in content/levels/*.json, parsed into plain records. Positions are world units;
// the level's root is at the origin, seats are relative to their area. Links between records are ids,
// unique within the level across areas, seats and characters.
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.hpp"
#include "engine/tween/Tween.hpp"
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
  std::string variant;  // "" for the look's plain picture, else one of its variants (AreaLooks.hpp)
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

// A piece of scenery drawn from content/art/props/<art>.svg; set pieces switch, turn or write on it.
struct PropDef {
  std::string id;
  std::string art;     // one of kPropArts
  eng::Vec2 position;  // world
  float scale = 1.f;
  float rotation = 0.f;  // degrees, counter-clockwise
  bool active = true;    // false: hidden until a set piece switches it on
  bool hasText = false;  // a label is drawn on it (a sign)
  std::string text;
};

// One call of an editor-wired call list: the action `action` of the level object `object` (a prop or a
// set piece).
struct ActionCallDef {
  std::string object;
  std::string action;
};

struct AreaLinkDef {
  std::string triggerArea;             // area id
  std::string targetObjectToActivate;  // prop id, or "" for none
  std::vector<ActionCallDef> onActivate;
};

// One set piece of setPieces[]; only the fields of its kind are read, the others keep their defaults.
struct SetPieceDef {
  std::string kind;  // one of kSetPieceKinds
  std::string id;
  std::string on;  // the area a taxi or a train is (TaxiMoveOut, TrainMoveOnlySeated); "" for the others
  // TaxiMoveOut, CharacterSpawner
  std::string triggerArea;
  // CharacterSpawner: characters of the level with "active": false
  std::vector<std::string> charactersToSpawn;
  float spawnDelay = 0.3f;
  float animationDuration = 0.5f;
  eng::Ease easeType = eng::Ease::OutBack;
  // TrainMoveOnlySeated
  float delayInSeconds = 120.f;
  float moveDistance = 20.f;
  float moveDuration = 5.f;
  std::vector<std::string> seatControllers;
  // TrainMoveOnlySeated: the sign that counts down to the departure ("" for none), what it says while
  // the train waits (every "{time}" becomes the wait left, m:ss), while it drives off and once it has gone.
  std::string departureSign;
  // TrainMoveOnlySeated: leaves 0.5 s after its area is complete instead of waiting out its timer.
  bool leaveWhenFull = false;
  std::string waitingText = "Last train in {time}";
  std::string leavingText = "The train is leaving";
  std::string leftText = "The train has left";
  // LevelCompletionAnimator: an area or a prop, or "" for none
  std::string objectToRotate;
  float rotationAnglePerStep = 90.f;
  float rotationDuration = 1.f;
  eng::Ease rotationEase = eng::Ease::OutQuad;
  // AreaCompletionTracker3D: a prop with a text, or "" for none
  std::string displayText;
  int totalAreasInLevel = 3;
  std::string textFormat = "Areas Remaining: {remaining}";
  // AreaDependencyManager
  std::vector<AreaLinkDef> areaLinks;
};

struct LevelFile {
  int format = 1;
  std::string levelId;
  std::string music;       // a music track name, or "" for none
  float timeLimit = -1.f;  // seconds; -1 = untimed
  std::vector<AreaDef> areas;
  std::vector<CharacterDef> characters;
  std::vector<RequirementDef> requirements;
  std::vector<PropDef> props;
  std::vector<SetPieceDef> setPieces;
  std::vector<std::pair<std::string, std::string>> solution;  // drops in order: (character id, seat id)
  std::string sourcePath;
  // Suspicious but playable parts (a wish whose targets are ignored, one that always holds): the level
  // loads, and levelcheck prints them.
  std::vector<LevelProblem> warnings;

  // Lookups by id; nullptr when absent. `areaOf` receives the seat's area.
  const AreaDef* FindArea(const std::string& id) const;
  const SeatDef* FindSeat(const std::string& id, const AreaDef** areaOf = nullptr) const;
  const CharacterDef* FindCharacter(const std::string& id) const;
  const PropDef* FindProp(const std::string& id) const;
  const SetPieceDef* FindSetPiece(const std::string& id) const;
};

// The file format this loader reads.
inline constexpr int kLevelFormat = 1;
// The looks an area may have.
inline constexpr const char* kAreaLooks[] = {"taxi", "bus", "train", "zone"};
// The pictures a prop may show (content/art/props/<name>.svg).
inline constexpr const char* kPropArts[] = {"sign", "lights", "turntable", "flag"};
// The set piece kinds, by their component's name.
inline constexpr const char* kSetPieceKinds[] = {
    "AreaDependencyManager", "CharacterSpawner",        "TaxiMoveOut",
    "TrainMoveOnlySeated",   "LevelCompletionAnimator", "AreaCompletionTracker3D"};
// The named actions an onActivate call may name, by what the object is: a prop, or a set piece's kind.
// Empty for kinds that expose none.
const std::vector<std::string>& ActionsOf(const std::string& objectKind);
// Easing curves by name ("OutBack", "InOutQuad", ...); false leaves `out` untouched.
bool ParseEase(const std::string& name, eng::Ease& out);
const char* EaseName(eng::Ease ease);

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

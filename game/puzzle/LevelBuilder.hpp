#pragma once
// Turns a parsed level file into the level's object tree: the root (named after the level id) with its
// areas, seats and characters, a LevelContainer with every list filled and the wishes linked, and a
// LevelIds component that maps the file's ids to the objects and back.
//
//   eng::GameObject* root = world.Instantiate(MakeLevelTemplate(file, people), parent);
//   auto* ids = root->GetComponent<LevelIds>();
//   ids->index.Character("c1")->ShowMessage("Hi");
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "game/data/CharacterData.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/data/StatePart.hpp"

namespace game {

class AreaController;
class CharacterController;
class SeatController;

// The level's ids and the objects built for them.
struct LevelIndex {
  std::map<std::string, eng::Ref<CharacterController>> characters;
  std::map<std::string, eng::Ref<SeatController>> seats;
  std::map<std::string, eng::Ref<AreaController>> areas;

  // Null for an unknown id or a destroyed object.
  CharacterController* Character(const std::string& id) const;
  SeatController* Seat(const std::string& id) const;
  AreaController* Area(const std::string& id) const;
  // The level id of a character, seat or area component of this level; "" for anything else.
  std::string IdOf(const eng::Object* component) const;

  void Add(const std::string& id, CharacterController* c);
  void Add(const std::string& id, SeatController* s);
  void Add(const std::string& id, AreaController* a);

 private:
  static uint64_t Key(eng::ObjectId id) { return (uint64_t(id.slot) << 32) | id.gen; }
  std::map<uint64_t, std::string> reverse_;
};

// Sits on a level's root next to its LevelContainer.
class LevelIds : public eng::Component {
 public:
  LevelIndex index;
  std::string levelId;
};

// Drawing orders of the board; everything stays below 100, the dragged character's lift.
struct BoardOrder {
  static constexpr int kArea = 0;
  static constexpr int kSeat = 1;  // plus the row: rows further down are drawn in front
  static constexpr int kShoe = 20;
  static constexpr int kHead = 21;
  static constexpr int kEmoji = 22;
  static constexpr int kStatus = 23;
  static constexpr int kBubble = 95;
  static constexpr int kBubbleTail = 96;
  // Bubble texts sit above any lifted sprite so an open bubble keeps its words while its character is
  // dragged (the lift only raises sprites, to 100 + their index).
  static constexpr int kBubbleText = 150;
};

// The person's pictures loaded from the people table's art paths.
std::shared_ptr<const CharacterData> MakeCharacterData(const PersonDef& person);

// A template that builds the level under the given parent. Everything it needs is copied now; sprites are
// loaded once here and shared by every build. A character whose person is missing is left out with an
// error line (the loader refuses such a level, so this does not happen with checked files).
eng::Template MakeLevelTemplate(const LevelFile& level, const PeopleTable& people);

// A text in the world that a level shows from its first frame: the fields its TextMesh gets and the
// scale it is drawn at (of its object in the world), so it can be measured ahead
// (eng::TextMesh::Premeasure).
struct WorldTextDef {
  std::string text;
  float fontSize = 0;
  float wrapWidth = 0;
  bool bold = false;
  float scale = 1;
};

// The name tags of the level's passengers, in file order.
void AddNameTagTexts(const LevelFile& level, const PeopleTable& people, std::vector<WorldTextDef>& out);

// Measures a short line in a font a speech bubble measures its words with (its name line's, or its
// message's), so the level's first bubble finds that size open: the first measurement at a font size
// costs the most (about 1.5 M instructions natively each, most of a first tap's frame).
void PrepareBubbleFont(bool nameLine);

// The runner's state: "levelId", "characters", "seats" and "areas" of the level in play.
void DescribeBoardState(const StateContext& context, nlohmann::json& state);

}  // namespace game

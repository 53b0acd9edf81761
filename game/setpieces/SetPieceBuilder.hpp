#pragma once
// Builds a level with its scenery: the board of MakeLevelTemplate plus, under the level's root, one object
// per prop and per set piece, named by its id (a taxi's and a train's component sit on their area's
// object instead), and a SetPieceIndex listing them for lookups.
//
//   world.Instantiate(MakeLevelWithSetPieces(file, people));
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/data/StatePart.hpp"
#include "game/puzzle/LevelBuilder.hpp"

namespace game {

class LevelProp;

// Sits on a level's root next to its LevelIds.
class SetPieceIndex : public eng::Component {
 public:
  // In the level file's order: the set piece's id and its component (a SetPieceInfo).
  std::vector<std::pair<std::string, eng::Ref<eng::Component>>> pieces;
  std::vector<std::pair<std::string, eng::Ref<LevelProp>>> props;
};

eng::Template MakeLevelWithSetPieces(const LevelFile& level, const PeopleTable& people);

// Every text in the world the level built by MakeLevelWithSetPieces shows from its first frame: the
// passengers' name tags and the labels of its props.
std::vector<WorldTextDef> LevelTexts(const LevelFile& level, const PeopleTable& people);

// The runner's state: the level's "setPieces" in file order and its "props".
void DescribeSetPiecesState(const StateContext& context, nlohmann::json& state);

}  // namespace game

// The set pieces' part of the runner's state: each piece describes itself (SetPieceInfo).
#include <nlohmann/json.hpp>

#include "engine/render/TextMesh.hpp"
#include "game/puzzle/LevelBuilder.hpp"
#include "game/setpieces/SetPieceBuilder.hpp"
#include "game/setpieces/SetPieces.hpp"

namespace game {

// Without a level, or without a scenery index on its object, both lists stay empty, yet
// "setPieces" and "props" are still written, so a reader can count on the two keys.
void DescribeSetPiecesState(const StateContext& context, nlohmann::json& s) {
  nlohmann::json pieces = nlohmann::json::array(), props = nlohmann::json::array();
  const LevelIds* ids = context.level;
  if (SetPieceIndex* scenery = ids ? ids->gameObject().GetComponent<SetPieceIndex>() : nullptr) {
    for (const auto& [id, ref] : scenery->pieces) {
      // A piece whose reference is gone, or that is no SetPieceInfo, casts to null and is left
      // out.
      auto* info = dynamic_cast<SetPieceInfo*>(ref.Get());
      if (!info) continue;
      nlohmann::json piece = {{"kind", info->Kind()}, {"id", id}};
      info->DescribeState(piece, ids->index);
      pieces.push_back(std::move(piece));
    }
    for (const auto& [id, ref] : scenery->props) {
      LevelProp* prop = ref.Get();
      if (!prop) continue;
      // A prop without a label gives null, which keeps it apart from one whose label is blank.
      props.push_back({{"id", id},
                       {"active", prop->gameObject().activeSelf()},
                       {"text", prop->label ? nlohmann::json(prop->label->text) : nlohmann::json(nullptr)}});
    }
  }
  s["setPieces"] = pieces;
  s["props"] = props;
}

}  // namespace game

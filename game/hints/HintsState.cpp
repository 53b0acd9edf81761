// The hints' part of the runner's state: the hint on the board, the booster badges, the hint board button
// and the hint board.
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/World.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Graphic.hpp"
#include "game/hints/Boosters.hpp"
#include "game/hints/CharacterHintBoard.hpp"
#include "game/hints/HintBoardController.hpp"
#include "game/hints/HintsPart.hpp"
#include "game/hints/VisualHint.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/LevelBuilder.hpp"
#include "game/puzzle/SeatController.hpp"

namespace game {

namespace {

// Empty links are skipped, so the result can be shorter than the list. Without an index it is an
// empty array, not null.
template <class T>
nlohmann::json IdList(const std::vector<eng::Ref<T>>& list, const LevelIndex* index) {
  nlohmann::json out = nlohmann::json::array();
  if (!index) return out;
  for (const auto& ref : list)
    if (T* item = ref.Get()) out.push_back(index->IdOf(item));
  return out;
}

nlohmann::json Hint(const VisualHint* visual, const LevelIndex* index) {
  if (!visual) return nullptr;
  const HintMarkings& m = visual->markings;
  // Only a character, a seat or an outlined seat makes a hint; coloured targets or a star alone
  // still give null.
  if (!m.character && m.seats.empty() && m.outlinedSeats.empty()) return nullptr;
  // "outlinedSeats" joins both lists: seats A and B with outlined seat C give A, B, C, while
  // "seats" keeps A and B. A seat in both lists appears twice.
  nlohmann::json outlined = IdList(m.seats, index);
  for (auto& id : IdList(m.outlinedSeats, index)) outlined.push_back(id);
  nlohmann::json hint = {{"character", m.character && index ? nlohmann::json(index->IdOf(m.character.Get()))
                                                            : nlohmann::json(nullptr)},
                         {"seats", IdList(m.seats, index)},
                         {"outlinedSeats", outlined},
                         {"green", IdList(m.greenTargets, index)},
                         {"red", IdList(m.redTargets, index)}};
  nlohmann::json star = nullptr;
  if (m.starSeat && index) star = {{"seat", index->IdOf(m.starSeat.Get())}};
  // Runs after the seat test, so when both stars are set the character replaces the seat.
  if (m.starCharacter && index) star = {{"character", index->IdOf(m.starCharacter.Get())}};
  hint["star"] = star;
  // Where the arrows and the star are: [minX, minY, maxX, maxY] in world units, bounce included.
  nlohmann::json marks = nlohmann::json::array();
  // Widened to double before rounding to three decimals: 0.1f becomes 0.1, where the plain float
  // would be written with a long tail of digits.
  auto round = [](float v) { return std::round(double(v) * 1000) / 1000; };
  // Empty boxes are left out, so a position in "marks" does not tell which box it came from.
  for (const BoardBox& b : visual->MarkBoxes())
    if (!b.Empty()) marks.push_back({round(b.min.x), round(b.min.y), round(b.max.x), round(b.max.y)});
  hint["marks"] = marks;
  return hint;
}

nlohmann::json BoardButton(const HintBoardController* controller) {
  if (!controller || !controller->hintBoardButton) return nullptr;
  eng::Text* text = controller->hintBoardCooldownText.Get();
  eng::GameObject* ads = controller->hintBoardAdsIcon.Get();
  eng::GameObject* lock = controller->hintBoardLockedIcon.Get();
  // "text" and "shown" depend on the parents too and change when the HUD is hidden; "locked" and
  // "adsIcon" report just the icon's own switch, so they can be true while nothing is visible. A
  // hidden text gives null rather than its old words.
  return {{"text", text && text->gameObject().activeInHierarchy() ? nlohmann::json(text->text)
                                                                  : nlohmann::json(nullptr)},
          {"interactable", controller->hintBoardButton->interactable},
          {"shown", controller->hintBoardButton->gameObject().activeInHierarchy()},
          {"locked", lock && lock->activeSelf()},
          {"adsIcon", ads && ads->activeSelf()}};
}

nlohmann::json Board(const HintBoardController* controller) {
  CharacterHintBoard* panel = controller ? controller->characterHintBoard.Get() : nullptr;
  // A closed or absent board gives null, while an open board without rows gives an empty array, so
  // a reader can tell the two apart.
  if (!panel || !panel->IsOpen()) return nullptr;
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& ref : panel->instantiatedItems)
    if (CharacterRequirementItem* row = ref.Get())
      rows.push_back({{"name", row->Name()}, {"text", row->RequirementText()}, {"happy", row->ShowsHappy()}});
  return rows;
}

}  // namespace

// Writes the same top-level keys whatever the scene holds: a missing component gives null for the
// hint, the button and the board, and false for the booster entries. Without a level the index is
// null and the helpers leave out the ids.
void DescribeHintsState(const StateContext& context, nlohmann::json& s) {
  const LevelIndex* index = context.level ? &context.level->index : nullptr;
  s["hint"] = Hint(context.world.FindObjectOfType<VisualHint>(true), index);
  auto* boosters = context.world.FindObjectOfType<Boosters>(true);
  // Tests the whole hierarchy, so a badge that is switched on under a hidden parent counts as
  // false.
  auto badge = [](const eng::Ref<eng::GameObject>& g) { return g && g->activeInHierarchy(); };
  s["boosterBadges"] = {{"time", boosters && badge(boosters->timeBoosterAds)},
                        {"hint", boosters && badge(boosters->hintBoosterAds)}};
  auto shown = [](const eng::Ref<eng::Button>& b) { return b && b->gameObject().activeInHierarchy(); };
  s["boosterButtons"] = {{"time", boosters && shown(boosters->timeBoosterButton)},
                         {"hint", boosters && shown(boosters->hintBoosterButton)}};
  auto* controller = context.world.FindObjectOfType<HintBoardController>(true);
  s["hintBoardButton"] = BoardButton(controller);
  s["hintBoard"] = Board(controller);
}

}  // namespace game

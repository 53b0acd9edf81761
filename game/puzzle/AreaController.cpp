/*
 * Decides when an area is finished from its seats and the emotions of those sitting there, and
 * reports its own creation and destruction through board::CastChanged.
 */
#include "game/puzzle/AreaController.hpp"

#include "engine/core/Log.hpp"
#include "game/puzzle/BoardJournal.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/SeatController.hpp"

namespace game {

void AreaController::Awake() { board::CastChanged(); }
void AreaController::OnDestroy() { board::CastChanged(); }

bool AreaController::AreAllCharactersSatisfied() {
  // Completion is latched: later mood or seat changes do not undo it.
  if (isCompleted) return true;
  size_t filled = 0;
  for (const auto& seat : seats)
    if (seat && seat->currentCharacter) ++filled;
  // An empty seat link counts as unfilled, so past this check the second loop can dereference each
  // seat and character.
  if (filled != seats.size()) return false;
  for (const auto& seat : seats)
    if (seat->currentCharacter->CurrentEmotion() != EmotionState::Happy) return false;
  isCompleted = true;
  eng::Log::Info(eng::Str("Area '", areaName, "' is complete: ", filled, "/", seats.size(),
                          " seats filled, everyone happy"));
  return true;
}

}  // namespace game

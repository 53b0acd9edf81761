/*
 * Keeps a seat's side of the seat-character link and its outline. Every write to currentCharacter
 * here is followed by board::NoteSeat, so the kept board learns of it. IsPlacementValid only
 * claims the seat, while PlaceCharacter also moves the character and sets its link back.
 */
#include "game/puzzle/SeatController.hpp"

#include "game/puzzle/BoardJournal.hpp"

#include "game/data/WishRules.hpp"
#include "game/puzzle/AreaController.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/SpriteOutlineToggle.hpp"

namespace game {

eng::Transform& SeatController::SeatTransform() {
  if (!seatTransform) seatTransform = &gameObject();
  return seatTransform->transform();
}

void SeatController::SetHighlight(bool enabled) {
  if (enabled == isHighlighted) return;
  isHighlighted = enabled;
  if (!outlineToggles.empty()) {
    for (const auto& toggle : outlineToggles)
      if (toggle) toggle->SetOutline(enabled);
    return;
  }
  // Reached only while the list is empty; the toggles found are kept, so later switches skip the
  // search.
  for (SpriteOutlineToggle* toggle : gameObject().GetComponentsInChildren<SpriteOutlineToggle>()) {
    toggle->SetOutline(enabled);
    outlineToggles.emplace_back(toggle);
  }
}

eng::Vec3 SeatController::SeatPointOf(const CharacterController& character) {
  const eng::Transform& t = character.transform();
  return t.position() + t.up() * kSeatPointLift;
}

void SeatController::Awake() { board::CastChanged(); }
void SeatController::OnDestroy() { board::CastChanged(); }

// A query with a side effect: after a success, asking again returns false, even for the same
// character. The radius is inclusive and measured from the lifted seat point, so an upright
// character's origin may be 1.0 below the seat but only 0.5 above it.
bool SeatController::IsPlacementValid(eng::Ref<CharacterController> character) {
  if (currentCharacter || !character) return false;
  float distance = eng::Distance(SeatPointOf(*character), transform().position());
  if (distance > kCaptureRadius) return false;
  currentCharacter = character;
  board::NoteSeat(*this);
  return true;
}

void SeatController::RemoveCharacter() {
  currentCharacter.Reset();
  board::NoteSeat(*this);
}

void SeatController::PlaceCharacter(eng::Ref<CharacterController> character) {
  eng::Transform& spot = SeatTransform();
  currentCharacter = character;
  board::NoteSeat(*this);
  // A null character therefore just empties the seat.
  if (!character) return;
  character->transform().SetPosition(spot.position());
  character->SetSeatController(this);
  character->Seat();
}

bool SeatController::IsAdjacentTo(eng::Ref<SeatController> otherSeatController) const {
  if (!otherSeatController) return false;
  const SeatController& other = *otherSeatController;
  if (!(areaController == other.areaController)) return false;
  return wishes::IsGridStep(seatPosition.row, seatPosition.col, other.seatPosition.row,
                            other.seatPosition.col);
}

}  // namespace game

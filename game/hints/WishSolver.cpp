#include "game/hints/WishSolver.hpp"

#include "game/puzzle/AreaController.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/puzzle/SeatController.hpp"

namespace game {

namespace {

using WishType = Requirement::WishType;

template <class T>
bool Contains(const std::vector<eng::Ref<T>>& list, const T* item) {
  if (!item) return false;
  for (const auto& ref : list)
    if (ref.Get() == item) return true;
  return false;
}

// The seat the character sits on, as a mutable pointer for the seat's own adjacency test.
SeatController* SeatOf(const CharacterController* character) {
  return character ? character->SeatController().Get() : nullptr;
}

// `target` sits on a seat of `area` next to `seat` (a target sitting on `seat` itself is not next to it).
bool SeatedNextTo(const CharacterController* target, const SeatController* seat, const AreaController* area) {
  SeatController* theirs = SeatOf(target);
  if (!theirs || !seat || theirs->areaController.Get() != area) return false;
  return seat->IsAdjacentTo(theirs);
}

bool AnyTargetNextTo(const Requirement& r, const SeatController* seat, const AreaController* area) {
  for (const auto& target : r.targetCharacters)
    if (SeatedNextTo(target.Get(), seat, area)) return true;
  return false;
}

bool EveryTargetNextTo(const Requirement& r, const SeatController* seat, const AreaController* area) {
  for (const auto& target : r.targetCharacters)
    if (!SeatedNextTo(target.Get(), seat, area)) return false;
  return true;
}

// The rules shared by the in-place and the candidate tests, for `seat` in `area`.
bool NextToAt(const Requirement& r, const SeatController* seat, const AreaController* area) {
  return (!r.targetAreas.empty() && Contains(r.targetAreas, area)) ||
         (!r.targetSeats.empty() && Contains(r.targetSeats, seat)) ||
         (!r.targetCharacters.empty() && AnyTargetNextTo(r, seat, area));
}

bool NotNextToAt(const Requirement& r, const SeatController* seat, const AreaController* area) {
  return !Contains(r.targetAreas, area) && !Contains(r.targetSeats, seat) && !AnyTargetNextTo(r, seat, area);
}

bool NextToAllAt(const Requirement& r, const SeatController* seat, const AreaController* area) {
  if (!r.targetAreas.empty() && !Contains(r.targetAreas, area)) return false;
  if (!r.targetSeats.empty() && !Contains(r.targetSeats, seat)) return false;
  if (!r.targetCharacters.empty() && !EveryTargetNextTo(r, seat, area)) return false;
  return true;
}

// Occupied seats of the seat's area other than the seat itself; -1 when the seat has no area.
int OthersInArea(const SeatController* seat) {
  const AreaController* area = seat ? seat->areaController.Get() : nullptr;
  if (!area) return -1;
  int count = 0;
  for (const auto& ref : area->seats) {
    const SeatController* other = ref.Get();
    if (!other || other == seat) continue;
    const CharacterController* occupant = other->currentCharacter.Get();
    if (occupant) ++count;
  }
  return count;
}

}  // namespace

std::vector<CharacterController*> WishSolver::GetUnplacedCharacters() const {
  std::vector<CharacterController*> out;
  if (!level_) return out;
  for (const auto& ref : level_->activeCharacters)
    if (CharacterController* c = ref.Get(); c && InPlay(c) && !c->SeatController()) out.push_back(c);
  return out;
}

std::vector<CharacterController*> WishSolver::GetUnsatisfiedCharacters() const {
  std::vector<CharacterController*> out;
  if (!level_) return out;
  for (const auto& ref : level_->activeCharacters) {
    CharacterController* c = ref.Get();
    if (!c || !InPlay(c) || !c->SeatController()) continue;
    const Requirement* r = GetCharacterRequirement(c);
    if (r && !IsRequirementSatisfiedForCharacter(*r)) out.push_back(c);
  }
  return out;
}

bool WishSolver::InPlay(const CharacterController* character) const {
  // Gone with a taxi or a train, or not released by its spawner yet: not on the board to be helped.
  return character && level_ && level_->IsInPlay(character) && character->gameObject().activeInHierarchy();
}

bool WishSolver::InPlay(const SeatController* seat) const { return seat && level_ && level_->IsInPlay(seat); }

const Requirement* WishSolver::GetCharacterRequirement(const CharacterController* character) const {
  if (!level_ || !character) return nullptr;
  for (const Requirement& r : level_->requirements)
    if (r.character.Get() == character) return &r;
  return nullptr;
}

bool WishSolver::IsRequirementSatisfiedForCharacter(const Requirement& requirement) {
  const CharacterController* c = requirement.character.Get();
  const SeatController* seat = SeatOf(c);
  if (!seat) return false;
  const AreaController* area = seat->areaController.Get();
  switch (requirement.wishType) {
    case WishType::Alone:
      if (!area) return true;
      for (const auto& ref : area->seats) {
        const SeatController* other = ref.Get();
        const CharacterController* occupant = other ? other->currentCharacter.Get() : nullptr;
        if (occupant && occupant != c) return false;
      }
      return true;
    case WishType::NextTo:
      return NextToAt(requirement, seat, area);
    case WishType::NotNextTo:
      return NotNextToAt(requirement, seat, area);
    case WishType::Special:
      return true;
    case WishType::NextToAll:
      return NextToAllAt(requirement, seat, area);
  }
  return false;  // an unknown wish is never satisfied here
}

bool WishSolver::WouldRequirementBeSatisfiedAtSeat(const Requirement* requirement,
                                                   const CharacterController* character,
                                                   const SeatController* seat) {
  if (!requirement || !character || !seat) return false;
  switch (requirement->wishType) {
    case WishType::Alone:
      return CheckAloneRequirement(*requirement, character, seat);
    case WishType::NextTo:
      return CheckNextToRequirement(*requirement, character, seat);
    case WishType::NotNextTo:
      return CheckNotNextToRequirement(*requirement, character, seat);
    case WishType::Special:
      return true;
    case WishType::NextToAll:
      return CheckNextToAllRequirement(*requirement, character, seat);
  }
  return false;
}

bool WishSolver::CheckAloneRequirement(const Requirement&, const CharacterController*,
                                       const SeatController* seat) {
  // The character stays where it sits: its own seat in the same area counts as occupied.
  return OthersInArea(seat) == 0;
}

bool WishSolver::CheckNextToRequirement(const Requirement& requirement, const CharacterController*,
                                        const SeatController* seat) {
  return seat && NextToAt(requirement, seat, seat->areaController.Get());
}

bool WishSolver::CheckNotNextToRequirement(const Requirement& requirement, const CharacterController*,
                                           const SeatController* seat) {
  return seat && NotNextToAt(requirement, seat, seat->areaController.Get());
}

bool WishSolver::CheckNextToAllRequirement(const Requirement& requirement, const CharacterController*,
                                           const SeatController* seat) {
  return seat && NextToAllAt(requirement, seat, seat->areaController.Get());
}

bool WishSolver::WouldAloneRequirementBeSatisfiedByReplacement(const Requirement&, const CharacterController*,
                                                               const SeatController* seat) {
  return OthersInArea(seat) == 0;
}

}  // namespace game

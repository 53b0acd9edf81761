#include "game/hints/WishSolver.hpp"

#include "game/data/WishRules.hpp"
#include "game/puzzle/AreaController.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/puzzle/SeatController.hpp"

namespace game {

namespace {

using WishType = Requirement::WishType;

// A character as the wish rules see it on the live board: itself where it sits, or (`supposed`) a
// stand-in for it on the seat a hint is weighing.
struct Who {
  const CharacterController* character = nullptr;
  bool supposed = false;
  bool operator==(const Who&) const = default;
};

// The live board as a view for the wish rules (game/data/WishRules), with everyone where they sit and,
// for a candidate seat, the wisher also supposed on that seat: its real self stays where it is (so its
// own seat still counts as taken), the seat's occupant makes way and is ignored. Nothing is copied; every
// question reads the board afresh.
class LiveBoard {
 public:
  using CharacterId = Who;

  LiveBoard() = default;
  LiveBoard(const CharacterController* wisher, const SeatController* candidate)
      : wisher_(wisher), candidate_(candidate) {}

  const SeatController* SeatOf(Who who) const {
    if (who.supposed) return candidate_;
    return who.character ? who.character->SeatController().Get() : nullptr;
  }
  static bool IsSeat(const SeatController* seat) { return seat != nullptr; }
  static const AreaController* AreaOf(const SeatController* seat) { return seat->areaController.Get(); }
  static int Row(const SeatController* seat) { return seat->seatPosition.row; }
  static int Col(const SeatController* seat) { return seat->seatPosition.col; }
  Who OccupantOf(const SeatController* seat) const {
    if (candidate_ && seat == candidate_) return {wisher_, true};
    return {seat->currentCharacter.Get(), false};
  }
  static bool IsArea(const AreaController* area) { return area != nullptr; }
  static bool IsCharacter(Who who) { return who.character != nullptr; }
  static const std::vector<eng::Ref<SeatController>>& SeatsOf(const AreaController* area) {
    return area->seats;
  }
  static Who Character(const eng::Ref<CharacterController>& entry) { return {entry.Get(), false}; }
  static const SeatController* Seat(const eng::Ref<SeatController>& entry) { return entry.Get(); }
  static const AreaController* Area(const eng::Ref<AreaController>& entry) { return entry.Get(); }

 private:
  const CharacterController* wisher_ = nullptr;
  const SeatController* candidate_ = nullptr;
};

// The wish rules as the hint reads them (stricter than play on NextToAll and on an unknown wish), for the
// wish's targets read as a wish of `type`.
bool HoldsOn(const LiveBoard& board, const Requirement& r, WishType type, Who wisher) {
  return wishes::Holds(board, type, wisher, r.targetCharacters, r.targetSeats, r.targetAreas, wishes::kHint);
}

// Whether the wish would hold with a stand-in for `character` on `seat` (see LiveBoard).
bool HoldsWithStandInOn(const Requirement& r, WishType type, const CharacterController* character,
                        const SeatController* seat) {
  return seat && HoldsOn(LiveBoard(character, seat), r, type, {character, true});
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
  return HoldsOn(LiveBoard(), requirement, requirement.wishType, {requirement.character.Get(), false});
}

bool WishSolver::WouldRequirementBeSatisfiedAtSeat(const Requirement* requirement,
                                                   const CharacterController* character,
                                                   const SeatController* seat) {
  if (!requirement || !character || !seat) return false;
  if (requirement->wishType == WishType::Alone) return CheckAloneRequirement(*requirement, character, seat);
  return HoldsWithStandInOn(*requirement, requirement->wishType, character, seat);
}

bool WishSolver::CheckAloneRequirement(const Requirement& requirement, const CharacterController* character,
                                       const SeatController* seat) {
  // A seat with no area is never offered to a passenger who wants to be alone.
  return seat && seat->areaController && HoldsWithStandInOn(requirement, WishType::Alone, character, seat);
}

bool WishSolver::CheckNextToRequirement(const Requirement& requirement, const CharacterController* character,
                                        const SeatController* seat) {
  return HoldsWithStandInOn(requirement, WishType::NextTo, character, seat);
}

bool WishSolver::CheckNotNextToRequirement(const Requirement& requirement,
                                           const CharacterController* character, const SeatController* seat) {
  return HoldsWithStandInOn(requirement, WishType::NotNextTo, character, seat);
}

bool WishSolver::CheckNextToAllRequirement(const Requirement& requirement,
                                           const CharacterController* character, const SeatController* seat) {
  return HoldsWithStandInOn(requirement, WishType::NextToAll, character, seat);
}

bool WishSolver::WouldAloneRequirementBeSatisfiedByReplacement(const Requirement& requirement,
                                                               const CharacterController* character,
                                                               const SeatController* seat) {
  // The passenger on `seat` would make way: the same question as the candidate test.
  return CheckAloneRequirement(requirement, character, seat);
}

}  // namespace game

#pragma once
// Read-only questions about the board that play itself never asks: who still needs help, and on which
// seats a character's wish would hold. Every judgement of a wish is the wish rules' (game/data/WishRules)
// on the live board, read as the hint reads them (wishes::kHint), which differs from play in that
//   - NextToAll with target characters needs every one of them adjacent (play is content with one),
//   - a wish type outside the five is never satisfied (play counts it as satisfied),
// and the candidate tests suppose the character on the seat while keeping everyone where they sit, the
// tested one included (a seat with no area is never a candidate for Alone).
// Nothing is cached, nothing is changed. A missing level, requirement, character or seat gives an empty
// or false answer. Main thread only.
#include <vector>

#include "game/data/Requirement.hpp"

namespace game {

class CharacterController;
class LevelContainer;
class SeatController;

class WishSolver {
 public:
  // `level` may be null: every answer is then empty or false.
  explicit WishSolver(const LevelContainer* level) : level_(level) {}

  // activeCharacters without a seat, in list order.
  std::vector<CharacterController*> GetUnplacedCharacters() const;
  // Seated activeCharacters with a requirement that does not hold where they sit, in list order.
  std::vector<CharacterController*> GetUnsatisfiedCharacters() const;
  // On the board now: not gone with a taxi or a train, and (a character) released by its spawner. Both
  // lists above hold only characters in play.
  bool InPlay(const CharacterController* character) const;
  bool InPlay(const SeatController* seat) const;
  // The first requirement of `character` in the level's list; null when it has none.
  const Requirement* GetCharacterRequirement(const CharacterController* character) const;

  // Whether the wish holds with its character where it sits now (false while it has no seat).
  static bool IsRequirementSatisfiedForCharacter(const Requirement& requirement);
  // Whether the wish would hold if `character` sat on `seat`; the seat's occupant is ignored.
  static bool WouldRequirementBeSatisfiedAtSeat(const Requirement* requirement,
                                                const CharacterController* character,
                                                const SeatController* seat);
  static bool CheckAloneRequirement(const Requirement& requirement, const CharacterController* character,
                                    const SeatController* seat);
  static bool CheckNextToRequirement(const Requirement& requirement, const CharacterController* character,
                                     const SeatController* seat);
  static bool CheckNotNextToRequirement(const Requirement& requirement, const CharacterController* character,
                                        const SeatController* seat);
  static bool CheckNextToAllRequirement(const Requirement& requirement, const CharacterController* character,
                                        const SeatController* seat);
  // True when nobody but the occupant of `seat` sits in its area.
  static bool WouldAloneRequirementBeSatisfiedByReplacement(const Requirement& requirement,
                                                            const CharacterController* character,
                                                            const SeatController* seat);

 private:
  const LevelContainer* level_;
};

}  // namespace game

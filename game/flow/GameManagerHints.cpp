// GameManager: the hints and boosters. Each operation forwards to the feature's own component
// (game/hints); the wish solver's queries read the level in play.
#include "game/flow/FeatureLinks.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/Hud.hpp"
#include "game/hints/WishSolver.hpp"
#include "game/puzzle/LevelContainer.hpp"

namespace game {

// ---- the time freeze (countdown control)

void GameManager::StartTimeFreeze(float seconds) {
  // While this flag is set, Update takes frame time from timeFreezeRemaining_ and returns before
  // it reaches timeLeft, so the countdown keeps its value until the freeze runs out.
  isTimeFrozen_ = true;
  // A new freeze replaces the time left on a running one and is not added to it: with 4 seconds
  // left, a call with 10 leaves 10, not 14. Update counts this down only once the level has
  // started and is not over, so a freeze begun before the first interaction loses nothing while it
  // waits.
  timeFreezeRemaining_ = seconds;
  if (Hud* h = hud.Get()) h->ShowFreezeEffect(true);
  // Warning effects must be ended here, because during the freeze Update sends the HUD nothing but
  // the freeze effect.
  StopWarningEffects();
  // Called after both fields are set, so a refresh that reads them finds the freeze running.
  // Update makes the same call when the freeze ends.
  UpdateBoosterUI();
}

// ---- boosters

bool GameManager::IsHintBoosterActive() const {
  // Without a linked hint booster the answer is false, so the pick and seat listeners set up in
  // ListenToPlay skip clearing its effects.
  HintBooster* h = features_->hintBooster.Get();
  return h && h->IsHintBoosterActive();
}
void GameManager::OnTimeBoosterClicked() {
  Forward(features_->boosterPanel, &BoosterPanel::OnTimeBoosterClicked);
}
void GameManager::OnHintBoosterClicked() {
  Forward(features_->hintBooster, &HintBooster::OnHintBoosterClicked);
}
void GameManager::ShowVisualHint() { Forward(features_->hintBooster, &HintBooster::ShowVisualHint); }
void GameManager::ClearHintIndicators() {
  Forward(features_->hintBooster, &HintBooster::ClearHintIndicators);
}
void GameManager::ClearRedHighlights() { Forward(features_->hintBooster, &HintBooster::ClearRedHighlights); }
void GameManager::OfferBooster(ResourceType b) {
  Forward(features_->boosterPanel, &BoosterPanel::OfferBooster, b);
}
void GameManager::OnUseCoin1() { Forward(features_->boosterPanel, &BoosterPanel::OnUseCoin1); }
void GameManager::OnUseCoin2() { Forward(features_->boosterPanel, &BoosterPanel::OnUseCoin2); }
void GameManager::OnUseAlternative1() { Forward(features_->boosterPanel, &BoosterPanel::OnUseAlternative1); }
void GameManager::OnUseAlternative2() { Forward(features_->boosterPanel, &BoosterPanel::OnUseAlternative2); }
void GameManager::ShowAdFailedPopup(const std::string& booster) {
  Forward(features_->boosterPanel, &BoosterPanel::ShowAdFailedPopup, booster);
}
void GameManager::CreateResourceEffectAtPosition(ResourceType type, int count, eng::Vec2 position) {
  Forward(features_->boosterPanel, &BoosterPanel::CreateResourceEffectAtPosition, type, count, position);
}

// ---- hint board

void GameManager::OnHintBoardClicked() { Forward(features_->hintBoard, &HintBoard::OnHintBoardClicked); }
float GameManager::GetHintBoardCooldownRemaining() {
  HintBoard* b = features_->hintBoard.Get();
  // With no hint board linked the result is 0, which a caller cannot tell apart from a cooldown
  // that has run out.
  return b ? b->GetHintBoardCooldownRemaining() : 0.f;
}
void GameManager::StartHintBoardCooldown() {
  Forward(features_->hintBoard, &HintBoard::StartHintBoardCooldown);
}
void GameManager::ShowHintBoard() { Forward(features_->hintBoard, &HintBoard::ShowHintBoard); }
void GameManager::HideCharacterHintBoard() {
  Forward(features_->hintBoard, &HintBoard::HideCharacterHintBoard);
}
// Hint state is spread over two components: the indicators belong to the hint booster and the
// character board to the hint board, so a full reset has to reach both.
void GameManager::ResetHintState() {
  ClearHintIndicators();
  HideCharacterHintBoard();
}
// Puts away the character board only; indicators from the hint booster stay up. Use ResetHintState
// to remove both.
void GameManager::HideHint() { HideCharacterHintBoard(); }
void GameManager::StopAdsIconAnimation() { Forward(features_->hintBoard, &HintBoard::StopAdsIconAnimation); }

// ---- wish solver

std::vector<CharacterController*> GameManager::GetUnplacedCharacters() const {
  // A solver is made for each call from whatever CurrentLevelContainer holds at that moment, so an
  // answer never comes from a solver kept from an earlier level. StartLevel sets that link to null
  // between dismissing the old level and setting the new one, and the solver is then given a null
  // pointer.
  return WishSolver(CurrentLevelContainer.Get()).GetUnplacedCharacters();
}
std::vector<CharacterController*> GameManager::GetUnsatisfiedCharacters() const {
  return WishSolver(CurrentLevelContainer.Get()).GetUnsatisfiedCharacters();
}
const Requirement* GameManager::GetCharacterRequirement(const CharacterController* character) const {
  // The result is a pointer and not a copy, so it must not be kept beyond the life of the object
  // that owns the requirement.
  return WishSolver(CurrentLevelContainer.Get()).GetCharacterRequirement(character);
}
bool GameManager::IsRequirementSatisfiedForCharacter(const Requirement& r) const {
  // This check and those below are static calls that receive no level container: they are given
  // just the arguments passed here, unlike the three queries above.
  return WishSolver::IsRequirementSatisfiedForCharacter(r);
}
bool GameManager::WouldRequirementBeSatisfiedAtSeat(const Requirement* r, const Character* c,
                                                    const Seat* s) const {
  // Requirement, character and seat are all passed as pointers here, while the Check functions
  // below take the requirement by reference, so their callers must already have one in hand.
  return WishSolver::WouldRequirementBeSatisfiedAtSeat(r, c, s);
}
bool GameManager::CheckAloneRequirement(const Requirement& r, const Character* c, const Seat* s) const {
  return WishSolver::CheckAloneRequirement(r, c, s);
}
bool GameManager::CheckNextToRequirement(const Requirement& r, const Character* c, const Seat* s) const {
  return WishSolver::CheckNextToRequirement(r, c, s);
}
bool GameManager::CheckNotNextToRequirement(const Requirement& r, const Character* c, const Seat* s) const {
  return WishSolver::CheckNotNextToRequirement(r, c, s);
}
bool GameManager::CheckNextToAllRequirement(const Requirement& r, const Character* c, const Seat* s) const {
  return WishSolver::CheckNextToAllRequirement(r, c, s);
}
bool GameManager::WouldAloneRequirementBeSatisfiedByReplacement(const Requirement& r, const Character* c,
                                                                const Seat* s) const {
  return WishSolver::WouldAloneRequirementBeSatisfiedByReplacement(r, c, s);
}

}  // namespace game

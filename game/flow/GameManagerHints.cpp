// GameManager: the hints and boosters. Each operation forwards to the feature's own component
// (game/hints); the wish solver's queries read the level in play.
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "game/flow/GameManager.hpp"
#include "game/hints/WishSolver.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/scene/Features.hpp"

namespace game {

// ---- the time freeze (countdown control)

void GameManager::StartTimeFreeze(float seconds) {
  isTimeFrozen_ = true;
  timeFreezeRemaining_ = seconds;
  if (eng::GameObject* freeze = freezeTimeEffect.Get()) freeze->SetActive(true);
  StopWarningEffects();
  UpdateBoosterUI();
}

// ---- boosters

bool GameManager::IsHintBoosterActive() const {
  HintBooster* h = features_->hintBooster.Get();
  return h && h->IsHintBoosterActive();
}

void GameManager::OnTimeBoosterClicked() {
  if (BoosterPanel* p = features_->boosterPanel.Get()) p->OnTimeBoosterClicked();
}
void GameManager::OnHintBoosterClicked() {
  if (HintBooster* h = features_->hintBooster.Get()) h->OnHintBoosterClicked();
}
void GameManager::ShowVisualHint() {
  if (HintBooster* h = features_->hintBooster.Get()) h->ShowVisualHint();
}
void GameManager::ClearHintIndicators() {
  if (HintBooster* h = features_->hintBooster.Get()) h->ClearHintIndicators();
}
void GameManager::ClearRedHighlights() {
  if (HintBooster* h = features_->hintBooster.Get()) h->ClearRedHighlights();
}
void GameManager::OfferBooster(ResourceType booster) {
  if (BoosterPanel* p = features_->boosterPanel.Get()) p->OfferBooster(booster);
}
void GameManager::OnUseCoin1() {
  if (BoosterPanel* p = features_->boosterPanel.Get()) p->OnUseCoin1();
}
void GameManager::OnUseCoin2() {
  if (BoosterPanel* p = features_->boosterPanel.Get()) p->OnUseCoin2();
}
void GameManager::OnUseAlternative1() {
  if (BoosterPanel* p = features_->boosterPanel.Get()) p->OnUseAlternative1();
}
void GameManager::OnUseAlternative2() {
  if (BoosterPanel* p = features_->boosterPanel.Get()) p->OnUseAlternative2();
}
void GameManager::ShowAdFailedPopup(const std::string& boosterType) {
  if (BoosterPanel* p = features_->boosterPanel.Get()) p->ShowAdFailedPopup(boosterType);
}
void GameManager::CreateResourceEffectAtPosition(ResourceType type, int count, eng::Vec2 position) {
  if (BoosterPanel* p = features_->boosterPanel.Get())
    p->CreateResourceEffectAtPosition(type, count, position);
}

// ---- hint board

void GameManager::OnHintBoardClicked() {
  if (HintBoard* b = features_->hintBoard.Get()) b->OnHintBoardClicked();
}
float GameManager::GetHintBoardCooldownRemaining() {
  HintBoard* b = features_->hintBoard.Get();
  return b ? b->GetHintBoardCooldownRemaining() : 0.f;
}
void GameManager::StartHintBoardCooldown() {
  if (HintBoard* b = features_->hintBoard.Get()) b->StartHintBoardCooldown();
}
void GameManager::ShowHintBoard() {
  if (HintBoard* b = features_->hintBoard.Get()) b->ShowHintBoard();
}
void GameManager::HideCharacterHintBoard() {
  if (HintBoard* b = features_->hintBoard.Get()) b->HideCharacterHintBoard();
}
void GameManager::ResetHintState() {
  ClearHintIndicators();
  HideCharacterHintBoard();
}
void GameManager::HideHint() { HideCharacterHintBoard(); }
void GameManager::StopAdsIconAnimation() {
  if (HintBoard* b = features_->hintBoard.Get()) b->StopAdsIconAnimation();
}

// ---- wish solver

std::vector<CharacterController*> GameManager::GetUnplacedCharacters() const {
  return WishSolver(CurrentLevelContainer.Get()).GetUnplacedCharacters();
}
std::vector<CharacterController*> GameManager::GetUnsatisfiedCharacters() const {
  return WishSolver(CurrentLevelContainer.Get()).GetUnsatisfiedCharacters();
}
const Requirement* GameManager::GetCharacterRequirement(const CharacterController* character) const {
  return WishSolver(CurrentLevelContainer.Get()).GetCharacterRequirement(character);
}
bool GameManager::IsRequirementSatisfiedForCharacter(const Requirement& requirement) const {
  return WishSolver::IsRequirementSatisfiedForCharacter(requirement);
}
bool GameManager::WouldRequirementBeSatisfiedAtSeat(const Requirement* requirement,
                                                    const CharacterController* character,
                                                    const SeatController* seat) const {
  return WishSolver::WouldRequirementBeSatisfiedAtSeat(requirement, character, seat);
}
bool GameManager::CheckAloneRequirement(const Requirement& r, const CharacterController* c,
                                        const SeatController* s) const {
  return WishSolver::CheckAloneRequirement(r, c, s);
}
bool GameManager::CheckNextToRequirement(const Requirement& r, const CharacterController* c,
                                         const SeatController* s) const {
  return WishSolver::CheckNextToRequirement(r, c, s);
}
bool GameManager::CheckNotNextToRequirement(const Requirement& r, const CharacterController* c,
                                            const SeatController* s) const {
  return WishSolver::CheckNotNextToRequirement(r, c, s);
}
bool GameManager::CheckNextToAllRequirement(const Requirement& r, const CharacterController* c,
                                            const SeatController* s) const {
  return WishSolver::CheckNextToAllRequirement(r, c, s);
}
bool GameManager::WouldAloneRequirementBeSatisfiedByReplacement(const Requirement& r,
                                                                const CharacterController* c,
                                                                const SeatController* s) const {
  return WishSolver::WouldAloneRequirementBeSatisfiedByReplacement(r, c, s);
}

}  // namespace game

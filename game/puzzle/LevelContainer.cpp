#include "game/puzzle/LevelContainer.hpp"

#include <limits>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/tween/Tween.hpp"
#include "game/audio/AudioService.hpp"
#include "game/flow/GameManager.hpp"
#include "game/puzzle/AreaController.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/CharacterDragHandler.hpp"
#include "game/puzzle/CharacterTapHandler.hpp"
#include "game/puzzle/SeatController.hpp"

namespace game {

eng::Event<AreaController*> LevelContainer::OnAreaCompleted;
eng::Event<> LevelContainer::OnGameClear;

namespace {

void PlaySfx(const char* key) {
  if (AudioService* audio = AudioService::Instance.Get()) audio->PlaySFXByKey(key);
}

// The level controller's side of play. Every call does nothing when there is no level controller.
namespace level_controller {

GameManager* Get() { return GameManager::Instance.Get(); }

bool IsLevelComplete() {
  if (GameManager* gm = Get()) return gm->IsLevelComplete;
  return false;
}

void SetLevelComplete() {
  if (GameManager* gm = Get()) gm->IsLevelComplete = true;
}

void StartCountdown() {
  if (GameManager* gm = Get()) gm->StartCountdown();
}

void ClearHintIfActive() {
  if (GameManager* gm = Get(); gm && gm->isHintBoosterActive) gm->ClearHintBoosterEffects();
}

void CharacterTapped(CharacterController* character) {
  if (GameManager* gm = Get()) gm->OnCharacterTapped(character);
}

void DragCancelled(CharacterController* character) {
  if (GameManager* gm = Get()) gm->OnCharacterDragCancelled(character);
}

void PlayConfetti() {
  if (GameManager* gm = Get()) gm->PlayConfetti();
}

void GameClear() {
  if (GameManager* gm = Get()) gm->GameClear();
}

LevelContainer* CurrentLevelContainer() {
  if (GameManager* gm = Get()) return gm->CurrentLevelContainer.Get();
  return nullptr;
}

}  // namespace level_controller

}  // namespace

LevelContainer* LevelContainer::Current() { return level_controller::CurrentLevelContainer(); }

void LevelContainer::Awake() {
  tapSubscription_ = CharacterTapHandler::OnCharacterTapped.Subscribe(
      [this](CharacterController* c) { OnCharacterTapped(c); }, this);
  dragEndSubscription_ = CharacterDragHandler::OnDragEnd.Subscribe(
      [this](CharacterController* c) { OnCharacterDropped(c); }, this);
  dragStartSubscription_ = CharacterDragHandler::OnDragStart.Subscribe(
      [this](CharacterController* c) { OnCharacterDragStart(c); }, this);
}

void LevelContainer::OnDestroy() {
  tapSubscription_.Reset();
  dragEndSubscription_.Reset();
  dragStartSubscription_.Reset();
}

// ---- input reactions

void LevelContainer::FirstInteraction() {
  if (hasFirstInteractionOccurred) return;
  hasFirstInteractionOccurred = true;
  level_controller::StartCountdown();
}

const Requirement* LevelContainer::FindRequirement(const CharacterController* character) const {
  if (!character) return nullptr;
  for (const Requirement& r : requirements)
    if (r.character.Get() == character) return &r;
  return nullptr;
}

void LevelContainer::ShowWish(CharacterController* character) {
  const Requirement* requirement = FindRequirement(character);
  if (!requirement) return;
  std::string description = requirement->description;  // the bubble may outlive a list change
  HideAllCharacterMessages(character);
  character->ShowMessage(description);
}

void LevelContainer::OnCharacterTapped(CharacterController* character) {
  if (!character) return;
  eng::Ref<CharacterController> alive = character;
  FirstInteraction();
  level_controller::CharacterTapped(character);
  if (alive) ShowWish(character);
}

void LevelContainer::OnCharacterDragStart(CharacterController* character) {
  if (!character) return;
  eng::Ref<CharacterController> alive = character;
  FirstInteraction();
  level_controller::ClearHintIfActive();
  UnhighlightAllCharacters();
  UnhighlightAllSeats();
  PlaySfx("Pick");
  if (alive) ShowWish(character);
}

void LevelContainer::OnCharacterDropped(CharacterController* character) {
  if (!character) return;
  eng::Ref<CharacterController> alive = character;
  eng::Vec3 seatPoint = SeatController::SeatPointOf(*character);
  SeatController* nearest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  for (const auto& ref : activeSeats) {
    SeatController* seat = ref.Get();
    if (!seat) continue;
    float d = eng::Distance(seatPoint, seat->transform().position());
    if (d < best) {
      best = d;
      nearest = seat;
    }
  }

  if (nearest && nearest->IsPlacementValid(character)) {
    nearest->PlaceCharacter(character);
    level_controller::ClearHintIfActive();
    CheckAllRequirements();
    if (!alive) return;
    switch (character->CurrentEmotion()) {
      case EmotionState::Angry:
        character->ShowMessage(character->TextUnsatisfied());
        break;
      case EmotionState::Happy:
        character->ShowMessage(character->TextSatisfaction());
        break;
      default:
        ShowWish(character);
        break;
    }
    PlaySfx("Pop");
    return;
  }

  level_controller::DragCancelled(character);
  CheckAllRequirements();
  if (!alive) return;
  ShowWish(character);
  character->ResetPosition();
  character->Idle();
  PlaySfx("Cancel");
}

// ---- highlights and bubbles

void LevelContainer::HighlightNearestSeat(CharacterController* character) {
  SeatController* seat = FindNearestValidSeat(character);
  SeatController* current = currentlyHighlightedSeat.Get();
  if (seat != current) {
    if (current) current->SetHighlight(false);
    if (seat) seat->SetHighlight(true);
    currentlyHighlightedSeat = seat;
  }
  if (!seat && currentlyHighlightedSeat) {
    currentlyHighlightedSeat->SetHighlight(false);
    currentlyHighlightedSeat.Reset();
  }
}

void LevelContainer::UnhighlightSeat() {
  if (SeatController* seat = currentlyHighlightedSeat.Get()) seat->SetHighlight(false);
  currentlyHighlightedSeat.Reset();
}

void LevelContainer::UnhighlightAllSeats() {
  for (const auto& seat : activeSeats)
    if (seat) seat->SetHighlight(false);
}

void LevelContainer::UnhighlightAllCharacters() {
  for (const auto& character : activeCharacters)
    if (character) character->SetHighlight(false);
}

void LevelContainer::HideAllCharacterMessages(CharacterController* ignoreCharacter) {
  for (const auto& character : activeCharacters)
    if (character && character.Get() != ignoreCharacter) character->HideMessage();
}

void LevelContainer::OnTapOutside() {
  UnhighlightAllCharacters();
  UnhighlightAllSeats();
  HideAllCharacterMessages(nullptr);
}

// ---- seats

bool LevelContainer::IsPlacementValid(CharacterController* character, SeatController* seat) const {
  if (!character || !seat) return false;
  return eng::Distance(SeatController::SeatPointOf(*character), seat->transform().position()) <=
         SeatController::kCaptureRadius;
}

SeatController* LevelContainer::FindNearestValidSeat(CharacterController* character) const {
  if (!character) return nullptr;
  eng::Vec3 origin = character->transform().position();
  SeatController* nearest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  for (const auto& ref : activeSeats) {
    SeatController* seat = ref.Get();
    if (!seat || !IsPlacementValid(character, seat)) continue;
    float d = eng::Distance(origin, seat->transform().position());
    if (d < best) {
      best = d;
      nearest = seat;
    }
  }
  return nearest;
}

// ---- evaluation

bool LevelContainer::IsRequirementSatisfied(const Requirement& requirement) const {
  CharacterController* c = requirement.character.Get();
  if (!c) return false;
  SeatController* s = c->SeatController().Get();
  if (!s) return false;
  AreaController* a = s->areaController.Get();

  bool inSeats = false;
  for (const auto& seat : requirement.targetSeats)
    if (seat && seat.Get() == s) inSeats = true;
  bool inAreas = false;
  for (const auto& area : requirement.targetAreas)
    if (area && area.Get() == a) inAreas = true;
  bool nearOne = false;
  for (const auto& target : requirement.targetCharacters) {
    if (!target) continue;
    SeatController* ts = target->SeatController().Get();
    if (ts && ts->areaController.Get() == a && s->IsAdjacentTo(ts)) nearOne = true;
  }

  switch (requirement.wishType) {
    case Requirement::WishType::Alone:
      if (!a) return true;
      for (const auto& seat : a->seats) {
        if (!seat) continue;
        CharacterController* occupant = seat->currentCharacter.Get();
        if (occupant && occupant != c) return false;
      }
      return true;
    case Requirement::WishType::NextTo:
      return inSeats || inAreas || nearOne;
    case Requirement::WishType::NotNextTo:
      return !inSeats && !inAreas && !nearOne;
    case Requirement::WishType::Special:
      return true;
    case Requirement::WishType::NextToAll:
      return (requirement.targetSeats.empty() || inSeats) && (requirement.targetAreas.empty() || inAreas) &&
             (requirement.targetCharacters.empty() || nearOne);
  }
  return true;  // a wish type outside the five counts as satisfied
}

void LevelContainer::CheckAllRequirements() {
  bool allSatisfied = true;
  for (const Requirement& entry : requirements) {
    CharacterController* c = entry.character.Get();
    if (IsRequirementSatisfied(entry)) {
      if (c) c->SetEmotion(EmotionState::Happy);
      continue;
    }
    allSatisfied = false;
    if (c) c->SetEmotion(c->SeatController() ? EmotionState::Angry : EmotionState::Neutral);
  }

  for (const auto& ref : activeAreas) {
    AreaController* area = ref.Get();
    if (!area) continue;
    area->ResetCompletionState();
    if (area->AreAllCharactersSatisfied()) OnAreaCompleted.Raise(area);
  }

  if (!allSatisfied || level_controller::IsLevelComplete()) return;

  eng::Log::Info(eng::Str("Level ", levelData.levelId, " cleared"));
  level_controller::SetLevelComplete();
  PlaySfx("Success");
  AllCharactersCelebrate();
  level_controller::PlayConfetti();
  eng::Tweens::DelayedCall(
      kCleanUpDelay,
      [this] {
        HideAllCharacterMessages(nullptr);
        UnhighlightAllCharacters();
        UnhighlightAllSeats();
      },
      this)
      .SetUpdate(true);
  OnGameClear.Raise();
  eng::Tweens::DelayedCall(
      kGameClearDelay, [] { level_controller::GameClear(); }, this)
      .SetUpdate(true);
}

void LevelContainer::AllCharactersCelebrate() {
  for (const auto& character : activeCharacters)
    if (character) character->Celebrate();
}

float LevelContainer::GetTimeLimit() const {
  if (levelData.timeLimit == -1.f) return std::numeric_limits<float>::infinity();
  return levelData.timeLimit;
}

}  // namespace game

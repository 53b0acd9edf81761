/*
 * Drives one passenger's looks: its pictures and emotion badge, its pose, its outline and its
 * speech bubble. Awake loads the pictures first, then sets the starting emotion and pose. Later
 * calls change the pose through animator triggers and the emotion through SetEmotion, which does
 * nothing when the emotion is already on show. For a message the bubble decides whether its words
 * are new, and PlaceMessage then finds it a spot using the board's keep-clear boxes.
 */
#include "game/puzzle/CharacterController.hpp"

#include "game/puzzle/BoardSpace.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "game/puzzle/BoardSpace.hpp"
#include "game/puzzle/CharacterMessage.hpp"
#include "game/puzzle/SeatController.hpp"
#include "game/puzzle/SpriteOutlineToggle.hpp"

namespace game {

void CharacterController::OnDestroy() { board::CastChanged(); }

void CharacterController::OnEnable() { transform().TellWatcher(); }

void CharacterController::OnDisable() { transform().TellWatcher(); }

void CharacterController::Awake() {
  board::CastChanged();
  LoadData();
  // Taken once at waking; ResetPosition returns here, so the character must already stand at its
  // starting place.
  originalPosition_ = transform().position();
  animator_ = gameObject().GetComponent<eng::Animator>();
  SetEmotion(initialEmotion);
  SetHighlight(false);
  // A character that starts with an emotion begins in the seated pose, a neutral one standing.
  if (initialEmotion != EmotionState::Neutral)
    Seat();
  else
    Idle();
}

void CharacterController::LoadData() {
  if (!characterData) {
    eng::Log::Error("CharacterData is not assigned");
    return;
  }
  // Returning early leaves the name and pictures as they were; Awake carries on with the emotion
  // and pose regardless.
  if (spriteRenderers.size() != 3) {
    eng::Log::Error("spriteRenderers.Count != 3");
    return;
  }
  gameObject().name = characterData->characterName;
  if (spriteRenderers[0]) spriteRenderers[0]->sprite = characterData->head;
  if (spriteRenderers[1]) spriteRenderers[1]->sprite = characterData->shoe;
  if (spriteRenderers[2]) spriteRenderers[2]->sprite = characterData->shoe;
  if (emojiRenderer) {
    size_t index = static_cast<size_t>(currentEmotion_);
    if (index < characterData->spriteEmojis.size())
      emojiRenderer->sprite = characterData->spriteEmojis[index];
    emojiRenderer->transform().SetLocalPosition(
        {characterData->emojiOffset.x, characterData->emojiOffset.y, 0});
  }
}

// Compares the badge itself and not just the remembered emotion, because Idle hides the badge
// without changing the emotion. The next SetEmotion with the same emotion then shows it again.
bool CharacterController::Shows(EmotionState emotion) const {
  if (!emotionShown_ || emotion != currentEmotion_ || emotion != shownEmotion_) return false;
  if (!statusRenderer) return true;
  // Something else (an action) may have hidden the badge or the character may have changed sides.
  const eng::GameObject& icon = statusRenderer->gameObject();
  const bool wanted = initialEmotion == EmotionState::Neutral && emotion != EmotionState::Neutral;
  if (icon.activeSelf() != wanted) return false;
  if (!wanted) return true;
  // The badge sits on the side given by the sign of the character's x, so a character moved from x
  // = -1 to x = 1 fails here and gets its badge placed anew. The comparison relies on
  // kStatusPosition.x being positive.
  return (icon.transform().localPosition().x > 0) == (transform().localPosition().x > 0);
}

void CharacterController::SetEmotion(EmotionState emotion) {
  // Every drop sets every character's emotion; most of them do not change.
  if (Shows(emotion)) return;
  currentEmotion_ = emotion;
  shownEmotion_ = emotion;
  emotionShown_ = true;
  if (emojiRenderer) emojiRenderer->sprite = GetEmojiForEmotion(emotion);
  auto status = [this](size_t index) {
    if (statusRenderer && index < statusSprites.size()) statusRenderer->sprite = statusSprites[index];
  };
  switch (emotion) {
    case EmotionState::Neutral:
      ShowStatus(false);
      break;
    case EmotionState::Happy:
      ShowStatus(true);
      status(0);
      break;
    case EmotionState::Angry:
      ShowStatus(true);
      status(1);
      break;
  }
}

eng::Sprite CharacterController::GetEmojiForEmotion(EmotionState emotion) const {
  eng::Log::Info("Emoji for ", EmotionStateName(emotion), " of ",
                 characterData ? characterData->characterName : std::string("(no character data)"));
  if (!characterData) return nullptr;
  size_t index = 0;
  if (emotion == EmotionState::Happy) index = 1;
  if (emotion == EmotionState::Angry) index = 2;
  const auto& emojis = characterData->spriteEmojis;
  return index < emojis.size() ? emojis[index] : nullptr;
}

void CharacterController::ShowStatus(bool show) {
  if (!statusRenderer) return;
  eng::GameObject& icon = statusRenderer->gameObject();
  // A character that began with an emotion keeps its badge hidden whatever `show` says; Shows
  // expects the same.
  if (initialEmotion != EmotionState::Neutral) {
    icon.SetActive(false);
    return;
  }
  float x = transform().localPosition().x;
  icon.SetActive(show);
  eng::Vec3 p = kStatusPosition;
  // Mirrors the badge for characters at or left of x 0, so exactly 0 counts as left.
  if (!(x > 0)) p.x = -p.x;
  icon.transform().SetLocalPosition(p);
}

void CharacterController::FireTrigger(const char* name) {
  if (animator_) animator_->SetTrigger(name);
}

void CharacterController::Idle() {
  state_ = ActionState::Idle;
  FireTrigger("Idle");
  ShowStatus(false);
}

void CharacterController::Drag() {
  // Repeated calls during one drag fire the trigger once. The outline switched on below is not
  // switched off by the other poses, so whoever ends the drag has to call SetHighlight(false).
  if (state_ == ActionState::Drag) return;
  FireTrigger("Drag");
  SetHighlight(true);
  state_ = ActionState::Drag;
}

void CharacterController::Seat() {
  state_ = ActionState::Seat;
  FireTrigger("Seat");
}

void CharacterController::Celebrate() {
  state_ = ActionState::Celebrate;
  FireTrigger("Celebrate");
}

void CharacterController::ResetPosition() { transform().SetPosition(originalPosition_); }

void CharacterController::SetHighlight(bool enabled) {
  for (const auto& toggle : outlineToggles)
    if (toggle) toggle->SetOutline(enabled);
}

void CharacterController::ShowMessage(const std::string& message) {
  CharacterMessage* bubble = characterMessage.Get();
  if (!bubble) return;
  // A character right of its parent's origin prefers a bubble opening to the left, towards the
  // middle.
  bool isLeft = transform().localPosition().x > 0;
  if (!bubble->ShowMessage(message, characterData ? characterData->characterName : std::string(), isLeft)) {
    // The same words already open: they stay, but a speaker moved since (dropped, carried) re-places them.
    if (bubble->PlacedFarFrom(transform().position())) PlaceMessage();
    return;
  }
  PlaceMessage(isLeft);
}

// Keeps the side the bubble already opens to as the preference, so placing it again does not
// favour a flip.
void CharacterController::PlaceMessage() {
  if (CharacterMessage* bubble = characterMessage.Get()) PlaceMessage(bubble->OpensLeft());
}

void CharacterController::PlaceMessage(bool preferLeft) {
  CharacterMessage* bubble = characterMessage.Get();
  if (!bubble || !bubble->isShown) return;
  // Off the faces, name tags and bubbles of the others, the props and a hint's marks: the nearest
  // clear spot to its speaker.
  const BoardBox field = board_space::Playfield();
  // The reach bounds where the bubble could go, so only boxes sharing area with it are collected.
  // Free seats are passed separately from the keep-clear boxes because covering them is merely
  // less welcome, not ruled out.
  const BoardBox reach = bubble->Reach(field);
  bubble->PlaceClear(board_space::BubbleKeepClear(this, reach), field, transform().position(), preferLeft,
                     board_space::EmptySeats(reach));
}

void CharacterController::HideMessage() {
  eng::Log::Info("HideMessage");
  if (characterMessage) characterMessage->HideMessage();
}

}  // namespace game

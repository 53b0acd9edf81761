#pragma once
// One passenger on the board: head, two shoes, an emoji for its emotion, a status badge, outlines, an
// animation controller with the triggers "Idle", "Drag", "Seat" and "Celebrate", and a speech bubble.
// It decides nothing itself: the level sets its emotion and seats or returns it, the touch input drags it.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "game/data/CharacterData.hpp"
#include "game/data/Enums.hpp"
#include "game/puzzle/BoardJournal.hpp"

namespace game {

class SeatController;
class CharacterMessage;
class SpriteOutlineToggle;

class CharacterController : public eng::Component {
 public:
  enum class ActionState : int { Idle = 0, Drag = 1, Seat = 2, Celebrate = 3 };

  bool IsTestEmotion = false;                                // no game rule reads it
  std::shared_ptr<const game::CharacterData> characterData;  // required
  // Exactly three: [0] the head, [1] and [2] the shoes.
  std::vector<eng::Ref<eng::SpriteRenderer>> spriteRenderers;
  eng::Ref<eng::SpriteRenderer> emojiRenderer;
  eng::Ref<eng::SpriteRenderer> statusRenderer;  // its object is shown or hidden as a whole
  std::string textSatisfaction;                  // said when dropped on a seat and happy there
  std::string textUnsatisfied;                   // said when dropped on a seat and angry there
  // Neutral for a normal passenger; anything else starts seated and never shows its status badge.
  EmotionState initialEmotion = EmotionState::Neutral;
  eng::Ref<CharacterMessage> characterMessage;
  std::vector<eng::Ref<SpriteOutlineToggle>> outlineToggles;
  std::vector<eng::Sprite> statusSprites;  // [0] happy, [1] angry

  // Creation: LoadData, remember the world position, take the animator, SetEmotion(initialEmotion),
  // SetHighlight(false), then Seat() or Idle(). The fields above must be set by then.
  void Awake() override;
  // Waking (a passenger brought in) or being destroyed changes the cast of every kept board.
  void OnDestroy() override;
  // Shown or hidden on the board: the level's kept space reads this passenger again.
  void OnEnable() override;
  void OnDisable() override;

  // ---- properties
  const game::CharacterData* CharacterData() const { return characterData.get(); }
  const std::string& TextSatisfaction() const { return textSatisfaction; }
  const std::string& TextUnsatisfied() const { return textUnsatisfied; }
  EmotionState CurrentEmotion() const { return currentEmotion_; }
  void SetCurrentEmotion(EmotionState e) { currentEmotion_ = e; }
  // The seat it occupies; empty when not seated.
  eng::Ref<game::SeatController> SeatController() const { return seatController_; }
  void SetSeatController(eng::Ref<game::SeatController> seat) {
    seatController_ = seat;
    board::NoteCharacter(*this);  // for the level's kept board
  }
  // World position at creation; where a rejected drop sends it back.
  eng::Vec3 OriginalPosition() const { return originalPosition_; }
  void SetOriginalPosition(eng::Vec3 p) { originalPosition_ = p; }
  // The animation controller on the same object, found at creation.
  eng::Ref<eng::Animator> Animator() const { return animator_; }
  bool IsPriority() const { return isPriority_; }  // no game rule reads it
  void SetIsPriority(bool p) { isPriority_ = p; }
  ActionState State() const { return state_; }
  void SetState(ActionState s) { state_ = s; }

  // ---- operations
  // Applies characterData to the sprites and renames the object after the person.
  void LoadData();
  // Does nothing when the character already shows `emotion` (emoji, badge and its side).
  void SetEmotion(EmotionState emotion);
  eng::Sprite GetEmojiForEmotion(EmotionState emotion) const;
  // Shows or hides the status badge, on the side facing away from the middle of the scene.
  void ShowStatus(bool show);
  void Idle();
  void Drag();  // does nothing while already dragging
  void Seat();
  void Celebrate();
  void ResetPosition();
  void SetHighlight(bool enabled);
  // Opens the bubble towards the middle of the scene, titled with the person's name.
  // Opens `message` at the nearest spot clear of faces, tags and bubbles; the same message already open
  // stays, re-placed when this character has moved since it was placed.
  void ShowMessage(const std::string& message);
  // Places the open bubble again for where this character stands now, keeping its side where that is
  // as clear (nothing while it is closed).
  void PlaceMessage();
  void HideMessage();

  // Local position of the status badge when the character stands right of its parent's origin; the
  // left side mirrors x.
  static constexpr eng::Vec3 kStatusPosition{0.72f, 2.1f, 0};

 private:
  void PlaceMessage(bool preferLeft);
  void FireTrigger(const char* name);
  bool Shows(EmotionState emotion) const;

  EmotionState currentEmotion_ = EmotionState::Neutral;
  bool emotionShown_ = false;  // the emoji and badge show shownEmotion_
  EmotionState shownEmotion_ = EmotionState::Neutral;
  eng::Ref<game::SeatController> seatController_;
  eng::Vec3 originalPosition_;
  eng::Ref<eng::Animator> animator_;
  bool isPriority_ = false;
  ActionState state_ = ActionState::Idle;
};

}  // namespace game

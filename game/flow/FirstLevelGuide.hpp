#pragma once
// The first level's guided hint. While the player's first level (level number 1) is in play and nothing
// has happened for a while, one waiting passenger is highlighted with its wish in its bubble, and 3 s
// later the tutorial overlay (a pointing hand and "Drag a passenger onto a seat") appears; the next
// touch hides it for good. It starts 3 s into an untouched level, 2 s after the first drag ends, 3 s after
// the last touch, or at 6 s, whichever comes first, but never during a drag or within 2 s after one. At
// most once per start of level 1; cancelled when the level is won. Main thread only; game time.
#include "engine/core/Event.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"
#include "engine/tween/Tween.hpp"
#include "game/flow/FeatureLinks.hpp"

namespace eng {
class RectTransform;
}  // namespace eng

namespace game {

class CharacterController;
class GameManager;
class LevelContainer;
class SeatController;

class FirstLevelGuide : public FirstLevelHint {
 public:
  static constexpr float DRAG_END_GRACE_PERIOD = 2.f;  // seconds after a drag before the hint may start
  static constexpr float IDLE_TIME = 3.f;              // seconds without a touch that start it
  static constexpr float FALLBACK_TIME = 6.f;          // seconds after the level start
  static constexpr float OVERLAY_DELAY = 3.f;          // seconds from the highlight to the overlay

  eng::RoutineHandle tutorialRoutine;  // the running guided sequence, or none
  bool hasUserTouchedScreen = false;   // a finger went down since the level started
  bool tutorialShown = false;          // overlay shown, or the hint closed or cancelled: no more triggers
  bool tutorialSequenceStarted = false;
  float gameStartTime = 0;                             // game seconds
  float lastTouchTime = 0;                             // game seconds of the last finger-down
  float lastDragEndTime = 0;                           // game seconds of the last drag end; 0: none yet
  eng::Ref<CharacterController> highlightedCharacter;  // the passenger the sequence picked, if any

  void InitializeFirstLevelTutorial() override;
  void HandleFirstLevelTutorial() override;
  void CancelTutorialSequence() override;
  void CleanupTutorialEvents() override;
  void HideTutorial() override;
  void OnUserTouch() override;
  void StartTutorialSequence();
  void OnDragEnded(CharacterController* character);
  // The overlay is on screen.
  bool OverlayShown() const;

  void OnDestroy() override;

 private:
  eng::Routine GuidedSequence();
  eng::Routine HighlightCharacterAndShowRequirement();
  float Now() const;
  bool LevelOver() const;
  bool OnFirstLevel() const;
  eng::Subscription dragEndSubscription_;
};

// Points the overlay's hand at the highlighted passenger and shows the drag towards a free seat, over and
// over, while the overlay is shown. Sits on the overlay object.
class TutorialOverlayPointer : public eng::Component {
 public:
  eng::Ref<FirstLevelGuide> guide;
  eng::Ref<eng::GameObject> hand;  // the hand picture; its fingertip is at its top

  void OnEnable() override;
  void OnDisable() override;

 private:
  // Puts the hand's two ends (anchored positions) and the seat on the hand's BoardMark.
  static void MarkForBubbles(eng::RectTransform& hand, eng::Vec2 startPos, eng::Vec2 endPos,
                             LevelContainer* level, SeatController* seat);
  eng::Sequence loop_;
};

// The overlay object "TutorialOverlay" on its own canvas, hidden; touches pass through it.
eng::GameObject* BuildTutorialOverlay(eng::World& world);

// The guide on the level controller's object, its overlay as the controller's `tutorial`.
FirstLevelGuide* BuildFirstLevelGuide(eng::World& world, GameManager& gm);

}  // namespace game

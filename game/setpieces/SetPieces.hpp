#pragma once
// Level scenery that reacts to complete areas or to time: a taxi that drives off with its passengers, new
// passengers popping in, linked objects switched on, a turntable, a train on a timer and a sign counting
// the areas still to do. None of them changes the wish rules; the taxi and the train take the seats they
// carry away out of play (LevelContainer::TakeOutOfPlay).
//
// Every triggered set piece listens to LevelContainer::OnAreaCompleted while it is enabled. That event is
// raised for every complete area after every drop, so each piece says how it copes: once and stop
// listening (TaxiMoveOut, CharacterSpawner), its own record of handled areas (LevelCompletionAnimator,
// AreaCompletionTracker3D), or again at every report (AreaDependencyManager).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Actions.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Object.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TextMesh.hpp"
#include "engine/tween/Tween.hpp"
#include "game/setpieces/AreaCompletionTracker.hpp"

namespace game {

class AreaController;
class CharacterController;
struct LevelIndex;
class SeatController;

// What every set piece tells the runner: its kind and the level id it was authored under.
class SetPieceInfo {
 public:
  virtual ~SetPieceInfo() = default;
  std::string setPieceId;
  virtual const char* Kind() const = 0;
  // Adds the piece's own state (positions, ids it carries, counts) to `out`; ids through `index`.
  virtual void DescribeState(nlohmann::json& out, const LevelIndex& index) const = 0;
};

// A picture of the level's scenery with an optional label; set pieces switch it on, pulse it, turn it or
// write on it. Actions: "Show", "Hide", "Pulse".
class LevelProp : public eng::Component {
 public:
  eng::Ref<eng::SpriteRenderer> picture;
  eng::Ref<eng::TextMesh> label;  // empty for a prop without text
  bool popOnEnable = false;       // grows in when switched on (set for props that start hidden)
  eng::Vec3 fullScale{1, 1, 1};
  // The box the label must fit (world units, wrap width x height); 0 x 0 = no fitting. A text that does
  // not fit at the label's font size on one line is drawn smaller (down to kOneLineFont of it), else
  // wrapped and smaller as needed (down to kSmallestFont).
  eng::Vec2 labelBox{0, 0};
  static constexpr float kSmallestFont = 0.6f;
  static constexpr float kOneLineFont = 0.8f;

  void OnEnable() override;
  // Fits a changed label into labelBox.
  void LateUpdate() override;
  void Show();
  void Hide();
  // A short bounce, to draw the eye.
  void Pulse();

 private:
  std::string fittedText_;
  float fullFontSize_ = 0;
};

struct AreaLink {
  eng::Ref<AreaController> triggerArea;
  eng::Ref<eng::GameObject> targetObjectToActivate;  // may be empty
  eng::CallList onActivate;                          // may be empty
};

class AreaDependencyManager : public eng::Component, public SetPieceInfo {
 public:
  std::vector<AreaLink> areaLinks;

  void OnEnable() override;
  void OnDisable() override;
  // Fires every link of this area, at every report: keeps no record.
  void CheckDependencies(AreaController* completedArea);

  const char* Kind() const override { return "AreaDependencyManager"; }
  void DescribeState(nlohmann::json& out, const LevelIndex& index) const override;
  // How often each link has fired, by position in areaLinks.
  std::vector<int> firedCounts;

 private:
  eng::Subscription subscription_;
};

class CharacterSpawner : public eng::Component, public SetPieceInfo {
 public:
  eng::Ref<AreaController> triggerArea;
  std::vector<eng::Ref<eng::GameObject>> charactersToSpawn;  // inactive until released
  float spawnDelay = 0.3f;                                   // real seconds between characters
  float animationDuration = 0.5f;                            // real seconds of each pop-in
  eng::Ease easeType = eng::Ease::OutBack;

  void OnEnable() override;
  void OnDisable() override;
  void OnAreaCompleted(AreaController* completedArea);

  bool HasFired() const { return fired_; }
  const char* Kind() const override { return "CharacterSpawner"; }
  void DescribeState(nlohmann::json& out, const LevelIndex& index) const override;

 private:
  void Release(eng::GameObject& character);
  bool fired_ = false;
  eng::Subscription subscription_;
};

// A vehicle that leaves drives forwards (its picture's top is its front), off the screen, drawn above
// the rest of the board together with everyone aboard.
namespace leaving {
// Added to the drawing order of everything on a leaving vehicle: above the board, its bubbles and the
// confetti, still under the screen's canvases.
inline constexpr int kLift = 300;
// Raises every picture and text under `vehicle` by kLift (once; a second call does nothing).
void DrawAboveBoard(eng::GameObject& vehicle);
// How far `vehicle` must drive along its heading until nothing of it is left on the screen.
float DistanceOffScreen(const eng::GameObject& vehicle);
}  // namespace leaving

// Sits on the taxi's root object (its area).
class TaxiMoveOut : public eng::Component, public SetPieceInfo {
 public:
  static constexpr float kWaitBeforeLeaving = 0.5f;  // seconds
  static constexpr float kDriveDistance = 10.f;   // world units forwards, at least (more to leave the screen)
  static constexpr float kDriveDuration = 1.25f;  // seconds

  eng::Ref<AreaController> triggerArea;

  void OnEnable() override;
  void OnDisable() override;
  void OnAreaCompleted(AreaController* completedArea);

  bool HasLeft() const { return left_; }
  const char* Kind() const override { return "TaxiMoveOut"; }
  void DescribeState(nlohmann::json& out, const LevelIndex& index) const override;

 private:
  bool left_ = false;
  eng::Subscription subscription_;
};

// Sits on the train's root object (its area). Leaves on its own timer, taking only who sits on its seats;
// with `leaveWhenFull`, sooner, 0.5 s after its area is complete (every seat taken, everyone aboard happy):
// nobody is left to wait for. A sign, when it has one, counts down the wait, says that the train is leaving
// while it drives off, and that it has left once it is gone.
class TrainMoveOnlySeated : public eng::Component, public SetPieceInfo {
 public:
  static constexpr float kWaitWhenFull = 0.5f;  // seconds between the last happy rider and the departure
  float delayInSeconds = 120.f;                 // game seconds from the train's first frame
  float moveDistance = 20.f;                    // world units forwards, at least (more to leave the screen)
  float moveDuration = 5.f;                     // seconds
  std::vector<eng::Ref<SeatController>> seatControllers;
  eng::Ref<eng::TextMesh> departureSign;  // may be empty
  std::string waitingText = "Last train in {time}";
  std::string leavingText = "The train is leaving";  // from the departure until it is off the screen
  std::string leftText = "The train has left";
  bool leaveWhenFull = false;  // off: only the timer sends it off

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  eng::Routine MoveTrainAfterDelay();

  bool HasLeft() const { return left_; }
  // Game seconds until the train leaves on its timer (0 once it has left).
  float TimeLeft() const;
  // What the sign says now.
  std::string SignText() const;
  const char* Kind() const override { return "TrainMoveOnlySeated"; }
  void DescribeState(nlohmann::json& out, const LevelIndex& index) const override;

 private:
  void Depart(float wait);
  bool left_ = false;  // its departure has begun
  bool gone_ = false;  // its drive off the screen is over
  float waited_ = 0;   // game seconds since the first frame
  std::vector<eng::Ref<CharacterController>> passengers_;
  eng::Subscription subscription_;
};

class LevelCompletionAnimator : public eng::Component, public SetPieceInfo {
 public:
  eng::Ref<eng::GameObject> objectToRotate;  // may be empty
  float rotationAnglePerStep = 90.f;         // degrees per completed area
  float rotationDuration = 1.f;              // seconds
  eng::Ease rotationEase = eng::Ease::OutQuad;
  int completionStepCounter = 0;
  std::vector<eng::Ref<AreaController>> completedAreas;

  void OnEnable() override;
  void OnDisable() override;
  void HandleAreaCompletion(AreaController* completedArea);
  // Back to the start: no turns made, nothing handled, the object unturned.
  void ResetState();

  const char* Kind() const override { return "LevelCompletionAnimator"; }
  void DescribeState(nlohmann::json& out, const LevelIndex& index) const override;

 private:
  eng::Subscription subscription_;
};

class AreaCompletionTracker3D : public AreaCompletionTracker, public SetPieceInfo {
 public:
  eng::Ref<eng::TextMesh> displayText;  // may be empty
  int totalAreasInLevel = 3;
  std::string textFormat = "Areas Remaining: {remaining}";
  std::vector<eng::Ref<AreaController>> completedAreas;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void ResetTracker() override;
  void HandleAreaCompletion(AreaController* completedArea);
  void UpdateText();
  // textFormat with every "{remaining}" replaced by the count.
  std::string FormattedText() const;

  const char* Kind() const override { return "AreaCompletionTracker3D"; }
  void DescribeState(nlohmann::json& out, const LevelIndex& index) const override;

 private:
  eng::Subscription subscription_;
};

// Makes the set pieces' named actions known to call lists ("Show", "ResetState", ...). Idempotent.
void RegisterSetPieceActions();

}  // namespace game

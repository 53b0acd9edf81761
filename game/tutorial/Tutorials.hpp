#pragma once
// The step-by-step tutorials of levels 2 and 3. Each step dims the screen except a round hole over one
// control, lifts that control above the dim so it stays tappable, shows an instruction and a pointing
// finger beside it, and waits for a tap on it; the tap does the control's own job and shows the next
// step. The countdown is paused while a tutorial runs.
//
// The steps are data (content/tutorials/tutorials.json); a step names its control by the button's object
// name ("timeBoosterButton"), found when the tutorial starts.
#include <string>
#include <vector>

#include "engine/core/Actions.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/render/Sprite.hpp"
#include "game/data/ContentProblem.hpp"
#include "game/data/StatePart.hpp"
#include "game/tutorial/TutorialHost.hpp"

namespace eng {
class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
class Canvas;
}  // namespace eng

namespace game {

// One step as authored: the control by its button's object name, and the calls made when it shows.
struct TutorialStepDef {
  std::string instructionText;
  std::string target;                       // a button's object name; "" for none (the tutorial then ends)
  int fingerPosition = 3;                   // InteractiveTutorialManager::FingerPosition
  eng::Vec2 fingerOffset{0, 0};             // UI units
  std::vector<eng::CallEntry> onStepStart;  // (object path, action)
};

struct TutorialFile {
  std::vector<TutorialStepDef> level2, level3;
};

// Reads and checks a tutorial file: {"level2": [steps], "level3": [steps]}, each step {"instructionText",
// "target", "fingerPosition" ("Top", "Bottom", "Left", "Right"), "fingerOffset" [x, y], "onStepStart"
// [{"object", "action"}]}. Every problem is reported with the file and its JSON path; false leaves `out`
// untouched.
bool LoadTutorialFile(const std::string& path, TutorialFile& out, std::vector<LevelProblem>& problems);

class TutorialHighlighter : public eng::Component {
 public:
  static eng::Ref<TutorialHighlighter> Instance;

  eng::Ref<eng::GameObject> overlayObject;  // the full-screen dim image, carrying the cut-out parameters
  int overlaySortOrder = 10;                // the dim's canvas order; a lifted target draws one above
  eng::Ref<eng::Image> overlayMaterial;     // the image whose material holds the cut-out (the overlay's)
  std::vector<eng::Ref<eng::Canvas>> activeCanvases;
  std::vector<int> originalSortOrders;
  std::vector<bool> originalOverrides;

  void Awake() override;
  void OnDestroy() override;

  // Dims all but a circle over `target` and lifts the target above the dim.
  void Highlight(eng::RectTransform* target);
  // Dims all but a given circle (centre in 0..1 of the screen from the bottom-left, radius a fraction of
  // the screen height); nothing is lifted.
  void HighlightArea(eng::Vec2 normalizedPosition, float normalizedRadius);
  // Removes the dim and puts lifted targets back.
  void Hide();
  bool IsShown() const;
};

class FingerAnimator : public eng::Component {
 public:
  static constexpr float kFingerBob = 30.f;  // UI units the pointing finger bobs down
  eng::Ref<eng::RectTransform> fingerIcon;
  // A tap-tap bob: 30 units down and back over 0.5 s, forever.
  void PlayPointingAnimation();
  // A swipe: 300 units right and back over 1.2 s, forever.
  void PlaySwipingAnimation();
  void StopAnimations();
};

class InteractiveTutorialManager : public eng::Component {
 public:
  enum class FingerPosition : int { Top = 0, Bottom = 1, Left = 2, Right = 3 };

  struct TutorialStep {
    std::string instructionText;
    eng::Ref<eng::RectTransform> targetUI;
    eng::Ref<eng::Button> targetButton;
    FingerPosition fingerPosition = FingerPosition::Right;
    eng::Vec2 fingerOffset{0, 0};
    eng::CallList onStepStart;
  };

  static eng::Ref<InteractiveTutorialManager> Instance;
  static constexpr float LEVEL2_DELAY = 5.f;            // game seconds after the level-started event
  static constexpr float LEVEL3_MONITOR_DELAY = 3.f;    // game seconds before watching the countdown
  static constexpr float LEVEL3_TIME_THRESHOLD = 15.f;  // seconds left below which level 3's starts

  eng::Ref<eng::GameObject> tutorialUIParent;  // instruction and finger; active only while running
  eng::Ref<eng::Text> instructionTextComponent;
  eng::Ref<eng::RectTransform> fingerIcon;
  eng::Ref<TutorialHost> host;  // the level in play, its countdown and the level-started event
  // The authored steps; their controls are found by name when a tutorial starts.
  std::vector<TutorialStepDef> tutorialForLevel2, tutorialForLevel3;
  std::vector<TutorialStep> currentStepsList;
  int currentStepIndex = 0;
  bool isMonitoringLevel3Time = false;
  bool hasLevel3TutorialShown = false;
  int runningLevel = 0;  // 2 or 3 while a tutorial runs, else 0

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  void HandleLevelStart(int levelNumber);
  void StartTutorial(const std::vector<TutorialStepDef>& steps);
  void StartTutorial(std::vector<TutorialStep> steps);
  void ShowStep(int index);
  void CompleteStep();
  void EndTutorial();
  bool IsRunning() const { return !currentStepsList.empty(); }
  // The shown step, or null.
  const TutorialStep* CurrentStep() const;

  void HighlightArea(eng::Vec2 normalizedPosition, float normalizedRadius);
  void ShowCenterHighlight();
  void HideTheHighlight();

  // The steps with their controls found in the scene by name (a missing one leaves targetUI empty).
  std::vector<TutorialStep> Resolve(const std::vector<TutorialStepDef>& defs) const;

 private:
  // A tutorial may start: no finger is on the screen, the level is not over, no popup and no full-screen
  // advertisement is up.
  bool MayStartNow() const;
  bool LevelOver() const;  // won or lost: an end screen is on its way or shown
  // The step's control can take a press now (shown, enabled, interactable).
  static bool CanPress(const TutorialStep& step);
  // Every frame while running: ends the tutorial over an ended level, completes a step whose control can
  // no longer be pressed.
  void KeepStepPressable();
  eng::Routine StartLevel2After(float seconds);
  eng::Routine MonitorLevel3After(float seconds);
  void PlaceFinger(const TutorialStep& step);

  eng::Subscription levelStarted_;
  eng::Subscription stepClick_;  // the click action added to the current step's button
  eng::RoutineHandle pending_;
};

// A registry object holding the manager.
class TutorialSystemController : public eng::Component {
 public:
  static eng::Ref<TutorialSystemController> Instance;
  eng::Ref<InteractiveTutorialManager> tutorialManager;
  void Awake() override;
  void OnDestroy() override;
  // Starts the tutorial of that level (2 or 3) at once; an error line when no manager is set.
  void CheckAndRunTutorialForLevel(int level);
};

// The instruction's panel: art/ui/tutorial_panel.svg (900 x 170, its frame a rectangle at 10, 8 of
// 880 x 146 with ends of radius 70), drawn sliced at kTutorialPanelSize UI units.
inline constexpr eng::Vec2 kTutorialPanelSize{920, 260};
struct TutorialPanelFrame {
  float left = 10, top = 8, right = 10, bottom = 16, radius = 70;  // art pixels, kept at any size
};
eng::Sprite TutorialPanelArt();

// The tutorial canvas (dim, instruction, finger), the manager with the steps of content/tutorials, the
// highlighter, the finger animator and the registry.
InteractiveTutorialManager* BuildTutorials(eng::World& world);

// The runner's state: the "tutorial" step on screen, or null.
void DescribeTutorialState(const StateContext& context, nlohmann::json& state);

}  // namespace game

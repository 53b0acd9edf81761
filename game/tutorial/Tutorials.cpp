/*
 * Teaches levels 2 and 3 by dimming the screen, lifting one control at a time above the dim and
 * pointing a finger at it. BuildTutorials makes the objects and loads the steps; a level start
 * then begins level 2's steps after a delay, or arms a watch on the time left that Update polls
 * for level 3. Both paths enter StartTutorial, which takes the countdown hold and calls ShowStep;
 * each press goes through CompleteStep to the next ShowStep. Every way out passes through
 * EndTutorial, which drops the hold, so the step list and its index change only together with it.
 */
#include "game/tutorial/Tutorials.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Content.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneService.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/ads/Ads.hpp"
#include "engine/render/Screen.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFactory.hpp"
#include "game/player/UserManager.hpp"
#include "game/popups/Popup.hpp"
#include "game/popups/TextWarmup.hpp"
#include "game/popups/UiKit.hpp"
#include "game/puzzle/BoardSpace.hpp"

namespace game {

using nlohmann::json;

// ---- the tutorial file

namespace {

// The order is part of the format: ReadSteps stores the index of the name and Resolve casts it to
// FingerPosition, so "Left" becomes 2. Reordering one side alone would move the fingers.
constexpr const char* kFingerNames[] = {"Top", "Bottom", "Left", "Right"};

// Appends the steps under `key` to `out`. Problems are collected instead of stopping the read, so
// one pass can report several; a faulty step may still be appended, and LoadTutorialFile then
// throws the whole result away.
void ReadSteps(JsonFields& f, const json& doc, const char* key, std::vector<TutorialStepDef>& out) {
  const json* list = f.Array(doc, "$", key, false);
  if (!list) return;
  const std::string at = JsonFields::Key("$", key);
  for (std::size_t i = 0; i < list->size(); ++i) {
    const std::string sat = JsonFields::Index(at, i);
    const json& item = (*list)[i];
    // The path is built from the index in the file, so skipping an entry does not shift the places
    // named in later problems.
    if (!f.Object(item, sat)) continue;
    f.OnlyKeys(item, sat, {"instructionText", "target", "fingerPosition", "fingerOffset", "onStepStart"});
    TutorialStepDef step;
    f.String(item, sat, "instructionText", step.instructionText, true, true);
    f.String(item, sat, "target", step.target, false);
    std::string finger;
    if (f.String(item, sat, "fingerPosition", finger, false)) {
      auto known = std::find(std::begin(kFingerNames), std::end(kFingerNames), finger);
      if (known == std::end(kFingerNames))
        f.Problem(JsonFields::Key(sat, "fingerPosition"),
                  "unknown finger position '" + finger + "' (Top, Bottom, Left or Right)");
      else
        step.fingerPosition = static_cast<int>(known - std::begin(kFingerNames));
    }
    f.Vec2(item, sat, "fingerOffset", step.fingerOffset, false);
    if (const json* calls = f.Array(item, sat, "onStepStart", false)) {
      const std::string cat = JsonFields::Key(sat, "onStepStart");
      for (std::size_t c = 0; c < calls->size(); ++c) {
        const std::string one = JsonFields::Index(cat, c);
        if (!f.Object((*calls)[c], one)) continue;
        f.OnlyKeys((*calls)[c], one, {"object", "action"});
        eng::CallEntry entry;
        f.String((*calls)[c], one, "object", entry.path, true, true);
        f.String((*calls)[c], one, "action", entry.action, true, true);
        step.onStepStart.push_back(std::move(entry));
      }
    }
    out.push_back(std::move(step));
  }
}

}  // namespace

// All or nothing: `out` is replaced only when the whole file was read without a new problem,
// otherwise it keeps what it held.
bool LoadTutorialFile(const std::string& path, TutorialFile& out, std::vector<LevelProblem>& problems) {
  json doc;
  if (!ReadJsonFile(path, doc, problems)) return false;
  JsonFields f(path, problems);
  // The caller's list may already hold problems from elsewhere, so success is judged by growth
  // from here and not by the list being empty.
  const std::size_t before = f.ProblemCount();
  if (!f.Object(doc, "$")) return false;
  f.OnlyKeys(doc, "$", {"level2", "level3"});
  TutorialFile file;
  ReadSteps(f, doc, "level2", file.level2);
  ReadSteps(f, doc, "level3", file.level3);
  if (f.ProblemCount() != before) return false;
  out = std::move(file);
  return true;
}

// ---- TutorialHighlighter

eng::Ref<TutorialHighlighter> TutorialHighlighter::Instance;

void TutorialHighlighter::Awake() {
  if (!eng::RegisterInstance(Instance, this, eng::InstanceStyle::FirstDestroysLater)) return;
  // Fallback when only the object was linked: the dim's image is looked up on it.
  if (!overlayMaterial && overlayObject) overlayMaterial = overlayObject->GetComponent<eng::Image>();
}

void TutorialHighlighter::OnDestroy() {
  // A duplicate being destroyed must not clear the link to the instance in use, hence the
  // comparison.
  if (Instance.Get() == this) Instance.Reset();
}

bool TutorialHighlighter::IsShown() const { return overlayObject && overlayObject->activeSelf(); }

// Hiding first gives the previous target its own sorting back before new values are saved. Without
// it, highlighting the same control twice would save the lifted order as its original one and it
// would never come down. A null target just leaves everything hidden.
void TutorialHighlighter::Highlight(eng::RectTransform* target) {
  Hide();
  if (!target) return;
  if (overlayObject) overlayObject->SetActive(true);
  // Lift the target onto its own drawing layer just above the dim; the event system then finds it first.
  eng::GameObject& go = target->gameObject();
  eng::Canvas* layer = go.GetComponent<eng::Canvas>();
  // A canvas added here stays on the control afterwards; Hide restores only its sorting values.
  if (!layer) layer = go.AddComponent<eng::Canvas>();
  // The three lists run in parallel: entry i of each belongs to the same canvas, so they are
  // filled and cleared together.
  activeCanvases.emplace_back(layer);
  originalSortOrders.push_back(layer->sortingOrder);
  originalOverrides.push_back(layer->overrideSorting);
  layer->overrideSorting = true;
  layer->sortingOrder = overlaySortOrder + 1;

  eng::Vec2 corners[4];
  target->GetScreenCorners(corners);  // bottom-left, top-left, top-right, bottom-right, in pixels
  const eng::Vec2 centre = (corners[0] + corners[2]) * 0.5f;
  // Measured along the edges between corners, so a rotated control still gives its true width and
  // height.
  const float w = eng::Distance(corners[0], corners[3]);
  const float h = eng::Distance(corners[0], corners[1]);
  const float screenW = float(eng::Screen::width()), screenH = float(eng::Screen::height());
  if (eng::Image* dim = overlayMaterial.Get()) {
    // The position is a fraction of the width and of the height, but the radius is a fraction of
    // the height alone. A control of 200 by 100 pixels on a screen 1000 high gets 200 * 0.5 / 1000
    // * 1.1 = 0.11, a tenth more than half its longer side.
    dim->material.SetVector("_CutoutPos", {centre.x / screenW, centre.y / screenH, 0, 0});
    dim->material.SetFloat("_CutoutRadius", std::max(w, h) * 0.5f / screenH * 1.1f);
  }
}

// Moves only the hole in the dim and lifts no control. Called during a step, it also lowers the
// control that step had lifted, because Hide runs first.
void TutorialHighlighter::HighlightArea(eng::Vec2 normalizedPosition, float normalizedRadius) {
  Hide();
  if (overlayObject) overlayObject->SetActive(true);
  if (eng::Image* dim = overlayMaterial.Get()) {
    dim->material.SetVector("_CutoutPos", {normalizedPosition.x, normalizedPosition.y, 0, 0});
    dim->material.SetFloat("_CutoutRadius", normalizedRadius);
  }
}

// May be called at any time and repeatedly: with the lists empty it only switches the dim off.
void TutorialHighlighter::Hide() {
  if (overlayObject) overlayObject->SetActive(false);
  for (std::size_t i = 0; i < activeCanvases.size(); ++i) {
    eng::Canvas* layer = activeCanvases[i].Get();
    // The control may have been destroyed while it was lifted; its entry is skipped and the others
    // keep their index.
    if (!layer) continue;
    layer->overrideSorting = originalOverrides[i];
    layer->sortingOrder = originalSortOrders[i];
  }
  activeCanvases.clear();
  originalSortOrders.clear();
  originalOverrides.clear();
}

// ---- FingerAnimator

void FingerAnimator::StopAnimations() {
  // Works because AnchoredTween sets the finger's object as its target, so killing by that object
  // finds the tween whichever animation started it.
  if (eng::RectTransform* finger = fingerIcon.Get()) eng::Tweens::Kill(&finger->gameObject());
}

namespace {
// Swings one coordinate endlessly between its present value and that value plus `by`: from y = 400
// with `by` = -20 it runs to 380 and back. The end is worked out once, here, so the finger must be
// in place before the call.
eng::Tween AnchoredTween(eng::RectTransform& finger, bool vertical, float by, float duration,
                         eng::Ease ease) {
  // The callbacks outlive this call, so they hold a Ref they can test and not the plain reference,
  // which would dangle once the finger is destroyed.
  eng::Ref<eng::RectTransform> ref = &finger;
  const float to = (vertical ? finger.anchoredPosition.y : finger.anchoredPosition.x) + by;
  return eng::Tweens::Float(
             [ref, vertical] {
               return ref ? (vertical ? ref->anchoredPosition.y : ref->anchoredPosition.x) : 0.f;
             },
             [ref, vertical](float v) {
               if (!ref) return;
               (vertical ? ref->anchoredPosition.y : ref->anchoredPosition.x) = v;
             },
             to, duration, &finger.gameObject())
      .SetEase(ease)
      .SetLoops(-1, eng::LoopType::Yoyo)
      .SetTarget(&finger.gameObject());
}
}  // namespace

void FingerAnimator::PlayPointingAnimation() {
  eng::RectTransform* finger = fingerIcon.Get();
  if (!finger) return;
  // An endless tween does not finish by itself; the earlier one has to go or both would move the
  // finger.
  StopAnimations();
  AnchoredTween(*finger, true, -kFingerBob, 0.5f, eng::Ease::InOutSine);
}

void FingerAnimator::PlaySwipingAnimation() {
  eng::RectTransform* finger = fingerIcon.Get();
  if (!finger) return;
  StopAnimations();
  // 300 canvas units to the right in 1.2 seconds and the same back, so a full swipe takes 2.4
  // seconds.
  AnchoredTween(*finger, false, 300.f, 1.2f, eng::Ease::InOutQuad);
}

// ---- InteractiveTutorialManager

eng::Ref<InteractiveTutorialManager> InteractiveTutorialManager::Instance;

void InteractiveTutorialManager::Awake() {
  if (!eng::RegisterInstance(Instance, this, eng::InstanceStyle::FirstDestroysLater)) return;
}

// The host must be linked before this runs: a link set later brings no level starts until the
// component is enabled again.
void InteractiveTutorialManager::OnEnable() {
  if (TutorialHost* h = host.Get())
    levelStarted_ = h->SubscribeLevelStarted([this](int level) { HandleLevelStart(level); }, this);
}

// Dropping the subscription here pairs with OnEnable, so a disabled manager hears no level start.
void InteractiveTutorialManager::OnDisable() { levelStarted_.Reset(); }

void InteractiveTutorialManager::OnDestroy() {
  stepClick_.Reset();
  if (Instance.Get() == this) Instance.Reset();
}

bool InteractiveTutorialManager::MayStartNow() const {
  // Never under a finger (a tap or a drag in progress finishes first), nor over a popup, whose own buttons
  // the dim would cover, nor under a full-screen advertisement.
  BlackOverlayManager* overlay = BlackOverlayManager::Instance.Get();
  return !eng::Input::GetPointer() && !LevelOver() && !(overlay && overlay->IsShown()) &&
         !eng::ads::AdNetwork::BlocksInput();
}

// Without a host a level never counts as over, so steps can still be shown with no controller
// present.
bool InteractiveTutorialManager::LevelOver() const {
  TutorialHost* h = host.Get();
  return h && h->IsLevelComplete();
}

eng::Routine InteractiveTutorialManager::StartLevel2After(float seconds) {
  co_await eng::WaitSeconds{seconds};
  // The boosters take presses once the countdown runs (the first touch on a passenger): until then the
  // highlighted button could not be pressed, and the dim would hold the player forever. The dim never
  // comes down under a finger that is still on the screen, nor over a level that is over.
  eng::Ref<InteractiveTutorialManager> self = this;
  // The wait also ends when the manager or host is gone or the level is over; otherwise the
  // routine would hang on a condition that can no longer come true. The line after it sorts out
  // those cases.
  eng::WaitUntil ready{[self] {
    TutorialHost* h = self ? self->host.Get() : nullptr;
    return !h || self->LevelOver() || (h->IsLevelStart() && self->MayStartNow());
  }};
  co_await ready;
  if (PlayerLevel() != 2 || LevelOver()) co_return;  // moved on to another level, or won meanwhile
  StartTutorial(tutorialForLevel2);
  // Set after the start because ShowStep may end the tutorial at once, and EndTutorial sets this
  // to 0.
  runningLevel = IsRunning() ? 2 : 0;
}

// Only arms the watch; Update compares the time left and starts the steps.
eng::Routine InteractiveTutorialManager::MonitorLevel3After(float seconds) {
  co_await eng::WaitSeconds{seconds};
  if (!hasLevel3TutorialShown) isMonitoringLevel3Time = true;
}

void InteractiveTutorialManager::HandleLevelStart(int levelNumber) {
  // Both flags are cleared at each start, so playing level 3 again can show its tutorial again,
  // and a watch left from the previous level ends.
  isMonitoringLevel3Time = false;
  hasLevel3TutorialShown = false;
  // The steps' words are known now: rasterised long before a step shows them.
  if (eng::Text* label = instructionTextComponent.Get()) {
    const std::vector<TutorialStepDef>* steps = levelNumber == 2   ? &tutorialForLevel2
                                                : levelNumber == 3 ? &tutorialForLevel3
                                                                   : nullptr;
    if (steps)
      for (const TutorialStepDef& step : *steps) PrepareLabel(*label, step.instructionText);
  }
  if (levelNumber == 3) {
    pending_ = StartRoutine(MonitorLevel3After(LEVEL3_MONITOR_DELAY));
  } else if (levelNumber == 2 && !tutorialForLevel2.empty()) {
    // The level is checked again when the wait is over, since the player may have moved on by
    // then.
    pending_ = StartRoutine(StartLevel2After(LEVEL2_DELAY));
  }
}

// While a tutorial runs, each frame only checks that its step can still be finished. Otherwise
// this is level 3's watch, which does nothing until armed.
void InteractiveTutorialManager::Update() {
  if (IsRunning()) {
    KeepStepPressable();
    return;
  }
  if (!isMonitoringLevel3Time || hasLevel3TutorialShown) return;
  TutorialHost* h = host.Get();
  // An untimed level reports infinity, which is never below the threshold, so the watch stays
  // armed without firing.
  if (!h || !(h->TimeLeft() < LEVEL3_TIME_THRESHOLD)) return;
  // Only level 3's own countdown: after a jump to another level, or once the level is over, the watch ends.
  if (PlayerLevel() != 3 || LevelOver()) {
    isMonitoringLevel3Time = false;
    return;
  }
  // The watch stays armed here, so the start is tried again on the next frame.
  if (!MayStartNow()) return;  // once the finger has lifted
  isMonitoringLevel3Time = false;
  // Marked as shown before the start, so a tutorial that ends at once, for example with no steps,
  // is not started again every frame.
  hasLevel3TutorialShown = true;
  StartTutorial(tutorialForLevel3);
  runningLevel = IsRunning() ? 3 : 0;
}

// Turns the file's names into live objects. A target that is not found leaves both links empty and
// keeps the step in the list; ShowStep then logs it and ends the tutorial when its turn comes.
std::vector<InteractiveTutorialManager::TutorialStep> InteractiveTutorialManager::Resolve(
    const std::vector<TutorialStepDef>& defs) const {
  std::vector<TutorialStep> steps;
  for (const TutorialStepDef& def : defs) {
    TutorialStep step;
    step.instructionText = def.instructionText;
    step.fingerPosition = static_cast<FingerPosition>(def.fingerPosition);
    step.fingerOffset = def.fingerOffset;
    for (const eng::CallEntry& call : def.onStepStart) step.onStepStart.Add(call.path, call.action);
    if (!def.target.empty()) {
      if (eng::Button* button = eng::FindButton(world(), def.target)) {
        step.targetButton = button;
        step.targetUI = button->gameObject().GetComponent<eng::RectTransform>();
      }
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

void InteractiveTutorialManager::StartTutorial(const std::vector<TutorialStepDef>& steps) {
  // Names are looked up anew at each start, so the steps point at the buttons that exist now.
  StartTutorial(Resolve(steps));
}

void InteractiveTutorialManager::StartTutorial(std::vector<TutorialStep> steps) {
  currentStepsList = std::move(steps);
  currentStepIndex = 0;
  if (eng::GameObject* ui = tutorialUIParent.Get()) ui->SetActive(true);
  // The hold is taken before the first step is shown. ShowStep may call EndTutorial right away,
  // and its resume has to come after this pause, or the countdown would stay held.
  if (TutorialHost* h = host.Get()) h->PauseTimer();
  ShowStep(0);
}

// Null when the index is outside the list, as after EndTutorial, which leaves index 0 on an empty
// list. The pointer is good only until the list is replaced or cleared.
const InteractiveTutorialManager::TutorialStep* InteractiveTutorialManager::CurrentStep() const {
  if (currentStepIndex < 0 || currentStepIndex >= int(currentStepsList.size())) return nullptr;
  return &currentStepsList[size_t(currentStepIndex)];
}

// Puts the finger at the middle of the chosen edge of the control. Without a target it stays where
// it was.
void InteractiveTutorialManager::PlaceFinger(const TutorialStep& step) {
  eng::RectTransform* finger = fingerIcon.Get();
  eng::RectTransform* target = step.targetUI.Get();
  if (!finger || !target) return;
  eng::Vec2 c[4];
  target->GetScreenCorners(c);  // bottom-left, top-left, top-right, bottom-right, in pixels
  eng::Vec2 at{0, 0};
  switch (step.fingerPosition) {
    case FingerPosition::Top:
      at = (c[1] + c[2]) * 0.5f;
      break;
    case FingerPosition::Bottom:
      at = (c[0] + c[3]) * 0.5f;
      break;
    case FingerPosition::Left:
      at = (c[0] + c[1]) * 0.5f;
      break;
    case FingerPosition::Right:
      at = (c[2] + c[3]) * 0.5f;
      break;
  }
  // The finger hangs from the bottom-left corner of the full-screen tutorial layer.
  finger->anchorMin = finger->anchorMax = {0, 0};
  // Corners are in pixels and the anchored position in canvas units, so the scale is divided out
  // before the offset is added. An edge middle at (300, 600) with scale 2 and offset (0, 20) gives
  // (150, 320).
  finger->anchoredPosition = at / eng::Canvas::scaleFactor() + step.fingerOffset;
}

bool InteractiveTutorialManager::CanPress(const TutorialStep& step) {
  eng::Button* button = step.targetButton.Get();
  if (!button) return true;  // a step without a button is the authors' to finish
  return button->isActiveAndEnabled() && button->IsInteractable();
}

void InteractiveTutorialManager::KeepStepPressable() {
  // Over a level that has ended (won, or lost) no step stays: the end screen must take its presses.
  if (LevelOver()) {
    EndTutorial();
    return;
  }
  // A step whose control can no longer be pressed (the snowflake while the freeze runs) would hold the
  // player under the dim: it is done.
  if (const TutorialStep* step = CurrentStep(); step && !CanPress(*step)) CompleteStep();
}

// Shows the first step from `index` on that can be pressed. With three steps and the second
// blocked, index 1 moves on to 2; if that is blocked too, the index reaches 3, the size of the
// list, and the tutorial ends.
void InteractiveTutorialManager::ShowStep(int index) {
  // Steps whose control cannot be pressed now are passed over; the tutorial ends after the last one.
  while (index >= 0 && index < int(currentStepsList.size()) && currentStepsList[size_t(index)].targetUI &&
         !CanPress(currentStepsList[size_t(index)])) {
    eng::Log::Info(eng::Str("Tutorial step ", index, " skipped: its control cannot be pressed now"));
    ++index;
  }
  if (currentStepsList.empty() || index < 0 || index >= int(currentStepsList.size()) || LevelOver()) {
    EndTutorial();
    return;
  }
  // Written only once a step is accepted, so skipped steps never become the current one.
  currentStepIndex = index;
  TutorialStep& step = currentStepsList[size_t(index)];
  // The skipping loop stops at a step without a target, so a name that was not found ends the
  // tutorial here; going on would dim the screen with nothing to press.
  if (!step.targetUI) {
    eng::Log::Error("Tutorial step " + std::to_string(index) + " has no target to highlight");
    EndTutorial();
    return;
  }
  if (TutorialHighlighter* h = TutorialHighlighter::Instance.Get()) h->Highlight(step.targetUI.Get());
  if (eng::Text* text = instructionTextComponent.Get()) text->text = step.instructionText;
  PlaceFinger(step);
  // Comes after PlaceFinger because the finger animations start from its present position. The
  // calls must not replace or clear the step list: `step` refers into it and is read again below.
  if (!step.onStepStart.empty()) step.onStepStart.Invoke(world());
  // Open bubbles keep clear of the finger (with its bob) and of the control it points at.
  if (eng::RectTransform* finger = fingerIcon.Get())
    if (auto* mark = finger->gameObject().GetComponent<BoardMark>()) {
      mark->screenPictures = {fingerIcon, step.targetUI};
      // The bob is in canvas units and the padding in pixels, hence the scale.
      mark->screenPadding = FingerAnimator::kFingerBob * eng::Canvas::scaleFactor();
      mark->MoveBubblesOff();
    }
  // The previous step's listener goes first, so a press on its button cannot advance this step,
  // even when this one has no button.
  stepClick_.Reset();
  if (eng::Button* button = step.targetButton.Get())
    stepClick_ = button->onClick.AddListener([this] { CompleteStep(); }, this);
}

// Reached from the button's click and from KeepStepPressable. After the last step the index passed
// on equals the list's size, which makes ShowStep end the tutorial. With no steps loaded the call
// is ignored.
void InteractiveTutorialManager::CompleteStep() {
  if (currentStepsList.empty() || currentStepIndex >= int(currentStepsList.size())) return;
  stepClick_.Reset();
  ShowStep(currentStepIndex + 1);
}

// The common exit for finished, failed and cut-short tutorials, so the message below is logged for
// all of them. Clearing the list makes CurrentStep return null.
void InteractiveTutorialManager::EndTutorial() {
  stepClick_.Reset();
  currentStepsList.clear();
  currentStepIndex = 0;
  runningLevel = 0;
  if (eng::GameObject* ui = tutorialUIParent.Get()) ui->SetActive(false);
  if (TutorialHighlighter* h = TutorialHighlighter::Instance.Get()) h->Hide();
  if (TutorialHost* h = host.Get()) h->ResumeTimer();
  eng::Log::Info("Tutorial Completed!");
}

void InteractiveTutorialManager::HighlightArea(eng::Vec2 normalizedPosition, float normalizedRadius) {
  if (TutorialHighlighter* h = TutorialHighlighter::Instance.Get())
    h->HighlightArea(normalizedPosition, normalizedRadius);
}

// Takes no arguments so that it can be registered as an action for onStepStart. The values are
// screen fractions: on a screen 2000 pixels high the radius is 480.
void InteractiveTutorialManager::ShowCenterHighlight() { HighlightArea({0.5f, 0.66f}, 0.24f); }

// Removes only the dim and the lift; the step stays current and the countdown stays held.
void InteractiveTutorialManager::HideTheHighlight() {
  if (TutorialHighlighter* h = TutorialHighlighter::Instance.Get()) h->Hide();
}

// ---- TutorialSystemController

eng::Ref<TutorialSystemController> TutorialSystemController::Instance;

void TutorialSystemController::Awake() {
  if (!eng::RegisterInstance(Instance, this, eng::InstanceStyle::FirstDestroysLater)) return;
}

void TutorialSystemController::OnDestroy() {
  if (Instance.Get() == this) Instance.Reset();
}

// Starts at once, without the delays and the MayStartNow check of the automatic starts. The level
// is recorded last, since a tutorial that ended immediately has set it to 0.
void TutorialSystemController::CheckAndRunTutorialForLevel(int level) {
  InteractiveTutorialManager* manager = tutorialManager.Get();
  if (!manager) {
    eng::Log::Error("TutorialSystemController: tutorialManager is not set");
    return;
  }
  if (level == 2) manager->StartTutorial(manager->tutorialForLevel2);
  if (level == 3) manager->StartTutorial(manager->tutorialForLevel3);
  if (manager->IsRunning()) manager->runningLevel = level;
}

// ---- the scene part

namespace {
constexpr int kTutorialCanvasOrder = 60;  // above the popups (50), below the loading overlay (100)
constexpr eng::Color kDim{0.08f, 0.05f, 0.16f, 0.72f};
}  // namespace

eng::Sprite TutorialPanelArt() {
  // The borders take the rounded ends whole (frame inset + radius), top and bottom meeting in the
  // straight middle rows.
  const TutorialPanelFrame f;
  // The last border is what remains of the 170 rows after the top border and 4 rows left to
  // stretch: with a top inset of 5 and a radius of 80, the top takes 85 and the bottom 81.
  return ui::SlicedArt("tutorial_panel.svg", 900, 170, f.left + f.radius, f.top + f.radius,
                       f.right + f.radius, 170 - f.top - f.radius - 4);
}

// Builds everything hidden and idle. The manager's `host` is not set here, so the caller has to
// link it before level starts can reach the tutorials.
InteractiveTutorialManager* BuildTutorials(eng::World& world) {
  // A static initialiser, so the actions are registered once however many worlds are built. These
  // names are what onStepStart entries in the tutorial file refer to.
  static const bool registered = [] {
    eng::ActionRegistry::Register<FingerAnimator>("PlayPointingAnimation",
                                                  &FingerAnimator::PlayPointingAnimation);
    eng::ActionRegistry::Register<FingerAnimator>("PlaySwipingAnimation",
                                                  &FingerAnimator::PlaySwipingAnimation);
    eng::ActionRegistry::Register<InteractiveTutorialManager>(
        "ShowCenterHighlight", &InteractiveTutorialManager::ShowCenterHighlight);
    eng::ActionRegistry::Register<InteractiveTutorialManager>("HideTheHighlight",
                                                              &InteractiveTutorialManager::HideTheHighlight);
    return true;
  }();
  (void)registered;
  eng::GameObject* canvas = eng::UiFactory::MakeCanvas(world, "TutorialCanvas", kTutorialCanvasOrder);

  // The dim: a full-screen layer that takes every touch outside the lifted control.
  eng::Image* dim = eng::UiFactory::MakePanel(canvas, "TutorialDim", kDim);
  dim->material.SetVector("_CutoutPos", {0.5f, 0.5f, 0, 0});
  // No hole until a highlight sets one.
  dim->material.SetFloat("_CutoutRadius", 0.f);
  dim->gameObject().SetActive(false);

  // What the player reads and the finger, above the dim; they let touches through.
  eng::RectTransform* ui = eng::UiFactory::MakeRect(canvas, "TutorialUI");
  ui->Stretch();
  // The panel is drawn sliced, so its rounded ends keep the art's radius at any size (stretched, they
  // grew into the corners of a three-line step); its words keep clear of them.
  eng::Image* panel = ui::Sliced(&ui->gameObject(), "InstructionPanel", TutorialPanelArt());
  panel->raycastTarget = false;
  ui::Centre(ui::Rect(panel), {0.5f, 0.5f}, {0, -80}, kTutorialPanelSize);
  eng::Text* text = ui::Label(&panel->gameObject(), "InstructionText", "", 50, ui::kInk);
  text->wrap = true;
  ui::Centre(ui::Rect(text), {0.5f, 0.5f}, {0, 4}, {800, 220});
  eng::Image* finger =
      ui::Picture(&ui->gameObject(), "TutorialFinger", "tutorial_finger.svg", {0, 0}, {0, 0}, {120, 140});
  finger->raycastTarget = false;
  // ShowStep looks this component up on the finger's object.
  finger->gameObject().AddComponent<BoardMark>();  // what it points at, filled at each step
  ui->gameObject().SetActive(false);

  eng::GameObject* root = world.CreateObject("Tutorials");
  auto* highlighter = root->AddComponent<TutorialHighlighter>();
  highlighter->overlayObject = &dim->gameObject();
  highlighter->overlayMaterial = dim;
  // Has to equal the dim's own canvas order: Highlight lifts a control to one above it, 61, which
  // is still below the loading overlay.
  highlighter->overlaySortOrder = kTutorialCanvasOrder;

  auto* animator = root->AddComponent<FingerAnimator>();
  animator->fingerIcon = ui::Rect(finger);

  auto* manager = root->AddComponent<InteractiveTutorialManager>();
  manager->tutorialUIParent = &ui->gameObject();
  manager->instructionTextComponent = text;
  manager->fingerIcon = ui::Rect(finger);
  TutorialFile file;
  std::vector<LevelProblem> problems;
  const std::string path = eng::Content::Path("tutorials/tutorials.json");
  if (LoadTutorialFile(path, file, problems)) {
    manager->tutorialForLevel2 = std::move(file.level2);
    manager->tutorialForLevel3 = std::move(file.level3);
  } else {
    // A faulty file costs only the tutorials: both lists stay empty, and a start with no steps
    // ends at once.
    eng::Log::Error("Tutorials left out:\n" + FormatProblems(problems));
  }

  auto* registry = root->AddComponent<TutorialSystemController>();
  registry->tutorialManager = manager;
  return manager;
}

}  // namespace game

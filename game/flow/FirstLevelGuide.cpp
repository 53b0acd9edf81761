/*
 * Guides the player through the first level by pointing an animated hand from a passenger to a
 * free seat. The guide is polled through HandleFirstLevelTutorial, which compares touch and drag
 * times with the game clock and starts one sequence: highlight a waiting passenger, pause, switch
 * the overlay on. Enabling the overlay makes the pointer component read the highlighted passenger,
 * work out the path and start its loop, so the highlight has to come first. The two flags
 * tutorialSequenceStarted and tutorialShown keep the sequence from running twice until
 * InitializeFirstLevelTutorial clears them.
 */
#include "game/flow/FirstLevelGuide.hpp"

#include "game/flow/GameManager.hpp"

#include <limits>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFactory.hpp"
#include "game/flow/GameManager.hpp"
#include "game/player/UserManager.hpp"
#include "game/puzzle/BoardSpace.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/CharacterDragHandler.hpp"
#include "game/puzzle/InputManager.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/puzzle/SeatController.hpp"

namespace game {

namespace {
// Null while there is no game manager or its tutorial link is empty, so callers check the result
// before use.
eng::GameObject* Overlay() {
  GameManager* gm = GameManager::Instance.Get();
  return gm ? gm->tutorial.Get() : nullptr;
}
}  // namespace

float FirstLevelGuide::Now() const { return static_cast<float>(world().time().time); }

// A missing game manager counts as a finished level, which keeps the tutorial from starting or
// showing without one.
bool FirstLevelGuide::LevelOver() const {
  GameManager* gm = GameManager::Instance.Get();
  return !gm || gm->IsLevelComplete();
}

bool FirstLevelGuide::OnFirstLevel() const { return PlayerLevel() == 1; }

bool FirstLevelGuide::OverlayShown() const {
  eng::GameObject* overlay = Overlay();
  return overlay && overlay->activeSelf();
}

// Puts the guide back to its starting state, so it must run before the first poll of a level. The
// idle clocks start at the current time, while 0 in lastDragEndTime means that no drag has ended
// yet. A sequence left from before is stopped here, or it could still open the overlay after the
// reset.
void FirstLevelGuide::InitializeFirstLevelTutorial() {
  hasUserTouchedScreen = false;
  tutorialShown = false;
  tutorialSequenceStarted = false;
  gameStartTime = lastTouchTime = Now();
  lastDragEndTime = 0;
  highlightedCharacter.Reset();
  dragEndSubscription_ =
      CharacterDragHandler::OnDragEnd.Subscribe([this](CharacterController* c) { OnDragEnded(c); }, this);
  if (tutorialRoutine) StopRoutine(tutorialRoutine);
  tutorialRoutine = {};
  eng::Log::Info("Initialized first level tutorial state");
}

// The first touch rules out the "no interaction" trigger until the next initialization; each later
// one restarts the idle wait.
void FirstLevelGuide::OnUserTouch() {
  hasUserTouchedScreen = true;
  lastTouchTime = Now();
}

// Each finished drag restarts the grace period, so a player who keeps dragging passengers isn't
// interrupted. Once the tutorial has been shown, drags no longer count.
void FirstLevelGuide::OnDragEnded(CharacterController* /*character*/) {
  if (!OnFirstLevel() || tutorialShown) return;
  lastDragEndTime = Now();
  eng::Log::Info("Drag ended, starting grace period for tutorial");
}

// Each call tests the clock once, so it has to be called repeatedly while the level runs. The
// level number isn't checked here; that is left to the caller. A drag in progress holds back all
// triggers.
void FirstLevelGuide::HandleFirstLevelTutorial() {
  if (tutorialShown || tutorialSequenceStarted || LevelOver()) return;
  if (InputManager* input = InputManager::Instance.Get(); input && input->isDragging) return;

  float now = Now();
  // With no drag ended yet, the largest float stands for "long ago", so the grace period tests
  // below pass. A drag that ended at 50 gives 1 when the time is 51.
  float sinceDrag = lastDragEndTime > 0 ? now - lastDragEndTime : std::numeric_limits<float>::max();
  const char* reason = nullptr;
  // The order decides which reason is logged. After a drag has ended, the second test fires as
  // soon as the grace period is over, so the last two are reached with success only when no drag
  // has ended. The fallback covers a player who keeps touching the screen, and so never becomes
  // idle, without finishing a drag.
  if (now - gameStartTime >= IDLE_TIME && !hasUserTouchedScreen)
    reason = "Tutorial trigger: No interaction for 3 seconds";
  else if (sinceDrag >= DRAG_END_GRACE_PERIOD && lastDragEndTime > 0)
    reason = "Tutorial trigger: Grace period after drag ended";
  else if (sinceDrag > DRAG_END_GRACE_PERIOD && now - lastTouchTime >= IDLE_TIME && hasUserTouchedScreen)
    reason = "Tutorial trigger: Idle for 3 seconds after interaction";
  else if (now - gameStartTime >= FALLBACK_TIME && sinceDrag > DRAG_END_GRACE_PERIOD)
    reason = "Tutorial trigger: 6-second fallback";
  if (!reason) return;
  eng::Log::Info(reason);
  StartTutorialSequence();
}

void FirstLevelGuide::StartTutorialSequence() {
  if (tutorialSequenceStarted || tutorialShown) return;
  tutorialSequenceStarted = true;
  if (tutorialRoutine) StopRoutine(tutorialRoutine);
  tutorialRoutine = StartRoutine(GuidedSequence());
}

// The level can end during the pause, so its state is checked again before the overlay opens. If
// the overlay isn't opened, tutorialSequenceStarted stays true and the polling doesn't try again.
eng::Routine FirstLevelGuide::GuidedSequence() {
  eng::Log::Info("Starting tutorial sequence");
  co_await HighlightCharacterAndShowRequirement();
  co_await eng::WaitSeconds{OVERLAY_DELAY};
  eng::GameObject* overlay = Overlay();
  if (overlay && !tutorialShown && !LevelOver()) {
    overlay->SetActive(true);
    tutorialShown = true;
    eng::Log::Info("Tutorial shown after character highlight sequence");
  } else if (LevelOver()) {
    eng::Log::Info("Tutorial sequence cancelled - game already completed");
  }
  // The routine is ending by itself; clearing the handle keeps CancelTutorialSequence from
  // stopping and logging a sequence that is already done.
  tutorialRoutine = {};
}

// Picks a random passenger who has no seat yet and shows the first requirement listed for them.
// With no level or nobody waiting it ends early, but GuidedSequence still goes on, and the hand
// then starts from the world origin.
eng::Routine FirstLevelGuide::HighlightCharacterAndShowRequirement() {
  GameManager* gm = GameManager::Instance.Get();
  LevelContainer* level = gm ? gm->CurrentLevelContainer.Get() : nullptr;
  if (!level || level->activeCharacters.empty()) co_return;
  std::vector<CharacterController*> waiting;
  for (const auto& ref : level->activeCharacters)
    if (CharacterController* c = ref.Get(); c && !c->SeatController()) waiting.push_back(c);
  if (waiting.empty()) co_return;
  // The index must stay below the size of the list: three waiting passengers allow 0, 1 and 2. The
  // empty list has already been turned away above.
  CharacterController* chosen =
      waiting[static_cast<size_t>(world().random().Range(0, static_cast<int>(waiting.size())))];
  chosen->SetHighlight(true);
  highlightedCharacter = chosen;
  for (const Requirement& r : level->requirements) {
    if (r.character.Get() != chosen) continue;
    level->HideAllCharacterMessages(chosen);
    chosen->ShowMessage(r.description);
    std::string name =
        chosen->CharacterData() ? chosen->CharacterData()->characterName : chosen->gameObject().name;
    eng::Log::Info("Highlighted character " + name + " and showed requirement: " + r.description);
    break;
  }
  co_await eng::NextFrame{};
}

// Does nothing unless the overlay is visible, so a call during the pause before it opens leaves
// the sequence running.
void FirstLevelGuide::HideTutorial() {
  eng::GameObject* overlay = Overlay();
  if (!overlay || !overlay->activeSelf()) return;
  overlay->SetActive(false);
  tutorialShown = true;
  tutorialSequenceStarted = true;
  eng::Log::Info("Tutorial hidden on screen touch");
  if (tutorialRoutine) StopRoutine(tutorialRoutine);
  tutorialRoutine = {};
  if (OnFirstLevel()) CleanupTutorialEvents();
}

// Unlike HideTutorial, this also stops a sequence whose overlay hasn't opened yet. Both flags are
// set even if nothing was ever shown, so later polls can't start the tutorial.
void FirstLevelGuide::CancelTutorialSequence() {
  if (tutorialRoutine) {
    StopRoutine(tutorialRoutine);
    tutorialRoutine = {};
    eng::Log::Info("Tutorial sequence cancelled due to game clear");
  }
  if (eng::GameObject* overlay = Overlay(); overlay && overlay->activeSelf()) {
    overlay->SetActive(false);
    eng::Log::Info("Tutorial hidden due to game clear");
  }
  tutorialShown = true;
  tutorialSequenceStarted = true;
  if (OnFirstLevel()) CleanupTutorialEvents();
}

// Ends the drag reports; InitializeFirstLevelTutorial subscribes again.
void FirstLevelGuide::CleanupTutorialEvents() { dragEndSubscription_.Reset(); }

void FirstLevelGuide::OnDestroy() { dragEndSubscription_.Reset(); }

// ---- the overlay

void TutorialOverlayPointer::OnEnable() {
  eng::GameObject* h = hand.Get();
  FirstLevelGuide* g = guide.Get();
  eng::Camera* camera = eng::Camera::main();
  if (!h || !camera) return;
  auto* rect = h->GetComponent<eng::RectTransform>();
  if (!rect) return;
  // From the highlighted passenger (or the middle of the screen) to the nearest free seat.
  CharacterController* who = g ? g->highlightedCharacter.Get() : nullptr;
  eng::Vec3 from = who ? who->transform().position() + eng::Vec3{0, 0.6f, 0} : eng::Vec3{};
  // Fallback when no seat is free: the hand points 3 units straight up. A passenger at (1, 2)
  // gives a start of (1, 2.6) and an end of (1, 5.6).
  eng::Vec3 to = from + eng::Vec3{0, 3, 0};
  GameManager* gm = GameManager::Instance.Get();
  LevelContainer* level = gm ? gm->CurrentLevelContainer.Get() : nullptr;
  SeatController* target = nullptr;
  if (level) {
    float best = std::numeric_limits<float>::max();
    for (SeatController* seat : level->gameObject().GetComponentsInChildren<SeatController>()) {
      if (seat->currentCharacter) continue;
      float d = eng::Distance(seat->transform().position().xy(), from.xy());
      // The strict comparison keeps the first of two equally near seats.
      if (d < best) {
        best = d;
        to = seat->transform().position() + eng::Vec3{0, 0.5f, 0};
        target = seat;
      }
    }
  }
  // The hand's fingertip is at the top of the picture: hang the picture below the point.
  auto screenOf = [camera](eng::Vec3 p) {
    eng::Vec3 s = camera->WorldToScreenPoint(p);
    return eng::Vec2{s.x, s.y};
  };
  eng::Vec2 start = screenOf(from), end = screenOf(to);
  // The rectangle itself serves as the converter from screen points to anchored positions: it is
  // placed at each end, read back, then returned to the start.
  rect->SetScreenPosition(start);
  eng::Vec2 startPos = rect->anchoredPosition;
  rect->SetScreenPosition(end);
  eng::Vec2 endPos = rect->anchoredPosition;
  rect->anchoredPosition = startPos;
  MarkForBubbles(*rect, startPos, endPos, level, target);
  // The tween can outlive the hand, so it holds a checked reference instead of a bare pointer.
  eng::Ref<eng::RectTransform> r(rect);
  auto moveTo = [r](eng::Vec2 a, eng::Vec2 b, float duration) {
    return eng::Tweens::Value(
        0, 1, duration,
        [r, a, b](float t) {
          if (eng::RectTransform* rt = r.Get()) rt->anchoredPosition = a + (b - a) * t;
        },
        r.Get());
  };
  // One round takes 0.3 + 1.1 + 0.4 + 0.01 = 1.81 seconds; the last step is a jump back to the
  // passenger. The loop has no end of its own, so OnDisable has to kill it.
  loop_ = eng::Tweens::NewSequence(h)
              .AppendInterval(0.3f)
              .Append(moveTo(startPos, endPos, 1.1f).SetEase(eng::Ease::InOutSine))
              .AppendInterval(0.4f)
              .Append(moveTo(endPos, startPos, 0.01f).SetEase(eng::Ease::Linear))
              .SetLoops(-1)
              .SetUpdate(true);
}

void TutorialOverlayPointer::MarkForBubbles(eng::RectTransform& rect, eng::Vec2 startPos, eng::Vec2 endPos,
                                            LevelContainer* level, SeatController* seat) {
  BoardMark* mark = rect.gameObject().GetComponent<BoardMark>();
  eng::Camera* camera = eng::Camera::main();
  if (!mark || !camera) return;
  // The hand where it starts (on the passenger) and where it points (the seat), and the seat's
  // picture, in the level's own frame: open bubbles keep clear of them while the hand shows.
  mark->follows = level ? &level->gameObject() : nullptr;
  mark->boxes.clear();
  mark->pictures.clear();
  // Subtracting the level's position turns world points into the level's frame; without a level
  // they stay in world coordinates.
  const eng::Vec3 origin = level ? level->transform().position() : eng::Vec3{};
  const eng::Vec2 was = rect.anchoredPosition;
  for (eng::Vec2 at : {startPos, endPos}) {
    rect.anchoredPosition = at;
    eng::Vec2 corners[4];
    rect.GetScreenCorners(corners);
    // The box starts inside out, so the first corner sets both limits. Corners at x = 2 and x = 5
    // end as min 2 and max 5.
    BoardBox box{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (const eng::Vec2& c : corners) {
      const eng::Vec3 p = camera->ScreenToWorldPoint({c.x, c.y, 0}) - origin;
      box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y)};
      box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y)};
    }
    mark->boxes.push_back(box);
  }
  // The hand was moved only for measuring and goes back to where the caller left it.
  rect.anchoredPosition = was;
  if (seat)
    if (auto* picture = seat->gameObject().GetComponentInChildren<eng::SpriteRenderer>())
      mark->pictures.emplace_back(picture);
  // Has to come last, when the boxes and the seat's picture are filled in.
  mark->MoveBubblesOff();
}

void TutorialOverlayPointer::OnDisable() {
  if (loop_.IsActive()) loop_.Kill();
  loop_ = {};
}

eng::GameObject* BuildTutorialOverlay(eng::World& world) {
  using eng::UiFactory;
  eng::GameObject* canvas = UiFactory::MakeCanvas(world, "TutorialCanvas", 20);
  eng::RectTransform* root = UiFactory::MakeRect(canvas, "TutorialOverlay");
  root->Stretch();
  eng::GameObject* overlay = &root->gameObject();

  // A soft band behind the line, between the top bar and the board, so the line reads on any scenery.
  eng::Image* panel =
      UiFactory::MakeImage(overlay, "TutorialPanel", eng::Sprites::Load("art/ui/tutorial_panel.svg"));
  // The band and the hand take no touches, so the player can drag the passenger beneath them.
  panel->raycastTarget = false;
  eng::RectTransform* pr = panel->gameObject().GetComponent<eng::RectTransform>();
  pr->anchorMin = pr->anchorMax = {0.5f, 1};
  pr->anchoredPosition = {0, -330};
  pr->sizeDelta = {1000, 170};
  eng::Text* line = UiFactory::MakeText(&panel->gameObject(), "TutorialText", "Drag a passenger onto a seat",
                                        44, eng::Color::Hex(0x3b2f4a));
  line->bold = true;
  line->wrap = false;
  // Inside the band's rounded ends (70 each side) with a margin to spare.
  eng::RectTransform* lr = line->gameObject().GetComponent<eng::RectTransform>();
  lr->Stretch();
  // Must follow Stretch: on a stretched rectangle this is the difference from the parent's width,
  // so the line gets 1000 - 200 = 800.
  lr->sizeDelta.x = -2 * 100;

  eng::Image* hand =
      UiFactory::MakeImage(overlay, "TutorialHand", eng::Sprites::Load("art/ui/tutorial_hand.svg"));
  hand->raycastTarget = false;
  eng::RectTransform* hr = hand->gameObject().GetComponent<eng::RectTransform>();
  // On the 150 by 180 picture this is 45 from the left and 9 below the top, the point that
  // SetScreenPosition is meant to put on the target.
  hr->pivot = {0.3f, 0.95f};  // the fingertip
  hr->sizeDelta = {150, 180};
  hand->gameObject().AddComponent<BoardMark>();  // filled while shown

  auto* pointer = overlay->AddComponent<TutorialOverlayPointer>();
  pointer->hand = &hand->gameObject();
  // Left inactive, so that GuidedSequence's SetActive(true) is what enables the pointer and has it
  // compute a fresh path.
  overlay->SetActive(false);
  return overlay;
}

// Makes the links both sides depend on: the guide finds the overlay through gm.tutorial, and the
// pointer finds the highlighted passenger through its guide.
FirstLevelGuide* BuildFirstLevelGuide(eng::World& world, GameManager& gm) {
  eng::GameObject* tutorialOverlay = BuildTutorialOverlay(world);
  auto* guide = gm.gameObject().AddComponent<FirstLevelGuide>();
  gm.tutorial = tutorialOverlay;
  if (auto* pointer = tutorialOverlay->GetComponent<TutorialOverlayPointer>()) pointer->guide = guide;
  return guide;
}

}  // namespace game

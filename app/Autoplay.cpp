#include "app/Autoplay.hpp"

#include "engine/platform/ads/Ads.hpp"
#include "engine/ui/Button.hpp"
#include "game/flow/EndScreens.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Content.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Screen.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/Loading.hpp"
#include "game/popups/MessagePopups.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/CharacterDragHandler.hpp"
#include "game/puzzle/LevelBuilder.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/puzzle/SeatController.hpp"
#include "game/solver/LevelSolver.hpp"
#include "game/tutorial/Tutorials.hpp"

namespace app {
namespace {

constexpr float kGrabHeight = 0.75f;     // the head's centre above the feet
constexpr float kSeatPointLift = 0.25f;  // the seat point above the feet
constexpr int kHoldFrames = 9;           // longer than the 0.1 s that turns a press into a pick-up
constexpr int kSettleFrames = 40;        // the dragged character eases 30 % of the way each frame
constexpr float kGlideStepPx = 18;

eng::Vec2 ToScreen(eng::Vec3 world) {
  eng::Camera* cam = eng::Camera::main();
  return cam ? cam->WorldToScreenPoint(world).xy() : world.xy();
}

GestureFrame Event(eng::PointerEvent::Type type, eng::Vec2 at) {
  GestureFrame f;
  f.hasEvent = true;
  f.event = {type, 0, at, false};
  return f;
}

}  // namespace

eng::Vec2 GrabPoint(const game::CharacterController& character) {
  const eng::Transform& t = character.transform();
  return ToScreen(t.position() + t.up() * kGrabHeight);
}

std::vector<GestureFrame> PlanTap(const game::CharacterController& character) {
  eng::Vec2 at = GrabPoint(character);
  return {Event(eng::PointerEvent::Type::Down, at), Event(eng::PointerEvent::Type::Up, at)};
}

std::vector<GestureFrame> PlanDrop(const game::CharacterController& character, eng::Vec2 seatPoint) {
  const eng::Transform& t = character.transform();
  eng::Vec3 grabWorld = t.position() + t.up() * kGrabHeight;
  eng::Vec3 offset = t.position() - grabWorld;  // what the drag keeps between finger and character
  eng::Vec3 up = t.up();
  // The drag lifts the character 0.4 above finger + offset; aim the finger so that the feet end
  // 0.25 below the wanted seat point.
  eng::Vec3 feet = eng::Vec3(seatPoint.x, seatPoint.y, 0) - up * kSeatPointLift;
  eng::Vec3 fingerWorld{feet.x - offset.x, feet.y - offset.y - game::CharacterDragHandler::kLift, 0};

  eng::Vec2 from = ToScreen(grabWorld);
  // A finger cannot leave the screen: a drop aimed far off the board ends at the screen's edge, so
  // the glide takes at most a screen's diagonal.
  eng::Vec2 to = ToScreen(fingerWorld);
  to.x = std::isfinite(to.x) ? std::clamp(to.x, 0.f, float(eng::Screen::width())) : from.x;
  to.y = std::isfinite(to.y) ? std::clamp(to.y, 0.f, float(eng::Screen::height())) : from.y;
  std::vector<GestureFrame> plan;
  plan.push_back(Event(eng::PointerEvent::Type::Down, from));
  for (int i = 0; i < kHoldFrames; ++i) plan.push_back({});
  const float glide = std::ceil(eng::Distance(from, to) / kGlideStepPx);
  const int steps = std::isfinite(glide) ? std::clamp(static_cast<int>(std::min(glide, 1000.f)), 1, 1000) : 1;
  for (int i = 1; i <= steps; ++i)
    plan.push_back(Event(eng::PointerEvent::Type::Move, from + (to - from) * (float(i) / steps)));
  for (int i = 0; i < kSettleFrames; ++i) plan.push_back({});
  plan.push_back(Event(eng::PointerEvent::Type::Up, to));
  return plan;
}

std::map<std::string, std::vector<std::pair<std::string, std::string>>> LoadSolutions(
    const std::string& levelsDir) {
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> out;
  std::vector<game::LevelProblem> problems;
  game::PeopleTable people = game::LoadPeople(eng::Content::Path("people.json"), problems);
  std::vector<std::string> files;
  game::LoadLevelOrder(levelsDir.empty() ? eng::Content::Path("levels") : levelsDir, files, problems);
  for (const auto& f : files) {
    game::LevelFile level;
    if (!game::LoadLevelFile(f, people, level, problems)) continue;
    if (!level.solution.empty()) {
      out[level.levelId] = level.solution;
      continue;
    }
    // No stored solution: play the solver's clearing sequence.
    game::solver::SolveOptions options;
    options.countCap = 0;
    const game::solver::PuzzleModel model = game::solver::BuildPuzzleModel(level);
    const game::solver::SolveResult solved = game::solver::SolvePuzzle(model, options);
    if (!solved.solvable) {
      eng::Log::Warning("Autoplay: level " + level.levelId + " has no stored solution and cannot be cleared");
      continue;
    }
    eng::Log::Info("Autoplay: level " + level.levelId + " has no stored solution; playing the solver's " +
                   std::to_string(solved.drops.size()) + " drops");
    auto& steps = out[level.levelId];
    for (auto [c, s] : solved.drops) steps.emplace_back(model.characterIds[c], model.seatIds[s]);
  }
  return out;
}

void AutoPlayer::PlanNext() {
  auto* gm = game::GameManager::Instance.Get();
  game::LevelContainer* level = gm ? gm->CurrentLevelContainer.Get() : nullptr;
  if (!level) return;
  auto* ids = level->gameObject().GetComponent<game::LevelIds>();
  if (!ids) return;
  if (ids->levelId != levelInPlay_) {
    levelInPlay_ = ids->levelId;
    nextDrop_ = 0;
    retries_ = 0;
    counted_ = false;
    won_ = false;
    stuck = !solutions.count(levelInPlay_);
    if (stuck) eng::Log::Warning("Autoplay: level " + levelInPlay_ + " has no stored solution");
  }
  if (gm->IsLevelComplete()) {
    if (!won_) {
      // Over without a clear: the countdown ran out. A player would retry; the autoplay reports it.
      if (!stuck) eng::Log::Warning("Autoplay: level " + levelInPlay_ + " ran out of time");
      stuck = true;
      return;
    }
    if (!counted_ && nextDrop_ > 0) {
      counted_ = true;
      ++levelsCleared;
      lastCleared = levelInPlay_;
    }
    ClaimReward();
    return;
  }
  if (stuck) return;
  const auto& steps = solutions[levelInPlay_];
  // A drop that did not take (a tutorial's dim came up under the finger) is made again.
  if (nextDrop_ > 0 && retries_ < kRetries) {
    auto [lastCharacter, lastSeat] = steps[nextDrop_ - 1];
    game::CharacterController* c = ids->index.Character(lastCharacter);
    game::SeatController* s = ids->index.Seat(lastSeat);
    if (c && s && c->gameObject().activeInHierarchy() && level->IsInPlay(c) && level->IsInPlay(s) &&
        s->currentCharacter.Get() != c) {
      ++retries_;
      --nextDrop_;
    }
  }
  if (nextDrop_ >= steps.size()) return;
  auto [characterId, seatId] = steps[nextDrop_];
  game::CharacterController* c = ids->index.Character(characterId);
  game::SeatController* s = ids->index.Seat(seatId);
  // A passenger a set piece releases is waited for, not skipped.
  if (c && s && !c->gameObject().activeInHierarchy() && waitedFrames_++ < kWaitForRelease) return;
  waitedFrames_ = 0;
  ++nextDrop_;
  if (!c || !s || !c->gameObject().activeInHierarchy()) {
    eng::Log::Warning("Autoplay: cannot drop " + characterId + " on " + seatId + " in " + levelInPlay_);
    return;
  }
  auto plan = PlanDrop(*c, s->transform().position().xy());
  gesture_.assign(plan.begin(), plan.end());
}

void AutoPlayer::ListenForClears() {
  clears_ = game::LevelContainer::OnGameClear.Subscribe([this] { won_ = true; }, this);
}

void AutoPlayer::ClaimReward() {
  // The plain claim, as a player taps it once it has grown in on the win screen.
  game::GameClear* screen = game::GameClear::Instance.Get();
  if (!screen || !screen->IsOpen() || screen->isProcessingClick) return;
  eng::GameObject* claim = screen->buttonClaim.Get();
  if (!claim || claim->transform().localScale().x < 0.99f) return;
  if (auto* button = claim->GetComponent<eng::Button>()) button->Click();
}

void AutoPlayer::Update() {
  // An advertisement on screen is closed after a moment, as a player would.
  if (eng::ads::AdNetwork::Showing()) {
    if (++adFrames_ > kAdFrames) {
      eng::ads::AdNetwork::CloseShowing();
      adFrames_ = 0;
    }
    return;
  }
  adFrames_ = 0;
  // A message popup (a save notice, "Ads Not Ready") is read for a moment and closed with its OK.
  for (game::ErrorPopup* popup : world().FindObjectsOfType<game::ErrorPopup>()) {
    if (!popup->gameObject().activeInHierarchy()) continue;
    if (++popupFrames_ > kPopupReadFrames) {
      popupFrames_ = 0;
      if (eng::Button* ok = popup->okButton.Get()) ok->Click();
    }
    return;
  }
  popupFrames_ = 0;
  // A tutorial step waits for its button: the player finishes the drag in hand, reads the step for a
  // moment and taps the lifted button.
  if (gesture_.empty()) {
    game::InteractiveTutorialManager* tutorial = game::InteractiveTutorialManager::Instance.Get();
    if (const auto* step = tutorial && tutorial->IsRunning() ? tutorial->CurrentStep() : nullptr) {
      if (++tutorialFrames_ < kTutorialReadFrames) return;
      tutorialFrames_ = 0;
      if (eng::Button* button = step->targetButton.Get()) button->Click();
      settleFrames_ = 12;
      return;
    }
    tutorialFrames_ = 0;
  }
  if (gesture_.empty()) {
    // Give the level a moment between drops, so a watcher can follow.
    if (settleFrames_ > 0) {
      --settleFrames_;
      return;
    }
    auto* gm = game::GameManager::Instance.Get();
    if (!gm || !gm->CurrentLevelContainer || (gm->loading && gm->loading->IsShown())) return;
    PlanNext();
    settleFrames_ = 12;
    return;
  }
  GestureFrame f = gesture_.front();
  gesture_.pop_front();
  if (f.hasEvent) eng::Input::Queue(f.event);
}

AutoPlayer* StartAutoplay(eng::World& world, const std::string& levelsDir) {
  eng::GameObject* go = world.CreateObject("AutoPlayer");
  world.DontDestroyOnLoad(go);
  auto* player = go->AddComponent<AutoPlayer>();
  player->ListenForClears();
  player->solutions = LoadSolutions(levelsDir);
  return player;
}

}  // namespace app

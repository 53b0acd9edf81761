/*
 * Answers a state request by running a fixed list of part functions over one JSON object, then
 * adding the shared game events gathered since the previous request. The report subscribes to
 * those events in its constructor, turns each into a small JSON record as it is raised, and queues
 * it. Describing the state empties that queue, so each event is reported at most once.
 */
#include "game/scene/GameState.hpp"

#include <utility>

#include "game/ads/AdServices.hpp"
#include "game/audio/AudioService.hpp"
#include "game/editor/EditorSession.hpp"
#include "game/flow/FlowState.hpp"
#include "game/flow/GameManager.hpp"
#include "game/hints/HintsPart.hpp"
#include "game/player/UserManager.hpp"
#include "game/popups/CoinEffect.hpp"
#include "game/popups/Popup.hpp"
#include "game/puzzle/AreaController.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/CharacterDragHandler.hpp"
#include "game/puzzle/CharacterTapHandler.hpp"
#include "game/puzzle/LevelBuilder.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/setpieces/SetPieceBuilder.hpp"
#include "game/settings/Settings.hpp"
#include "game/tutorial/Tutorials.hpp"

namespace game {

const std::vector<StatePart>& GameStateParts() {
  // Built on the first call and kept, so the returned reference stays valid. The parts write into
  // the same object in this order, so their keys must differ from each other and from "events",
  // which Describe assigns last.
  static const std::vector<StatePart> parts = {
      DescribePlayerState,          // level, coins, boosters
      DescribeCoinLabelsState,      // coinLabels
      DescribeLevelPlayState,       // layout, the countdown's flags, loading, hud, timerText, ...
      DescribeAudioState,           // music, sounds
      DescribeBoardState,           // levelId, characters, seats, areas
      DescribeHintsState,           // hint, boosterBadges, hintBoardButton, hintBoard
      DescribeSetPiecesState,       // setPieces, props
      DescribeAdsState,             // ad, bannerShown, dailyReward
      DescribeTutorialState,        // tutorial
      DescribeSettingsState,        // settings
      DescribeScreensState,         // popups
      DescribeOverlayState,         // overlay
      editor::DescribeEditorState,  // editor (the level editor's level and panel)
  };
  return parts;
}

LevelIds* CurrentLevelIds() {
  GameManager* gm = GameManager::Instance.Get();
  LevelContainer* level = gm ? gm->CurrentLevelContainer.Get() : nullptr;
  return level ? level->gameObject().GetComponent<LevelIds>() : nullptr;
}

// The callbacks capture this, so the report must stay at one address while subscribed; the deleted
// copy operations also rule out moves.
GameStateReport::GameStateReport() {
  subscriptions_.push_back(CharacterTapHandler::OnCharacterTapped.Subscribe(
      [this](CharacterController* c) { Add("CharacterTapHandler.OnCharacterTapped", c); }));
  subscriptions_.push_back(CharacterDragHandler::OnDragStart.Subscribe(
      [this](CharacterController* c) { Add("CharacterDragHandler.OnDragStart", c); }));
  subscriptions_.push_back(CharacterDragHandler::OnDragEnd.Subscribe(
      [this](CharacterController* c) { Add("CharacterDragHandler.OnDragEnd", c); }));
  subscriptions_.push_back(LevelContainer::OnAreaCompleted.Subscribe(
      [this](AreaController* a) { Add("LevelContainer.OnAreaCompleted", a); }));
  subscriptions_.push_back(
      LevelContainer::OnGameClear.Subscribe([this] { Add("LevelContainer.OnGameClear", nullptr); }));
  // The level events carry a number, not an object, so they skip the id lookup in Add.
  subscriptions_.push_back(GameManager::OnLevelStarted.Subscribe([this](int level) {
    Keep({{"event", "GameManager.OnLevelStarted"}, {"arg", level}});
  }));
  subscriptions_.push_back(GameManager::OnLevelCompleted.Subscribe([this](int level) {
    Keep({{"event", "GameManager.OnLevelCompleted"}, {"arg", level}});
  }));
}

void GameStateReport::Add(const char* name, const eng::Object* arg) {
  // The id is looked up when the event is raised, against the level current at that moment.
  // Without an argument or a current level the event is still kept, with a null "arg".
  nlohmann::json a = nullptr;
  if (arg)
    if (LevelIds* ids = CurrentLevelIds()) a = ids->index.IdOf(arg);
  Keep({{"event", name}, {"arg", a}});
}

void GameStateReport::Keep(nlohmann::json event) {
  events_.push_back(std::move(event));
  // One event comes in per call, so dropping one is enough: the 10001st pushes out the oldest and
  // 10000 remain.
  if (events_.size() > kMaxKeptEvents) events_.pop_front();
}

void GameStateReport::Describe(eng::World& world, nlohmann::json& state) {
  StateContext context{world, CurrentLevelIds()};
  for (StatePart part : GameStateParts()) part(context, state);
  nlohmann::json events = nlohmann::json::array();
  for (nlohmann::json& e : events_) events.push_back(std::move(e));
  // The loop left moved-from values behind; clearing them makes the next call start with new
  // events only.
  events_.clear();
  state["events"] = std::move(events);
}

}  // namespace game

#pragma once
// The game's answer to the headless runner's `state`: every feature's part (GameStateParts, one line per
// feature, beside the part builders) and the shared game events raised since the last state.
#include <cstddef>
#include <deque>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Event.hpp"
#include "game/data/StatePart.hpp"

namespace game {

class LevelIds;

// The parts of the state, one per feature; each writes its own keys.
const std::vector<StatePart>& GameStateParts();

// The ids of the level in play; null when no level is loaded.
LevelIds* CurrentLevelIds();

class GameStateReport {
 public:
  // Starts listening to the shared events (for the whole run, across scene loads).
  GameStateReport();
  GameStateReport(const GameStateReport&) = delete;
  GameStateReport& operator=(const GameStateReport&) = delete;
  // Writes every part's keys, and "events": the shared events since the last call, e.g.
  // {"event": "LevelContainer.OnAreaCompleted", "arg": "taxi"} with the argument's level id.
  // Only the newest kMaxKeptEvents are kept between two calls (a run that never asks, such as
  // --autoplay, would otherwise keep every event of the session).
  void Describe(eng::World& world, nlohmann::json& state);
  static constexpr std::size_t kMaxKeptEvents = 10000;

 private:
  void Add(const char* name, const eng::Object* arg);
  void Keep(nlohmann::json event);
  std::deque<nlohmann::json> events_;
  std::vector<eng::Subscription> subscriptions_;
};

}  // namespace game

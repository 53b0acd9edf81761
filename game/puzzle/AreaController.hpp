#pragma once
// One vehicle or zone of the board: its seats and whether it is complete (full, everyone happy).
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"

namespace game {

class SeatController;

class AreaController : public eng::Component {
 public:
  std::string areaName;                         // no game rule reads it
  std::vector<eng::Ref<SeatController>> seats;  // in the level's order
  bool isCompleted = false;                     // a cache, cleared before every completion test

  const std::string& AreaName() const { return areaName; }
  void SetAreaName(const std::string& name) { areaName = name; }

  // True when every seat holds a happy occupant (or the area has no seats); sets isCompleted then.
  // Reads the emotions the level's evaluation has just set.
  bool AreAllCharactersSatisfied();
  void ResetCompletionState() { isCompleted = false; }
  // An area made or destroyed changes the cast of every kept board (BoardJournal.hpp).
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace game

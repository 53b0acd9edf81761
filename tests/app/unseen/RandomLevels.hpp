#pragma once
// Random but well-formed levels for the property tests, and an independent referee of the board that
// says where a dropped character ends up and how everyone feels afterwards.
#include <nlohmann/json.hpp>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "game/data/LevelFile.hpp"
#include "game/solver/LevelCheck.hpp"

namespace unseen {

// A level file's JSON: 1-3 areas of different looks side by side or stacked, seats on each look's grid
// (a random part of it), `characterCount` people waiting in a row at the bottom, wishes of every type
// with random target lists (absent, empty or filled where the format allows) and `timeLimit`.
nlohmann::json MakeRandomLevel(std::mt19937& rng, const std::vector<std::string>& personIds,
                               const std::string& levelId, double timeLimit);

// Looks for a seating in which every wish holds by trying random seatings; empty when none was found.
game::Seating FindSolution(std::mt19937& rng, const game::LevelFile& level, int tries);

// The board as the rules see it.
class Referee {
 public:
  struct WorldSeat {
    std::string id, area;
    eng::Vec2 world;
  };
  struct Drop {
    bool accepted = false;
    std::string seat;     // where the character sits after the drop, "" when it went back
    bool clears = false;  // this drop is the one that clears the level
  };

  explicit Referee(const game::LevelFile& level);

  // The character is picked up (leaving its seat) and released with its seat point at `seatPoint`: the
  // seat nearest to that point takes it when free and within the capture radius, otherwise it goes back.
  Drop DropAt(const std::string& character, eng::Vec2 seatPoint);

  const game::Seating& seating() const { return seating_; }
  bool complete() const { return complete_; }
  const std::vector<WorldSeat>& seats() const { return seats_; }
  const WorldSeat* Seat(const std::string& id) const;
  // Distances from `point` to the nearest and the second nearest seat (large when there are none).
  std::pair<float, float> NearestTwo(eng::Vec2 point) const;

  bool AllWishesHold() const;
  game::EmotionState Emotion(const std::string& character) const;
  bool AreaComplete(const std::string& area) const;
  // The bubble text the dropped character shows after a drop, or nullptr when the rules leave it as it was.
  const std::string* BubbleAfterDrop(const std::string& character, bool accepted) const;

 private:
  const game::LevelFile& level_;
  std::vector<WorldSeat> seats_;
  game::Seating seating_;
  bool complete_ = false;
};

}  // namespace unseen

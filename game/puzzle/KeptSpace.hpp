#pragma once
// What a level keeps of where its passengers, their bubbles and its seats are, for the questions a drop
// and a drag ask over and over: which faces, name tags and open bubbles lie in a part of the screen (a
// bubble looking for a clear spot), and which seats lie near a point (the seat a passenger is dropped
// on, the one a drag outlines). Every entry sits in the cells of a uniform grid that its box touches
// and is read again only when it may have changed: its transform (or one above it) moved, which the
// transforms tell it (eng::MoveWatcher); a bubble opened, closed, was sized or placed, or a passenger was
// enabled, disabled or destroyed, which they tell it (Transform::TellWatcher); or the level's lists of
// passengers and seats changed (noticed by id). So a question costs what lies near it plus what moved
// since the last one, not the whole board, and its answer is the one reading every passenger and seat
// gives, in the same order.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/MoveWatcher.hpp"
#include "engine/core/Object.hpp"
#include "game/puzzle/BoardSpace.hpp"

namespace game {

class CharacterController;
class LevelContainer;
class SeatController;

class KeptSpace : public eng::MoveWatcher {
 public:
  explicit KeptSpace(const LevelContainer& level) : level_(level) {}
  // Stops watching the transforms of whatever is still there.
  ~KeptSpace() override;

  // board_space::KeepClear(skipBubbleOf)'s boxes for this level, without those that share no area with
  // `within`, in the same order (each passenger's open bubble and its tail, then its readable part).
  void KeepClear(const CharacterController* skipBubbleOf, const BoardBox& within, std::vector<BoardBox>& out);
  // The positions in the level's activeSeats (ascending) of every seat that may stand within `radius`
  // of `point`: all that do and perhaps a few more, so the caller measures each.
  void SeatsNear(eng::Vec3 point, float radius, std::vector<uint32_t>& out);

  void Moved(uint32_t tag) override;

  static constexpr float kCell = 2.f;  // world units

 private:
  struct Cells {  // the cells an entry is listed in: x0..x1, y0..y1 (none when x1 < x0), or the wide one
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool wide = false;
  };
  struct Passenger {
    eng::Ref<CharacterController> ref;
    bool shown = false;  // active and grown in: in the keep-clear list
    BoardBox readable;
    BoardBox bubble;  // empty while its bubble is closed
    BoardBox tail;    // its bubble's tail; empty while closed or shown without one
    bool bubbleOpen = false;
    bool queued = false;  // a change noted and not read yet
    Cells cells;
  };
  struct Seat {
    eng::Ref<SeatController> ref;
    bool present = false;
    eng::Vec2 at;
    bool queued = false;
    Cells cells;
  };
  using Grid = std::unordered_map<uint64_t, std::vector<uint32_t>>;

  // Brings everything up to date: made anew when a list changed, else only what was noted.
  void Refresh();
  bool SameLists() const;
  void Rebuild();
  void Unwatch();
  void ReadPassenger(uint32_t i);
  void ReadSeat(uint32_t i);
  static Cells CellsOf(const BoardBox& box);
  static void List(Grid& grid, const Cells& cells, uint32_t i, bool add);
  // Every entry of `grid` listed in a cell `box` touches, once each, ascending.
  void Gather(const Grid& grid, const BoardBox& box, size_t count, std::vector<uint32_t>& out);

  const LevelContainer& level_;
  bool built_ = false;
  std::vector<Passenger> passengers_;  // as level_.activeCharacters
  std::vector<Seat> seats_;            // as level_.activeSeats
  // Copies of the two lists as last read, packed for the comparison every question starts with.
  std::vector<eng::Ref<CharacterController>> characterList_;
  std::vector<eng::Ref<SeatController>> seatList_;
  Grid passengerCells_, seatCells_;
  std::vector<uint32_t> noted_;  // tags of changes not read yet
  std::vector<uint32_t> seen_;   // per entry: the question that last gathered it
  std::vector<uint32_t> picked_;
  uint32_t question_ = 0;
};

}  // namespace game

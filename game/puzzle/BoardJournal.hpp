#pragma once
// Who sits where changes only through a few calls: a seat's PlaceCharacter, RemoveCharacter and
// placement test, and a character's SetSeatController. Each notes its seat or character here, so a
// level's kept board (LevelContainer) reads again only what was touched at its next evaluation. A
// character waking, or a character, seat or area being destroyed, changes the cast: every kept board is
// made again. Main thread only.
#include <cstddef>
#include <cstdint>

#include "engine/core/Object.hpp"

namespace game::board {

struct Touch {
  eng::ObjectId id;
  bool seat = false;  // a seat's occupant changed; else a character's seat
};

void NoteSeat(const eng::Object& seat);
void NoteCharacter(const eng::Object& character);
void CastChanged();
uint64_t CastVersion();

// The position after the last touch noted so far.
uint64_t End();
// The touches noted from `from` (a position End() gave) on; false when some of them were dropped (the
// list is bounded), so the reader must read everything again.
bool Since(uint64_t from, const Touch*& first, std::size_t& count);

}  // namespace game::board

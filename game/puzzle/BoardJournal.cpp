#include "game/puzzle/BoardJournal.hpp"

#include <vector>

namespace game::board {

namespace {
// Beyond this many touches between two evaluations the oldest are dropped: a reader that has not
// caught up reads everything again, which costs what one evaluation used to.
constexpr std::size_t kMaxTouches = 1 << 14;

struct Journal {
  std::vector<Touch> touches;
  uint64_t base = 0;  // the position of touches[0]
  uint64_t cast = 1;
};

Journal& J() {
  static Journal j;
  return j;
}

void Note(const eng::Object& o, bool seat) {
  Journal& j = J();
  if (j.touches.size() >= kMaxTouches) {
    j.base += j.touches.size();
    j.touches.clear();
  }
  j.touches.push_back({o.Id(), seat});
}
}  // namespace

void NoteSeat(const eng::Object& seat) { Note(seat, true); }
void NoteCharacter(const eng::Object& character) { Note(character, false); }
void CastChanged() { ++J().cast; }
uint64_t CastVersion() { return J().cast; }
uint64_t End() { return J().base + J().touches.size(); }

bool Since(uint64_t from, const Touch*& first, std::size_t& count) {
  Journal& j = J();
  if (from < j.base || from > End()) return false;
  first = j.touches.data() + (from - j.base);
  count = static_cast<std::size_t>(End() - from);
  return true;
}

}  // namespace game::board

/*
 * Answers which passenger boxes and which seats lie in a part of the board, using two hash grids,
 * one for passengers and one for seats. Both questions start with Refresh, which rebuilds
 * everything when the level's lists differ from the kept copies and otherwise rereads just the
 * entries Moved has noted. Gather then collects candidate positions from the grid cells, leaving
 * the exact test to whoever asked. An entry's stored cells must match the cells it is listed in,
 * because removal walks those same cells; each reread therefore unlists first and then stores and
 * lists the new ones.
 */
#include "game/puzzle/KeptSpace.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/core/GameObject.hpp"
#include "engine/core/Transform.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/CharacterMessage.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/puzzle/SeatController.hpp"

namespace game {

namespace {
// What a tag names: the low two bits say which transform told, the rest the entry's position.
constexpr uint32_t kPassenger = 0, kBubble = 1, kSeat = 2;
// Entry 3's bubble gets 3 << 2 | 1 = 13; readers take it apart again with tag >> 2 and tag & 3.
uint32_t Tag(uint32_t i, uint32_t kind) { return i << 2 | kind; }

// Boxes spanning more cells than this (or not finite) are listed under one cell every question visits.
constexpr int64_t kMaxCells = 256;
constexpr uint64_t kWideCell = ~uint64_t{0};

// Each coordinate passes through uint32_t first, so a negative y does not sign-extend over the x
// half: Key(2, -1) is 0x00000002FFFFFFFF, and KeyY turns the low half back into -1.
uint64_t Key(int x, int y) { return uint64_t(uint32_t(x)) << 32 | uint32_t(y); }
int KeyX(uint64_t key) { return int(uint32_t(key >> 32)); }
int KeyY(uint64_t key) { return int(uint32_t(key)); }
}  // namespace

KeptSpace::~KeptSpace() { Unwatch(); }

// Both ends count as touched: with 2-unit cells, x from 1 to 5 gives floor(0.5) = 0 to floor(2.5)
// = 2, three columns. An inverted box gets the default range, where x1 < x0, and is listed
// nowhere.
KeptSpace::Cells KeptSpace::CellsOf(const BoardBox& box) {
  Cells cells;
  if (box.min.x > box.max.x || box.min.y > box.max.y) return cells;  // nothing
  const float x0 = std::floor(box.min.x / kCell), x1 = std::floor(box.max.x / kCell);
  const float y0 = std::floor(box.min.y / kCell), y1 = std::floor(box.max.y / kCell);
  // Negating "less than" makes NaN, which fails every comparison, land here together with the
  // infinities. The bound also keeps the casts to int in range. A block of 16 by 16 cells is still
  // listed cell by cell; 17 by 16, 272 cells, is wide.
  if (!(std::abs(x0) < 1e6f && std::abs(x1) < 1e6f && std::abs(y0) < 1e6f && std::abs(y1) < 1e6f) ||
      (int64_t(x1) - int64_t(x0) + 1) * (int64_t(y1) - int64_t(y0) + 1) > kMaxCells) {
    cells.wide = true;
    return cells;
  }
  cells = {int(x0), int(y0), int(x1), int(y1), false};
  return cells;
}

void KeptSpace::List(Grid& grid, const Cells& cells, uint32_t i, bool add) {
  auto list = [&](uint64_t key) {
    if (add) {
      grid[key].push_back(i);
      return;
    }
    auto it = grid.find(key);
    if (it == grid.end()) return;
    std::vector<uint32_t>& entries = it->second;
    // Order inside a cell does not matter, since Gather sorts its result, so the last entry fills
    // the gap instead of the rest shifting down.
    if (auto at = std::find(entries.begin(), entries.end(), i); at != entries.end()) {
      *at = entries.back();
      entries.pop_back();
    }
    // Dropping emptied cells keeps grid.size() the number of occupied cells, which Gather weighs
    // against the size of a question.
    if (entries.empty()) grid.erase(it);
  };
  if (cells.wide) {
    list(kWideCell);
    return;
  }
  for (int y = cells.y0; y <= cells.y1; ++y)
    for (int x = cells.x0; x <= cells.x1; ++x) list(Key(x, y));
}

void KeptSpace::Gather(const Grid& grid, const BoardBox& box, size_t count, std::vector<uint32_t>& out) {
  out.clear();
  if (seen_.size() < count) seen_.resize(count, 0);
  // Stamping entries with the question's number avoids clearing seen_ each time and lets both
  // grids share it. When the 32-bit counter wraps to 0, old stamps could match new numbers, so all
  // are wiped and counting restarts at 1, leaving 0 to mean never gathered.
  if (++question_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    question_ = 1;
  }
  auto take = [&](const std::vector<uint32_t>& entries) {
    for (uint32_t i : entries)
      if (i < count && seen_[i] != question_) {
        seen_[i] = question_;
        out.push_back(i);
      }
  };
  if (auto wide = grid.find(kWideCell); wide != grid.end()) take(wide->second);
  const Cells cells = CellsOf(box);
  if (cells.wide) {  // a question over a huge part of the board: every entry
    for (const auto& [key, entries] : grid) take(entries);
  } else if (cells.x1 >= cells.x0) {
    // A question over 10 by 10 cells would need 100 lookups; with 30 occupied cells it is cheaper
    // to walk those and keep the ones in range.
    const int64_t visits = (int64_t(cells.x1) - cells.x0 + 1) * (int64_t(cells.y1) - cells.y0 + 1);
    if (visits > int64_t(grid.size())) {
      for (const auto& [key, entries] : grid)
        if (key != kWideCell && KeyX(key) >= cells.x0 && KeyX(key) <= cells.x1 && KeyY(key) >= cells.y0 &&
            KeyY(key) <= cells.y1)
          take(entries);
    } else {
      for (int y = cells.y0; y <= cells.y1; ++y)
        for (int x = cells.x0; x <= cells.x1; ++x)
          if (auto it = grid.find(Key(x, y)); it != grid.end()) take(it->second);
    }
  }
  // Cells come up in hash or grid order; sorting restores the order of the level's lists.
  std::sort(out.begin(), out.end());
}

// Notes the change and leaves the reading to the next question. A bubble's tag becomes its
// passenger's (13 turns into 12), since ReadPassenger reads both, and the queued flag keeps an
// entry in noted_ once however often it moves.
void KeptSpace::Moved(uint32_t tag) {
  const uint32_t i = tag >> 2;
  bool* queued = nullptr;
  if ((tag & 3) == kSeat) {
    if (i < seats_.size()) queued = &seats_[i].queued;
  } else if (i < passengers_.size()) {
    queued = &passengers_[i].queued;
    tag = Tag(i, kPassenger);
  }
  if (!queued || *queued) return;
  *queued = true;
  noted_.push_back(tag);
}

void KeptSpace::ReadPassenger(uint32_t i) {
  Passenger& p = passengers_[i];
  p.queued = false;
  List(passengerCells_, p.cells, i, false);
  p.cells = {};
  p.shown = p.bubbleOpen = false;
  p.readable = p.bubble = p.tail = {};
  CharacterController* c = p.ref.Get();
  if (!c) return;
  // Read both transforms whatever comes of it, so that their next move tells again.
  const float scale = c->transform().lossyScale().x;
  CharacterMessage* bubble = c->characterMessage.Get();
  if (bubble) (void)bubble->transform().position();
  if (!c->gameObject().activeInHierarchy() || scale < 0.05f) return;  // as board_space::KeepClear
  p.shown = true;
  p.readable = board_space::ReadablePart(*c);
  if (bubble && bubble->isShown) {
    p.bubbleOpen = true;
    p.bubble = bubble->WorldBox();
    p.tail = bubble->TailBox();
  }
  // One listing covers face, bubble and tail together; KeepClear tests each box by itself
  // afterwards.
  BoardBox listed = p.readable;
  if (!p.bubble.Empty()) listed = listed.Union(p.bubble);
  if (!p.tail.Empty()) listed = listed.Union(p.tail);
  p.cells = CellsOf(listed);
  List(passengerCells_, p.cells, i, true);
}

void KeptSpace::ReadSeat(uint32_t i) {
  Seat& s = seats_[i];
  s.queued = false;
  List(seatCells_, s.cells, i, false);
  s.cells = {};
  SeatController* seat = s.ref.Get();
  if (!seat) return;
  const eng::Vec3 at = seat->transform().position();
  // A box without size puts the seat in the single cell its position falls in.
  s.cells = CellsOf({{at.x, at.y}, {at.x, at.y}});
  List(seatCells_, s.cells, i, true);
}

namespace {
// Two lists of references hold the same objects in the same order: their ids compared as bytes (a
// reference is its id and nothing else), which streams through the list instead of comparing fields.
template <class T>
bool SameIds(const std::vector<eng::Ref<T>>& a, const std::vector<eng::Ref<T>>& b) {
  static_assert(std::is_trivially_copyable_v<eng::Ref<T>> && sizeof(eng::Ref<T>) == sizeof(eng::ObjectId) &&
                std::has_unique_object_representations_v<eng::ObjectId>);
  // The empty case is settled first because data() of an empty vector may be null, which memcmp
  // must not be given.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}
}  // namespace

bool KeptSpace::SameLists() const {
  return SameIds(level_.activeCharacters, characterList_) && SameIds(level_.activeSeats, seatList_);
}

void KeptSpace::Unwatch() {
  for (const Passenger& p : passengers_)
    if (CharacterController* c = p.ref.Get()) {
      c->transform().Unwatch(*this);
      if (CharacterMessage* bubble = c->characterMessage.Get()) bubble->transform().Unwatch(*this);
    }
  for (const Seat& s : seats_)
    if (SeatController* seat = s.ref.Get()) seat->transform().Unwatch(*this);
}

// Unwatch has to run while passengers_ and seats_ still name the watched objects. Tags carry list
// positions, so after a list change the old ones no longer fit and everything is watched and read
// afresh.
void KeptSpace::Rebuild() {
  Unwatch();
  passengers_.clear();
  seats_.clear();
  passengerCells_.clear();
  seatCells_.clear();
  noted_.clear();
  built_ = true;
  characterList_ = level_.activeCharacters;
  seatList_ = level_.activeSeats;
  passengers_.resize(level_.activeCharacters.size());
  for (uint32_t i = 0; i < passengers_.size(); ++i) {
    passengers_[i].ref = level_.activeCharacters[i];
    if (CharacterController* c = passengers_[i].ref.Get()) {
      c->transform().Watch(*this, Tag(i, kPassenger));
      if (CharacterMessage* bubble = c->characterMessage.Get())
        bubble->transform().Watch(*this, Tag(i, kBubble));
    }
    ReadPassenger(i);
  }
  seats_.resize(level_.activeSeats.size());
  for (uint32_t i = 0; i < seats_.size(); ++i) {
    seats_[i].ref = level_.activeSeats[i];
    if (SeatController* seat = seats_[i].ref.Get()) seat->transform().Watch(*this, Tag(i, kSeat));
    ReadSeat(i);
  }
}

void KeptSpace::Refresh() {
  if (!built_ || !SameLists()) {
    Rebuild();
    return;
  }
  // Reading an entry tells nothing new (reading moves nothing), so the list does not grow meanwhile.
  for (uint32_t tag : noted_) {
    if ((tag & 3) == kSeat)
      ReadSeat(tag >> 2);
    else
      ReadPassenger(tag >> 2);
  }
  noted_.clear();
}

void KeptSpace::KeepClear(const CharacterController* skipBubbleOf, const BoardBox& within,
                          std::vector<BoardBox>& out) {
  Refresh();
  Gather(passengerCells_, within, passengers_.size(), picked_);
  // Sharing a cell does not mean sharing area, hence the overlap tests below. The passenger in
  // skipBubbleOf loses its bubble and tail but still reports its readable part.
  for (uint32_t i : picked_) {
    const Passenger& p = passengers_[i];
    if (!p.shown) continue;
    const CharacterController* c = p.ref.Get();
    if (!c) continue;  // destroyed since: as the list reads it
    if (p.bubbleOpen && c != skipBubbleOf) {
      if (within.Overlap(p.bubble) > 0) out.push_back(p.bubble);
      if (!p.tail.Empty() && within.Overlap(p.tail) > 0) out.push_back(p.tail);
    }
    if (within.Overlap(p.readable) > 0) out.push_back(p.readable);
  }
}

void KeptSpace::SeatsNear(eng::Vec3 point, float radius, std::vector<uint32_t>& out) {
  Refresh();
  // Radius 1 around x = 3 asks for 1.999 to 4.001, cells 0 to 2, so a seat exactly at the radius
  // is not lost to rounding.
  const float r = radius + 1e-3f;  // beyond the rounding of a distance
  Gather(seatCells_, {{point.x - r, point.y - r}, {point.x + r, point.y + r}}, seats_.size(), out);
}

}  // namespace game

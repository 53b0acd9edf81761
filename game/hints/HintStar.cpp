#include "game/hints/HintStar.hpp"

#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "game/puzzle/AreaController.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/puzzle/SeatController.hpp"
#include "game/solver/LevelSolver.hpp"

namespace game {

namespace {

using wishes::kNone;

// The level's board, wishes and current seating by index, as the solver reads them.
struct BoardModel {
  solver::PuzzleModel model;
  std::vector<CharacterController*> characters;
  std::vector<SeatController*> seats;
  std::vector<int> seatedOn;  // per character: its seat now, or kNone

  int Character(CharacterController* c) {
    if (!c) return kNone;
    auto [it, added] = characterIndex.try_emplace(c, static_cast<int>(characters.size()));
    if (added) {
      characters.push_back(c);
      model.characterIds.push_back(c->gameObject().name);
      model.startsActive.push_back(c->gameObject().activeInHierarchy() || c->SeatController());
    }
    return it->second;
  }
  int Area(AreaController* a) {
    if (!a) return kNone;
    auto [it, added] = areaIndex.try_emplace(a, static_cast<int>(model.areaIds.size()));
    if (added) {
      model.areaIds.push_back(a->gameObject().name);
      model.board.areaSeats.emplace_back();
    }
    return it->second;
  }
  int Seat(SeatController* s) {
    if (!s) return kNone;
    auto it = seatIndex.find(s);
    if (it != seatIndex.end()) return it->second;
    const int index = static_cast<int>(seats.size());
    seatIndex[s] = index;
    seats.push_back(s);
    model.seatIds.push_back(s->gameObject().name);
    const int area = Area(s->areaController.Get());
    model.board.seats.push_back({area, s->seatPosition.row, s->seatPosition.col});
    if (area != kNone) model.board.areaSeats[area].push_back(index);
    return index;
  }

  std::unordered_map<const CharacterController*, int> characterIndex;
  std::unordered_map<const AreaController*, int> areaIndex;
  std::unordered_map<const SeatController*, int> seatIndex;
};

// What has left play (a taxi's or a train's seats and riders) is not part of the board the star is
// worked out on: its seats take nobody, its riders' wishes no longer count, and a wish naming one of them
// reads as if that target were absent.
BoardModel Read(const LevelContainer& level) {
  BoardModel b;
  auto seatInPlay = [&](SeatController* s) { return s && level.IsInPlay(s); };
  auto characterInPlay = [&](CharacterController* c) { return c && level.IsInPlay(c); };
  for (const auto& a : level.activeAreas)
    if (AreaController* area = a.Get())
      for (const auto& s : area->seats)
        if (seatInPlay(s.Get())) b.Seat(s.Get());
  for (const auto& s : level.activeSeats)
    if (seatInPlay(s.Get())) b.Seat(s.Get());
  for (const auto& c : level.activeCharacters)
    if (characterInPlay(c.Get())) b.Character(c.Get());
  for (const Requirement& r : level.requirements) {
    if (!characterInPlay(r.character.Get())) continue;
    wishes::Wish w;
    w.character = b.Character(r.character.Get());
    w.type = r.wishType;
    for (const auto& t : r.targetCharacters)
      if (characterInPlay(t.Get())) w.targetCharacters.push_back(b.Character(t.Get()));
    for (const auto& t : r.targetSeats)
      if (seatInPlay(t.Get())) w.targetSeats.push_back(b.Seat(t.Get()));
    for (const auto& t : r.targetAreas) w.targetAreas.push_back(b.Area(t.Get()));
    if (w.character != kNone) b.model.wishes.push_back(std::move(w));
  }
  b.seatedOn.assign(b.characters.size(), kNone);
  for (std::size_t c = 0; c < b.characters.size(); ++c) {
    SeatController* seat = b.characters[c]->SeatController().Get();
    b.seatedOn[c] = seatInPlay(seat) ? b.Seat(seat) : kNone;
  }
  return b;
}

}  // namespace

SolverStar FindSolverStar(const LevelContainer& level, const CharacterController* hinted) {
  SolverStar star;
  BoardModel b = Read(level);
  const int n = static_cast<int>(b.characters.size());
  int who = kNone;
  for (int c = 0; c < n; ++c)
    if (b.characters[c] == hinted) who = c;
  if (who == kNone) return star;

  // Who sits well now: seated, and every wish of theirs holds on the board as it is.
  wishes::Seating now;
  now.seatOf = b.seatedOn;
  now.occupantOf.assign(b.model.SeatCount(), kNone);
  for (int c = 0; c < n; ++c)
    if (now.seatOf[c] != kNone) now.occupantOf[now.seatOf[c]] = c;
  std::vector<bool> well(n, false);
  for (int c = 0; c < n; ++c) well[c] = now.seatOf[c] != kNone;
  for (const wishes::Wish& w : b.model.wishes)
    if (!wishes::IsWishSatisfied(b.model.board, w, now)) well[w.character] = false;
  well[who] = false;

  solver::SolveOptions options;
  options.countCap = 0;
  options.conflictBudget = 20000;
  options.keepSeat.assign(n, kNone);
  for (int c = 0; c < n; ++c)
    if (well[c]) options.keepSeat[c] = now.seatOf[c];
  solver::SolveResult solved = solver::SolvePuzzle(b.model, options);
  if (solved.solvable) {
    if (solved.seatOf[who] != kNone) star.seat = b.seats[solved.seatOf[who]];
    return star;
  }
  // Somebody sitting well is in the way: the first whose move lets the board be cleared.
  for (int c = 0; c < n; ++c) {
    if (!well[c]) continue;
    options.keepSeat[c] = kNone;
    if (solver::SolvePuzzle(b.model, options).solvable) {
      star.mustMove = b.characters[c];
      return star;
    }
    options.keepSeat[c] = now.seatOf[c];
  }
  return star;
}

}  // namespace game

// Cost of opening a bubble where it covers nothing: CharacterController::ShowMessage with words not
// open yet, which sizes the bubble and weighs every spot of the board's field against the faces, name
// tags and open bubbles (CharacterMessage::PlaceClear), on a full board.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/BenchBoard.hpp"
#include "bench/Generated.hpp"
#include "engine/core/Log.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/CharacterMessage.hpp"
#include "game/puzzle/SeatController.hpp"

namespace {

using benchbits::Board;
using benchbits::kFrame;

// Seats every passenger (by the stored solution where the level has one, else seat by seat), opens the
// bubbles of `open` other passengers, then makes each iteration open a new bubble on the passenger
// nearest the middle of the screen, alternating between its longest wish and its happy line so the
// words are always new.
void RunNewBubbles(benchmark::State& state, const game::LevelFile& file, const game::PeopleTable& people,
                   int open) {
  Board board(file, people);
  game::LevelContainer* level = board.level;
  if (!level || level->activeCharacters.empty()) {
    state.SkipWithError("the level could not be built");
    return;
  }
  if (!file.solution.empty()) {
    for (const auto& [character, seat] : file.solution) {
      game::CharacterController* c = board.ids->index.Character(character);
      game::SeatController* s = board.ids->index.Seat(seat);
      if (!c || !s) continue;
      c->gameObject().SetActive(true);  // a passenger a set piece brings in later, too
      s->PlaceCharacter(c);
    }
  } else {
    size_t i = 0;
    for (const auto& s : level->activeSeats)
      if (i < level->activeCharacters.size()) s->PlaceCharacter(level->activeCharacters[i++].Get());
  }
  board.world.Step(kFrame);

  std::vector<game::CharacterController*> seated;
  for (const auto& c : level->activeCharacters)
    if (c && c->gameObject().activeInHierarchy()) seated.push_back(c.Get());
  auto distance = [](game::CharacterController* c) {
    eng::Vec3 p = c->transform().position();
    return p.x * p.x + p.y * p.y;
  };
  std::sort(seated.begin(), seated.end(), [&](auto* a, auto* b) { return distance(a) < distance(b); });
  if (seated.size() < size_t(open) + 1) {
    state.SkipWithError("not enough passengers on the board");
    return;
  }
  game::CharacterController* speaker = seated[0];
  for (int i = 1; i <= open; ++i) seated[size_t(i)]->ShowMessage(seated[size_t(i)]->TextSatisfaction());
  std::string words[2] = {speaker->TextSatisfaction(), speaker->TextUnsatisfied()};
  for (const game::Requirement& r : level->requirements)
    if (r.character.Get() == speaker && r.description.size() > words[1].size()) words[1] = r.description;
  if (words[0] == words[1]) words[1] += "!";

  int next = 0;
  long shown = 0;
  for (auto _ : state) {
    speaker->ShowMessage(words[next]);
    next ^= 1;
    // In the game frames pass between two bubbles and end the tweens a new one replaced.
    if (++shown % 8 == 0) {
      state.PauseTiming();
      board.world.Step(kFrame);
      state.ResumeTiming();
    }
  }
  game::CharacterMessage* bubble = speaker->characterMessage.Get();
  if (!bubble || !bubble->isShown) state.SkipWithError("the bubble did not open");
  state.counters["passengers"] = double(seated.size());
  state.counters["open_bubbles"] = double(open);
  eng::Log::ClearCaptured();
}

// The authored level with the most passengers (level32, 16), everyone seated by its solution, two other
// bubbles open.
void BM_NewBubbleLargestAuthoredLevel(benchmark::State& state) {
  benchbits::UseGameContent();
  game::PeopleTable people = benchbits::People();
  game::LevelFile file = benchbits::LargestAuthoredLevel(people);
  state.SetLabel(file.levelId);
  RunNewBubbles(state, file, people, 2);
}
BENCHMARK(BM_NewBubbleLargestAuthoredLevel)->Unit(benchmark::kMicrosecond);

// A generated board of N seats in buses of ten, every seat taken, five other bubbles open: the screen's
// field is packed with faces and tags (and most of a large board lies off it).
void BM_NewBubbleCrowdedGeneratedBoard(benchmark::State& state) {
  benchbits::UseGameContent();
  game::PeopleTable people = benchbits::People();
  if (people.Empty()) {
    state.SkipWithError("content/people.json did not load");
    return;
  }
  RunNewBubbles(state, benchbits::GeneratedLevel(int(state.range(0)), 3, people), people, 5);
}
BENCHMARK(BM_NewBubbleCrowdedGeneratedBoard)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

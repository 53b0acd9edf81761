// The hint booster's question on a big board: on which seats would this passenger's wish hold? One
// candidate test per active seat, as a hint makes it; the cost should grow with the seats times the
// wish's targets.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/Generated.hpp"
#include "engine/core/World.hpp"
#include "game/hints/WishSolver.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/LevelBuilder.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/puzzle/SeatController.hpp"

namespace {

using benchbits::UseGameContent;

// Builds the level, seats everyone but the asker and asks, for each wish type in turn, where the asker's
// wish would hold.
void RunValidSeats(benchmark::State& state, const game::LevelFile& file, const game::PeopleTable& people) {
  eng::World world;
  eng::GameObject* root = world.Instantiate(game::MakeLevelTemplate(file, people));
  game::LevelContainer* level = root ? root->GetComponent<game::LevelContainer>() : nullptr;
  if (!level || level->activeCharacters.size() < 2 ||
      level->activeSeats.size() < level->activeCharacters.size()) {
    state.SkipWithError("the level could not be built");
    return;
  }
  // The asker: the first passenger whose wish names the most targets.
  game::WishSolver solver(level);
  game::CharacterController* asker = nullptr;
  const game::Requirement* own = nullptr;
  size_t most = 0;
  for (const auto& ref : level->activeCharacters) {
    const game::Requirement* r = solver.GetCharacterRequirement(ref.Get());
    size_t targets = r ? r->targetCharacters.size() + r->targetSeats.size() + r->targetAreas.size() : 0;
    if (r && (!own || targets > most)) {
      asker = ref.Get();
      own = r;
      most = targets;
    }
  }
  if (!own) {
    state.SkipWithError("no passenger has a wish");
    return;
  }
  std::vector<game::SeatController*> seats;
  for (const auto& s : level->activeSeats) seats.push_back(s.Get());
  size_t next = 0;
  for (const auto& ref : level->activeCharacters)
    if (ref.Get() != asker && next < seats.size()) seats[next++]->PlaceCharacter(ref.Get());
  // The asker's wish with every type, so each check is measured on the same targets.
  std::vector<game::Requirement> wishes;
  for (game::WishType type : {game::WishType::Alone, game::WishType::NextTo, game::WishType::NotNextTo,
                              game::WishType::NextToAll}) {
    game::Requirement r = *own;
    r.wishType = type;
    wishes.push_back(r);
  }
  next = 0;
  long valid = 0;
  for (auto _ : state) {
    const game::Requirement& wish = wishes[next];
    next = (next + 1) % wishes.size();
    for (game::SeatController* seat : seats)
      valid += game::WishSolver::WouldRequirementBeSatisfiedAtSeat(&wish, asker, seat);
  }
  benchmark::DoNotOptimize(valid);
  state.counters["seats"] = double(seats.size());
  state.counters["targets"] =
      double(own->targetCharacters.size() + own->targetSeats.size() + own->targetAreas.size());
  state.SetComplexityN(int64_t(seats.size()));
}

void BM_ValidSeatsLargestAuthoredLevel(benchmark::State& state) {
  UseGameContent();
  game::PeopleTable people = benchbits::People();
  game::LevelFile file = benchbits::LargestAuthoredLevel(people);
  state.SetLabel(file.levelId);
  RunValidSeats(state, file, people);
}
BENCHMARK(BM_ValidSeatsLargestAuthoredLevel)->Unit(benchmark::kMicrosecond);

// Passengers = seats = N; the asker's wish names three characters, two seats and an area.
void BM_ValidSeatsGeneratedLevel(benchmark::State& state) {
  UseGameContent();
  game::PeopleTable people = benchbits::People();
  if (people.Empty()) {
    state.SkipWithError("content/people.json did not load");
    return;
  }
  RunValidSeats(state, benchbits::GeneratedLevel(int(state.range(0)), 3, people), people);
}
BENCHMARK(BM_ValidSeatsGeneratedLevel)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

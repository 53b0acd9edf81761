// Building a level from its template: every object, component and wish of a generated level of N
// passengers, seats and wishes, woken as the game's Instantiate does.
#include <benchmark/benchmark.h>

#include "bench/Generated.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "game/puzzle/LevelBuilder.hpp"
#include "game/puzzle/LevelContainer.hpp"

namespace {

void BM_BuildGeneratedLevel(benchmark::State& state) {
  benchbits::UseGameContent();
  game::PeopleTable people = benchbits::People();
  if (people.Empty()) {
    state.SkipWithError("content/people.json did not load");
    return;
  }
  const game::LevelFile file = benchbits::GeneratedLevel(int(state.range(0)), 3, people);
  const eng::Template level = game::MakeLevelTemplate(file, people);
  size_t objects = 0;
  for (auto _ : state) {
    eng::World world;
    eng::GameObject* root = world.Instantiate(level);
    if (!root || !root->GetComponent<game::LevelContainer>()) {
      state.SkipWithError("the level could not be built");
      return;
    }
    objects = world.ObjectCount();
    state.PauseTiming();  // tearing the world down is not part of the build
    world.Destroy(root);
    world.Step(1.f / 60.f);
    state.ResumeTiming();
  }
  state.counters["objects"] = double(objects);
  state.SetComplexityN(state.range(0));
  eng::Log::ClearCaptured();
}
BENCHMARK(BM_BuildGeneratedLevel)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

// One frame of the real game scene with drawing collected (the world has the render system, as the
// game has): idle, and while a passenger is held and moved, on level 1, on the largest authored level
// and on a generated level of 100 passengers. Each iteration is one `FrameBench::Step`, so callgrind
// can count the instructions of a frame alone:
//
//   valgrind --tool=callgrind --toggle-collect='*FrameBenchStep*'
//     build/release/seat_bench --benchmark_filter='GameFrame' --benchmark_min_time=0.05
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Autoplay.hpp"
#include "bench/Generated.hpp"
#include "bench/SceneDrive.hpp"
#include "engine/audio/Audio.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/render/Screen.hpp"
#include "game/data/LevelFile.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/CharacterDragHandler.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/puzzle/SeatController.hpp"
#include "game/scene/GameScene.hpp"
#include "game/scene/GameSceneParts.hpp"
#include "game/setpieces/SetPieceBuilder.hpp"

namespace {

// Set-up and measured frames advance by the same fixed step, so how far the scene has come depends
// on the number of steps and not on the machine's speed.
constexpr float kFrame = 1.f / 60.f;

// The frame being measured; not inlined, so callgrind's --toggle-collect finds it.
__attribute__((noinline)) void FrameBenchStep(eng::World& world) { world.Step(kFrame); }

enum class Which { First, Largest, Generated100 };

// A level without characters stands for failure: with an empty level order the default-built one
// comes back, and RunGameFrames stops on it. The problems the loaders report are dropped.
game::LevelFile LevelFor(Which which, const game::PeopleTable& people) {
  if (which == Which::Largest) return benchbits::LargestAuthoredLevel(people);
  if (which == Which::Generated100) return benchbits::GeneratedLevel(100, 3, people);
  std::vector<game::LevelProblem> problems;
  std::vector<std::string> files;
  game::LoadLevelOrder(eng::Content::Path("levels"), files, problems);
  game::LevelFile level;
  if (!files.empty()) game::LoadLevelFile(files.front(), people, level, problems);
  return level;
}

void RunGameFrames(benchmark::State& state, Which which, bool drag) {
  benchbits::UseGameContent();
  game::PeopleTable people = benchbits::People();
  game::LevelFile file = LevelFor(which, people);
  if (file.characters.empty()) {
    state.SkipWithError("the level did not load");
    return;
  }
  // Input, the screen size and draggingHandler are static and outlive a benchmark, so they are set
  // before the world is built; otherwise input or a drag from an earlier run could reach this
  // scene.
  eng::Input::Reset();
  eng::Screen::SetSize(540, 960);
  game::CharacterDragHandler::draggingHandler.Reset();
  auto world = std::make_unique<eng::World>();
  eng::InputSystem input;
  eng::RenderSystem render;
  world->AddSystem(&input);
  world->AddSystem(&render);
  game::GameSceneConfig config;
  game::LoadedContent content;
  // The shelf holds just the chosen level, so authored and generated levels enter the scene by the
  // same path.
  content.shelf = game::LevelShelf::FromLevels({file}, people);
  game::BuildGameScene(*world, config, content);

  game::LevelContainer* level = benchbits::StepUntilLevelInPlay(*world);
  // 180 steps are 3 seconds of game time. The grab point is taken after them, since a position
  // read during the entrance could be out of date by the pick-up.
  for (int i = 0; i < 180; ++i) world->Step(kFrame);  // the level's entrance settles
  game::CharacterController* held = benchbits::FirstStandingPassenger(level);
  if (!held) {
    state.SkipWithError("the level did not start");
    return;
  }
  const eng::Vec2 grab = app::GrabPoint(*held);
  // An idle run stops at the first operand, so nothing is picked up and the rest of the code
  // measures a scene at rest.
  if (drag && !benchbits::PickUp(*world, grab)) {
    state.SkipWithError("the passenger was not picked up");
    return;
  }
  int frame = 0;
  for (auto _ : state) {
    // The movement is queued before the step so that this frame can handle it. Queuing counts in
    // the benchmark's own time but lies outside FrameBenchStep, so callgrind's toggled count
    // leaves it out.
    if (drag) benchbits::QueueSweep(grab, frame);
    FrameBenchStep(*world);
    ++frame;
  }
  // A drag that ended early would turn the remaining iterations into idle frames under a drag
  // name, so the result is rejected.
  if (drag && game::CharacterDragHandler::draggingHandler.Get() == nullptr)
    state.SkipWithError("the drag ended during the run");
  state.SetLabel(file.levelId);
  // Read before the world is destroyed, because level belongs to it; the item count is that of the
  // last frame.
  state.counters["characters"] = double(level->activeCharacters.size());
  state.counters["items"] = double(render.lastFrame().items().size());
  world.reset();
  game::CharacterDragHandler::draggingHandler.Reset();
  eng::Input::Reset();
  eng::AudioEngine::ClearEvents();
  eng::Log::ClearCaptured();
}

void BM_GameFrameIdle_Level1(benchmark::State& s) { RunGameFrames(s, Which::First, false); }
void BM_GameFrameIdle_Largest(benchmark::State& s) { RunGameFrames(s, Which::Largest, false); }
void BM_GameFrameIdle_Generated100(benchmark::State& s) { RunGameFrames(s, Which::Generated100, false); }
void BM_GameFrameDrag_Level1(benchmark::State& s) { RunGameFrames(s, Which::First, true); }
void BM_GameFrameDrag_Largest(benchmark::State& s) { RunGameFrames(s, Which::Largest, true); }
void BM_GameFrameDrag_Generated100(benchmark::State& s) { RunGameFrames(s, Which::Generated100, true); }
BENCHMARK(BM_GameFrameIdle_Level1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameIdle_Largest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameIdle_Generated100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameDrag_Level1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameDrag_Largest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameDrag_Generated100)->Unit(benchmark::kMicrosecond);

}  // namespace

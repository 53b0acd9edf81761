// The level editor's panel after an edit on the largest authored level: the edit itself (a passenger
// moved, with its undo entry and the autosave beside the file), then the panel's figures as the
// background worker works them out (load and check, model, decide, count, difficulty, shortest
// sequence), handed over and taken on the frame.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/Generated.hpp"
#include "engine/core/Content.hpp"
#include "game/editor/EditorSession.hpp"

namespace {

namespace fs = std::filesystem;

void BM_EditorPanelAfterEditLargestAuthoredLevel(benchmark::State& state) {
  benchbits::UseGameContent();
  const game::PeopleTable people = benchbits::People();
  const game::LevelFile largest = benchbits::LargestAuthoredLevel(people);
  const fs::path dir = fs::temp_directory_path() / "seatmates-editor-bench";
  fs::create_directories(dir);
  const fs::path file = dir / fs::path(largest.sourcePath).filename();
  fs::copy_file(largest.sourcePath, file, fs::copy_options::overwrite_existing);

  game::editor::EditorSession session(people, eng::Content::Path("levels"));
  nlohmann::json answer;
  std::string error;
  if (!session.Apply({{"op", "open"}, {"path", file.string()}}, answer, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  session.Finish();  // the authored levels are rated once, by the first job
  const std::string who = largest.characters.front().id;
  const float x = largest.characters.front().position.x, y = largest.characters.front().position.y;
  int i = 0;
  for (auto _ : state) {
    const float dx = (i++ % 2) ? 0.f : 0.01f;
    session.Apply({{"op", "setPassenger"}, {"id", who}, {"position", {x + dx, y}}}, answer, error);
    session.Finish();
    benchmark::DoNotOptimize(session.Panel().seatings);
  }
  if (!session.Panel().clearable) state.SkipWithError("the level's panel says it cannot be cleared");
  state.counters["seatings"] = session.Panel().seatings;
  state.counters["difficulty"] = static_cast<double>(session.Panel().difficulty);
  fs::remove_all(dir);
}
BENCHMARK(BM_EditorPanelAfterEditLargestAuthoredLevel)->Unit(benchmark::kMillisecond);

}  // namespace

// The level editor: the panel after an edit (the edit itself with its undo entry and the autosave
// beside the file, then the panel's figures as the background worker works them out: load and check,
// model, decide, count, difficulty, shortest sequence, handed over and taken on the frame), on the
// largest authored level and on a level of 100 passengers built through the editor's operations; and
// the editor scene's frame while the designer drags an area of that level.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "bench/Generated.hpp"
#include "engine/core/BackgroundWork.hpp"
#include "engine/core/Content.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/render/Screen.hpp"
#include "game/data/LevelFile.hpp"
#include "game/editor/EditorSession.hpp"
#include "game/editor/EditorTools.hpp"

namespace {

namespace fs = std::filesystem;

// A level of 100 passengers in ten trains of ten seats, written through the editor as a designer
// would: every passenger with a wish, the wishes cycling through next to a neighbour, not next to
// another, in an area and anywhere, so the level stays clearable with many seatings.
bool BuildHundred(game::editor::EditorSession& session, const std::string& file, std::string& error) {
  nlohmann::json answer;
  if (!session.Apply({{"op", "new"}, {"levelId", "hundred"}, {"path", file}}, answer, error)) return false;
  for (int a = 0; a < 10; ++a)
    if (!session.Apply(
            {{"op", "addArea"}, {"look", "train"}, {"position", {-3.6 + 0.8 * (a % 10), a < 5 ? 1.5 : -2.5}}},
            answer, error))
      return false;
  const auto& people = session.Editor().People().people;
  for (int i = 0; i < 100; ++i)
    if (!session.Apply({{"op", "addPassenger"},
                        {"person", people[size_t(i) % people.size()].id},
                        {"position", {-4.0 + 0.08 * i, -6.2}}},
                       answer, error))
      return false;
  for (int i = 0; i < 100; ++i) {
    const std::string who = "p" + std::to_string(i + 1);
    nlohmann::json op = {{"op", "addWish"}, {"character", who}};
    switch (i % 4) {
      case 0:
        op.update({{"wishType", "NextTo"}, {"targetCharacters", {"p" + std::to_string((i + 1) % 100 + 1)}}});
        break;
      case 1:
        op.update(
            {{"wishType", "NotNextTo"}, {"targetCharacters", {"p" + std::to_string((i + 50) % 100 + 1)}}});
        break;
      case 2:
        op.update({{"wishType", "NextTo"}, {"targetAreas", {"train" + std::to_string(i % 10 + 1)}}});
        break;
      default:
        op.update({{"wishType", "Special"}});
        break;
    }
    if (!session.Apply(op, answer, error)) return false;
  }
  return true;
}

void MeasurePanel(benchmark::State& state, game::editor::EditorSession& session, const std::string& who,
                  float x, float y) {
  nlohmann::json answer;
  std::string error;
  session.Finish();  // the authored levels are rated once, by the first job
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
}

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
  MeasurePanel(state, session, largest.characters.front().id, largest.characters.front().position.x,
               largest.characters.front().position.y);
  fs::remove_all(dir);
}
BENCHMARK(BM_EditorPanelAfterEditLargestAuthoredLevel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EditorPanelAfterEdit100Passengers(benchmark::State& state) {
  benchbits::UseGameContent();
  const fs::path dir = fs::temp_directory_path() / "seatmates-editor-bench100";
  fs::create_directories(dir);
  game::editor::EditorSession session(benchbits::People(), eng::Content::Path("levels"));
  std::string error;
  if (!BuildHundred(session, (dir / "hundred.json").string(), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  MeasurePanel(state, session, "p1", -4.f, -6.2f);
  fs::remove_all(dir);
}
BENCHMARK(BM_EditorPanelAfterEdit100Passengers)->Unit(benchmark::kMillisecond)->UseRealTime();

// The panel after an edit on every authored level, one after another (an iteration edits each once):
// the slowest level's time is the label and `slowestMs`; `over50ms` counts the levels past the goal.
void BM_EditorPanelAfterEditEveryAuthoredLevel(benchmark::State& state) {
  benchbits::UseGameContent();
  const game::PeopleTable people = benchbits::People();
  std::vector<std::string> files;
  std::vector<game::LevelProblem> problems;
  if (!game::LoadLevelOrder(eng::Content::Path("levels"), files, problems) || files.empty()) {
    state.SkipWithError("no authored levels");
    return;
  }
  const fs::path dir = fs::temp_directory_path() / "seatmates-editor-bench-every";
  fs::create_directories(dir);
  struct Level {
    std::unique_ptr<game::editor::EditorSession> session;
    std::string who;
    nlohmann::json at;
    double worst = 0;
  };
  std::vector<Level> levels;
  for (const std::string& f : files) {
    const fs::path copy = dir / fs::path(f).filename();
    fs::copy_file(f, copy, fs::copy_options::overwrite_existing);
    Level l{std::make_unique<game::editor::EditorSession>(people, eng::Content::Path("levels")), "", {}, 0};
    nlohmann::json answer;
    std::string error;
    if (!l.session->Apply({{"op", "open"}, {"path", copy.string()}}, answer, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    const auto& first = l.session->Editor().Level()["characters"][0];
    l.who = first["id"];
    l.at = first["position"];
    l.session->Finish();  // the authored levels rated by its first job
    levels.push_back(std::move(l));
  }
  int i = 0;
  for (auto _ : state) {
    const double dx = (i++ % 2) ? 0 : 0.01;
    for (Level& l : levels) {
      nlohmann::json answer;
      std::string error;
      const auto start = std::chrono::steady_clock::now();
      l.session->Apply({{"op", "setPassenger"},
                        {"id", l.who},
                        {"position", {l.at[0].get<double>() + dx, l.at[1].get<double>()}}},
                       answer, error);
      l.session->Finish();
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      l.worst = std::max(l.worst, ms);
    }
  }
  const Level* slowest = &levels.front();
  int over = 0;
  for (const Level& l : levels) {
    if (l.worst > slowest->worst) slowest = &l;
    if (l.worst > 50) ++over;
    if (!l.session->Panel().clearable)
      state.SkipWithError("an authored level's panel says it cannot be cleared");
  }
  state.counters["levels"] = static_cast<double>(levels.size());
  state.counters["slowestMs"] = slowest->worst;
  state.counters["over50ms"] = over;
  state.SetLabel("slowest " + slowest->session->Editor().Level().value("levelId", std::string("?")));
  levels.clear();
  fs::remove_all(dir);
}
BENCHMARK(BM_EditorPanelAfterEditEveryAuthoredLevel)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// The editor scene in a world of its own on a saved copy of the 100-passenger level, as a designer
// opens it; the world, the editor's desk and the copy go with it.
struct EditorOnHundred {
  explicit EditorOnHundred(const char* folder) : dir(fs::temp_directory_path() / folder) {}
  ~EditorOnHundred() {
    world.reset();
    game::editor::EditorDesk().reset();
    eng::BackgroundWork::WaitIdle();
    fs::remove_all(dir);
  }
  // Whether the editor is up; else the benchmark is skipped with what went wrong.
  bool Open(benchmark::State& state) {
    const std::string why = Start();
    if (!why.empty()) state.SkipWithError(why.c_str());
    return why.empty();
  }

  fs::path dir;
  eng::InputSystem input;
  eng::RenderSystem render;
  std::unique_ptr<eng::World> world;
  game::editor::EditorController* controller = nullptr;

 private:
  // Empty once the editor is up; else what went wrong.
  std::string Start() {
    benchbits::UseGameContent();
    fs::create_directories(dir);
    const std::string file = (dir / "hundred.json").string();
    {
      game::editor::EditorSession maker(benchbits::People(), eng::Content::Path("levels"));
      std::string error;
      nlohmann::json answer;
      if (!BuildHundred(maker, file, error) || !maker.Apply({{"op", "save"}}, answer, error)) return error;
    }
    game::editor::EditorDesk().reset();
    eng::Input::Reset();
    eng::Screen::SetSize(540, 960);
    world = std::make_unique<eng::World>();
    world->AddSystem(&input);
    world->AddSystem(&render);
    world->RegisterScene("Editor", [file](eng::World& w) {
      game::editor::BuildEditorScene(w, {eng::Content::Path("levels"), file});
    });
    world->LoadSceneNow("Editor");
    controller = game::editor::EditorController::Instance.Get();
    return controller && controller->session ? "" : "no editor";
  }
};

// One frame of the editor scene (input, the tools, the panel's hand-over, the draw list) while the
// pointer drags a train of the 100-passenger level: the train's drawn object follows the finger; the
// level changes once, on release.
void BM_EditorFrameDraggingAnArea(benchmark::State& state) {
  EditorOnHundred editor("seatmates-editor-drag");
  if (!editor.Open(state)) return;
  eng::World* world = editor.world.get();
  game::editor::EditorController* c = editor.controller;
  c->session->Finish();
  c->Show();  // the board drawn
  for (int i = 0; i < 3; ++i) world->Step(1.f / 60);
  if (!c->BoardShown()) {
    state.SkipWithError("the board is not drawn");
    return;
  }
  // The first train's body, above its seats: x -3.6, y 1.5 + 3 in world units.
  // The editor's camera on the 960-pixel screen, centred on (0, kEditorViewCentreY).
  const float perUnit = 480 / game::editor::kEditorViewSize;
  const eng::Vec2 from{270 + -3.6f * perUnit, 480 + (4.5f - game::editor::kEditorViewCentreY) * perUnit};
  eng::Input::Queue({eng::PointerEvent::Type::Down, 0, from, false});
  world->Step(1.f / 60);
  eng::Input::Queue({eng::PointerEvent::Type::Move, 0, {from.x + 30, from.y}, false});  // the drag begins
  world->Step(1.f / 60);
  int i = 0;
  for (auto _ : state) {
    const float dx = 30 + float(i++ % 60);
    eng::Input::Queue({eng::PointerEvent::Type::Move, 0, {from.x + dx, from.y - dx / 2}, false});
    world->Step(1.f / 60);
  }
  game::editor::EditorTools* tools = game::editor::EditorTools::Instance.Get();
  if (!tools || !tools->Describe()["dragging"].get<bool>()) state.SkipWithError("the area was not dragged");
  eng::Input::Queue({eng::PointerEvent::Type::Up, 0, from, false});
  world->Step(1.f / 60);
}
BENCHMARK(BM_EditorFrameDraggingAnArea)->Unit(benchmark::kMicrosecond);

// The frame that takes the panel's new figures after an edit of the 100-passenger level and draws the
// board again (the game's level builder), with the panel's text and the toolbar's lines.
void BM_EditorFrameNewBoard100Passengers(benchmark::State& state) {
  EditorOnHundred editor("seatmates-editor-redraw");
  if (!editor.Open(state)) return;
  eng::World* world = editor.world.get();
  game::editor::EditorController* c = editor.controller;
  nlohmann::json answer;
  std::string error;
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    c->session->Apply({{"op", "setPassenger"}, {"id", "p1"}, {"position", {-4.0 + 0.01 * (i++ % 2), -6.2}}},
                      answer, error);
    eng::BackgroundWork::WaitIdle();  // the figures are ready: the next frame takes them
    state.ResumeTiming();
    world->Step(1.f / 60);
  }
}
// The frames while "make it unique" searches the 100-passenger level for a wish for one passenger, as
// the browser runs them: the frame, then steps of the search in what is left of 60 % of a 60 Hz frame
// (eng::BackgroundWork's thread-less queue). An iteration is one such frame; `worstMs` is the longest
// and `over16ms` counts the frames past 16.7 ms.
void BM_EditorFramesWhileAProposalIsSearched(benchmark::State& state) {
  EditorOnHundred editor("seatmates-editor-search");
  if (!editor.Open(state)) return;
  eng::World* world = editor.world.get();
  game::editor::EditorController* c = editor.controller;
  c->session->Finish();
  world->Step(1.f / 60);
  eng::BackgroundWork::SetThreadless(true);
  nlohmann::json answer;
  std::string error;
  c->session->Apply({{"op", "makeUnique"}, {"character", "p1"}}, answer, error);
  double worst = 0;
  long over = 0, frames = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    world->Step(1.f / 60);
    const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double budget = 1.0 / 60 * 0.6;
    if (budget - spent > 0.002) eng::BackgroundWork::RunFor(budget - spent);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    worst = std::max(worst, ms);
    if (ms > 1000.0 / 60) ++over;
    ++frames;
  }
  const bool searching = c->session->Searching();
  c->session->Apply({{"op", "reject"}}, answer, error);  // the search stops at its next step
  eng::BackgroundWork::WaitIdle();
  eng::BackgroundWork::SetThreadless(false);
  if (!searching) state.SkipWithError("the search ended before the frames were measured");
  state.counters["worstMs"] = worst;
  state.counters["over16ms"] = static_cast<double>(over);
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_EditorFramesWhileAProposalIsSearched)->Unit(benchmark::kMillisecond)->Iterations(240);

BENCHMARK(BM_EditorFrameNewBoard100Passengers)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);  // each waits for the panel

}  // namespace

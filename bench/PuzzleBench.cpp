// Cost of the puzzle itself: one accepted drop with its full evaluation, one frame of play during a
// drag, and the peak memory of a headless run through every level.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Autoplay.hpp"
#include "bench/BenchBoard.hpp"
#include "bench/Generated.hpp"
#include "bench/SceneDrive.hpp"
#include "engine/audio/Audio.hpp"
#include "engine/core/Content.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Screen.hpp"
#include "game/audio/AudioService.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/flow/GameManager.hpp"
#include "game/puzzle/AreaController.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/CharacterDragHandler.hpp"
#include "game/puzzle/LevelBuilder.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/puzzle/SeatController.hpp"
#include "game/scene/GameScene.hpp"

extern char** environ;

namespace {

using benchbits::GeneratedLevel;
using benchbits::kFrame;
using benchbits::LargestAuthoredLevel;
using benchbits::People;
using benchbits::UseGameContent;

using benchbits::Board;

// Starts the game binary with `args`, its output thrown away; 0 when it could not be started.
pid_t SpawnQuietly(const std::string& exe, std::vector<std::string> args) {
  std::string program = exe;
  std::vector<char*> argv{program.data()};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : 0;
}

// The built game, run headless through every level by their solutions, as its own process. peak_rss is
// that process's own high-water mark (VmHWM); ru_maxrss also counts this process as it was when the game
// was spawned (bench_maxrss), so it is only meaningful while the benchmark runs first or alone.
void BM_HeadlessAutoplayPeakMemory(benchmark::State& state) {
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "seatmates";
  if (!std::filesystem::exists(exe)) {
    state.SkipWithError("the seatmates binary is not next to seat_bench (build the seatmates target)");
    return;
  }
  auto dataDir = std::filesystem::temp_directory_path() / "seatmates-bench-data";
  long peakKb = 0, hwmKb = 0, anonKb = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    const pid_t pid =
        SpawnQuietly(exe.string(), {"--headless", "--autoplay", "--data-dir", dataDir.string()});
    if (pid == 0) {
      state.SkipWithError("could not start the game");
      return;
    }
    // The game's own high-water mark, sampled while it runs: unlike ru_maxrss it does not include what
    // this process held when the game was started.
    std::string statusPath = "/proc/" + std::to_string(pid) + "/status";
    int status = 0;
    rusage usage{};
    pid_t done = 0;
    while ((done = wait4(pid, &status, WNOHANG, &usage)) == 0) {
      if (std::FILE* f = std::fopen(statusPath.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
          if (std::strncmp(line, "VmHWM:", 6) == 0) hwmKb = std::max(hwmKb, std::atol(line + 6));
          if (std::strncmp(line, "RssAnon:", 8) == 0) anonKb = std::max(anonKb, std::atol(line + 8));
        }
        std::fclose(f);
      }
      usleep(1000);
    }
    if (done != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the headless autoplay did not clear every level");
      return;
    }
    peakKb = std::max(peakKb, long(usage.ru_maxrss));
  }
  auto bytes = [](long kb) {
    return benchmark::Counter(double(kb) * 1024.0, benchmark::Counter::kDefaults,
                              benchmark::Counter::OneK::kIs1024);
  };
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  state.counters["peak_rss"] = bytes(hwmKb);
  state.counters["peak_private"] = bytes(anonKb);  // anonymous memory: the game's own, no mapped files
  state.counters["ru_maxrss"] = bytes(peakKb);
  state.counters["bench_maxrss"] = bytes(long(self.ru_maxrss));
}
BENCHMARK(BM_HeadlessAutoplayPeakMemory)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window (under whatever display is set, e.g. xvfb-run) playing the levels by their solutions for
// a long run, then asked to quit: 600 s (SEATMATES_MEMORY_SECONDS sets another length, at least 300),
// long enough for the autoplay to reach every level. /proc/<pid>/status is read every 100 ms.
// peak_private is the highest RssAnon (private anonymous memory: the game's own allocations, SDL's
// surfaces and the renderer's buffers), peak_first_1min the highest in the first minute, and
// growth_after_1min how far the highest after it rose above that (private memory swings by a few MiB
// from one level to the next, so peaks are compared, not single samples), and median_growth how far
// the median of the last minute is above the median of the second half of the first minute (the
// level of memory between the swings); peak_rss is the high-water mark of
// everything resident including mapped libraries (Mesa's software GL maps about 55 MB).
void BM_WindowPeakMemory(benchmark::State& state) {
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "seatmates";
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  long seconds = 600;
  if (const char* s = std::getenv("SEATMATES_MEMORY_SECONDS")) seconds = std::max(300L, std::atol(s));
  auto dataDir = std::filesystem::temp_directory_path() / "seatmates-bench-window-data";
  long hwmKb = 0, anonKb = 0, atMinuteKb = 0, afterMinuteKb = 0, sampledMs = 0;
  bool exitedEarly = false;
  std::vector<std::pair<long, long>> samples;  // (ms, RssAnon kB)
  for (auto _ : state) {
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    const pid_t pid = SpawnQuietly(exe.string(), {"--autoplay", "--data-dir", dataDir.string()});
    if (pid == 0) {
      state.SkipWithError("could not start the game");
      return;
    }
    std::string statusPath = "/proc/" + std::to_string(pid) + "/status";
    int status = 0;
    for (long ms = 0; ms < seconds * 1000; ms += 100) {
      if (waitpid(pid, &status, WNOHANG) != 0) {
        exitedEarly = true;
        break;
      }
      if (std::FILE* f = std::fopen(statusPath.c_str(), "r")) {
        char line[256];
        long anon = -1;
        while (std::fgets(line, sizeof line, f)) {
          if (std::strncmp(line, "VmHWM:", 6) == 0) hwmKb = std::max(hwmKb, std::atol(line + 6));
          if (std::strncmp(line, "RssAnon:", 8) == 0) anon = std::atol(line + 8);
        }
        std::fclose(f);
        if (anon >= 0) {
          anonKb = std::max(anonKb, anon);
          samples.push_back({ms, anon});
          if (ms < 60000) atMinuteKb = std::max(atMinuteKb, anon);
          if (ms >= 60000) afterMinuteKb = std::max(afterMinuteKb, anon);
        }
      }
      sampledMs = ms;
      usleep(100000);
    }
    if (!exitedEarly) {
      kill(pid, SIGTERM);
      waitpid(pid, &status, 0);
    }
  }
  if (exitedEarly) state.SkipWithError("the game ended before the run was over");
  auto bytes = [](long kb) {
    return benchmark::Counter(double(kb) * 1024.0, benchmark::Counter::kDefaults,
                              benchmark::Counter::OneK::kIs1024);
  };
  state.counters["peak_rss"] = bytes(hwmKb);
  state.counters["peak_private"] = bytes(anonKb);
  state.counters["peak_first_1min"] = bytes(atMinuteKb);
  state.counters["growth_after_1min"] = bytes(std::max(0L, afterMinuteKb - atMinuteKb));
  state.counters["seconds"] = double(sampledMs) / 1000.0;
  auto median = [&](long fromMs, long toMs) {
    std::vector<long> v;
    for (auto [ms, kb] : samples)
      if (ms >= fromMs && ms < toMs) v.push_back(kb);
    if (v.empty()) return 0L;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  state.counters["median_growth"] =
      bytes(std::max(0L, median(sampledMs - 60000, sampledMs + 1) - median(30000, 60000)));
  std::filesystem::remove_all(dataDir);
}
BENCHMARK(BM_WindowPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Seats every character but the first two, then drops the first character alternately on the two free
// seats; the second stays standing, so the level is never cleared. Each iteration is one drop as the
// game makes it: the seat is vacated at pick-up, then the release places the character and evaluates
// every wish.
void RunDrops(benchmark::State& state, const game::LevelFile& file, const game::PeopleTable& people) {
  Board board(file, people);
  game::LevelContainer* level = board.level;
  if (!level || level->activeCharacters.size() < 2 ||
      level->activeSeats.size() < level->activeCharacters.size()) {
    state.SkipWithError("the level could not be built");
    return;
  }
  std::vector<game::SeatController*> seats;
  for (const auto& s : level->activeSeats) seats.push_back(s.Get());
  std::vector<game::CharacterController*> characters;
  for (const auto& c : level->activeCharacters) characters.push_back(c.Get());
  for (size_t i = 2; i < characters.size(); ++i) seats[i]->PlaceCharacter(characters[i]);
  level->CheckAllRequirements();

  game::CharacterController* mover = characters[0];
  game::SeatController* targets[2] = {seats[0], seats[1]};
  int next = 0;
  long drops = 0;
  for (auto _ : state) {
    if (game::SeatController* from = mover->SeatController().Get()) {
      from->RemoveCharacter();
      mover->SetSeatController(nullptr);
    }
    game::SeatController* to = targets[next];
    mover->transform().SetPosition(to->transform().position() -
                                   mover->transform().up() * game::SeatController::kSeatPointLift);
    level->OnCharacterDropped(mover);
    next ^= 1;
    // In the game a frame passes between drops and clears the tweens the drop replaced; without it the
    // tween list only grows and every drop pays for the ones before.
    if (++drops % 8 == 0) {
      state.PauseTiming();
      board.world.Step(kFrame);
      state.ResumeTiming();
    }
  }
  if (mover->SeatController().Get() != targets[next ^ 1]) state.SkipWithError("the drop was not accepted");
  if (game::GameManager::Instance && game::GameManager::Instance->IsLevelComplete())
    state.SkipWithError("the level was cleared during the run");
  size_t targetsTotal = 0;
  for (const game::Requirement& r : level->requirements)
    targetsTotal += r.targetCharacters.size() + r.targetSeats.size() + r.targetAreas.size();
  state.counters["characters"] = double(characters.size());
  state.counters["wishes"] = double(level->requirements.size());
  state.counters["targets"] = double(targetsTotal);
  state.SetComplexityN(int64_t(level->requirements.size()));
  eng::AudioEngine::ClearEvents();
  eng::Log::ClearCaptured();
}

void BM_DropLargestAuthoredLevel(benchmark::State& state) {
  UseGameContent();
  game::PeopleTable people = People();
  game::LevelFile file = LargestAuthoredLevel(people);
  state.SetLabel(file.levelId);
  RunDrops(state, file, people);
}
BENCHMARK(BM_DropLargestAuthoredLevel);

// Passengers = seats = wishes = N; each wish names three characters, two seats and an area.
void BM_DropGeneratedLevel(benchmark::State& state) {
  UseGameContent();
  game::PeopleTable people = People();
  if (people.Empty()) {
    state.SkipWithError("content/people.json did not load");
    return;
  }
  RunDrops(state, GeneratedLevel(int(state.range(0)), 3, people), people);
}
BENCHMARK(BM_DropGeneratedLevel)
    ->RangeMultiplier(3)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// The evaluation part of a drop alone, on the same generated levels: the mover leaves one free seat for
// the other (as a pick-up and a seating change it) and every wish is judged, without the seat search
// and the bubble the full drop also pays. The level keeps its judged board between evaluations, so this
// is what a changed seating costs on a board of N.
void BM_JudgeGeneratedLevel(benchmark::State& state) {
  UseGameContent();
  game::PeopleTable people = People();
  if (people.Empty()) {
    state.SkipWithError("content/people.json did not load");
    return;
  }
  Board board(GeneratedLevel(int(state.range(0)), 3, people), people);
  game::LevelContainer* level = board.level;
  if (!level || level->activeCharacters.size() < 2 ||
      level->activeSeats.size() < level->activeCharacters.size()) {
    state.SkipWithError("the level could not be built");
    return;
  }
  std::vector<game::SeatController*> seats;
  for (const auto& s : level->activeSeats) seats.push_back(s.Get());
  std::vector<game::CharacterController*> characters;
  for (const auto& c : level->activeCharacters) characters.push_back(c.Get());
  for (size_t i = 2; i < characters.size(); ++i) seats[i]->PlaceCharacter(characters[i]);
  level->CheckAllRequirements();
  game::CharacterController* mover = characters[0];
  int next = 0;
  long judged = 0;
  for (auto _ : state) {
    if (game::SeatController* from = mover->SeatController().Get()) {
      from->RemoveCharacter();
      mover->SetSeatController(nullptr);
    }
    seats[size_t(next)]->PlaceCharacter(mover);
    level->CheckAllRequirements();
    next ^= 1;
    if (++judged % 8 == 0) {  // a frame between drops, as in the game, outside the timing
      state.PauseTiming();
      board.world.Step(kFrame);
      state.ResumeTiming();
    }
  }
  state.SetComplexityN(int64_t(level->requirements.size()));
  eng::AudioEngine::ClearEvents();
  eng::Log::ClearCaptured();
}
BENCHMARK(BM_JudgeGeneratedLevel)
    ->RangeMultiplier(3)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// One frame of the real game scene while a passenger is held and moved: input, updates, routines and
// tweens. The world has no drawing system, so nothing is collected for the screen.
void BM_DragFrameLargestAuthoredLevel(benchmark::State& state) {
  UseGameContent();
  game::PeopleTable people = People();
  game::LevelFile file = LargestAuthoredLevel(people);
  if (file.sourcePath.empty()) {
    state.SkipWithError("no authored level loaded");
    return;
  }
  // A levels folder that holds only that level, so the scene starts with it.
  auto dir = std::filesystem::temp_directory_path() / "seatmates-drag-bench";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(file.sourcePath, dir / "level.json",
                             std::filesystem::copy_options::overwrite_existing);
  {
    std::FILE* order = std::fopen((dir / "order.json").c_str(), "w");
    if (!order) {
      state.SkipWithError("cannot write the order file");
      return;
    }
    std::fputs("[\"level.json\"]", order);
    std::fclose(order);
  }

  eng::Input::Reset();
  eng::Screen::SetSize(540, 960);
  game::CharacterDragHandler::draggingHandler.Reset();
  auto world = std::make_unique<eng::World>();
  eng::InputSystem input;
  world->AddSystem(&input);
  game::GameSceneConfig config;
  config.levelsDir = dir.string();
  game::BuildGameScene(*world, config);

  game::LevelContainer* level = benchbits::StepUntilLevelInPlay(*world);
  world->Step(kFrame);
  game::CharacterController* held = benchbits::FirstStandingPassenger(level);
  if (!held) {
    state.SkipWithError("the level did not start");
    return;
  }
  const eng::Vec2 grab = app::GrabPoint(*held);
  if (!benchbits::PickUp(*world, grab)) {
    state.SkipWithError("the passenger was not picked up");
    return;
  }
  int frame = 0;
  for (auto _ : state) {
    benchbits::QueueSweep(grab, frame);
    world->Step(kFrame);
    ++frame;
  }
  if (game::CharacterDragHandler::draggingHandler.Get() == nullptr)
    state.SkipWithError("the drag ended during the run");
  state.SetLabel(file.levelId);
  state.counters["characters"] = double(level->activeCharacters.size());

  world.reset();
  game::CharacterDragHandler::draggingHandler.Reset();
  eng::Input::Reset();
  eng::AudioEngine::ClearEvents();
  eng::Log::ClearCaptured();
}
BENCHMARK(BM_DragFrameLargestAuthoredLevel)->Unit(benchmark::kMicrosecond);

}  // namespace

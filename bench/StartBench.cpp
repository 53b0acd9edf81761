// Frames that matter to a player: the start of the game up to the first frame that takes input on
// level 1 (first start with an empty disk cache, second start with the caches the first one left),
// the frames from a level's start to its first interactive frame, and every frame of a headless run
// through all authored levels by their solutions with each frame painted.
//
// Work is the game thread's own CPU time (CLOCK_THREAD_CPUTIME_ID): sleeping while the window paces
// frames and the loading overlay's wait do not count, nor does what the background worker or the
// audio device's opening thread do off the frame. Each figure is also given as a ratio to the frame
// budget of 16.7 ms.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Autoplay.hpp"
#include "app/CommandLine.hpp"
#include "app/Host.hpp"
#include "bench/Generated.hpp"
#include "engine/app/Application.hpp"
#include "engine/audio/Synth.hpp"
#include "engine/backend/sdl/Offscreen.hpp"
#include "engine/core/BackgroundWork.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/Screen.hpp"
#include "engine/render/Sprite.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/Loading.hpp"
#include "game/puzzle/LevelContainer.hpp"

namespace {

namespace fs = std::filesystem;
constexpr double kBudgetMs = 1000.0 / 60.0;

double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// A scratch cache folder (XDG_CACHE_HOME) for the runs, put back afterwards.
class ScratchCache {
 public:
  explicit ScratchCache(const std::string& name) : dir_(fs::temp_directory_path() / name) {
    if (const char* old = std::getenv("XDG_CACHE_HOME")) had_ = true, old_ = old;
    setenv("XDG_CACHE_HOME", dir_.c_str(), 1);
  }
  ~ScratchCache() {
    if (had_)
      setenv("XDG_CACHE_HOME", old_.c_str(), 1);
    else
      unsetenv("XDG_CACHE_HOME");
    fs::remove_all(dir_);
  }
  void Empty() { fs::remove_all(dir_); }

 private:
  fs::path dir_;
  bool had_ = false;
  std::string old_;
};

bool Interactive(eng::World&) {
  game::GameManager* gm = game::GameManager::Instance.Get();
  return gm && gm->CurrentLevelContainer && !(gm->loading && gm->loading->IsShown());
}

struct StartRun {
  double toInteractiveMs = 0;  // Host::Start and every frame up to the first interactive one
  double worstFrameMs = 0;     // the longest of those frames (Start excluded)
  double startMs = 0;          // Host::Start alone (content loading, the first scene's build)
  bool ok = false;
};

// One start of the game in this process, as a new process would make it: the in-memory caches are
// emptied first, the disk cache is whatever the folder holds.
StartRun StartOnce(bool window) {
  eng::Synth::ClearCache();
  eng::Sprites::ClearCache();
  const fs::path data = fs::temp_directory_path() / ("seatmates-start-bench-" + std::to_string(::getpid()));
  fs::remove_all(data);
  app::Options options;
  options.headless = !window;
  options.dataDir = data.string();
  StartRun run;
  {
    app::Host host(options);
    double t0 = ThreadMs();
    if (!host.Start()) return run;
    run.startMs = ThreadMs() - t0;
    run.toInteractiveMs = run.startMs;
    for (int frame = 0; frame < 2000; ++frame) {
      const double f0 = ThreadMs();
      host.application().Frame();
      const double spent = ThreadMs() - f0;
      run.toInteractiveMs += spent;
      run.worstFrameMs = std::max(run.worstFrameMs, spent);
      if (Interactive(host.world())) {
        run.ok = true;
        break;
      }
    }
  }
  eng::BackgroundWork::WaitIdle();  // the worker's sounds land in the disk cache before the next start
  fs::remove_all(data);
  return run;
}

void Report(benchmark::State& state, const StartRun& first, const StartRun& second) {
  state.counters["first_ms"] = first.toInteractiveMs;
  state.counters["second_ms"] = second.toInteractiveMs;
  state.counters["first_start_ms"] = first.startMs;
  state.counters["second_start_ms"] = second.startMs;
  state.counters["worst_frame_ms"] = std::max(first.worstFrameMs, second.worstFrameMs);
  state.counters["second_per_budget"] = second.toInteractiveMs / kBudgetMs;
}

void ColdStart(benchmark::State& state, bool window) {
  benchbits::UseGameContent();
  if (window && !eng::Application::DisplayAvailable()) {
    state.SkipWithError("no display (run under xvfb-run for the window figures)");
    return;
  }
  ScratchCache cache("seatmates-start-bench-cache");
  StartRun first, second;
  for (auto _ : state) {
    cache.Empty();
    first = StartOnce(window);
    second = StartOnce(window);
    if (!first.ok || !second.ok) {
      state.SkipWithError("the game did not reach an interactive frame of level 1");
      return;
    }
  }
  Report(state, first, second);
  eng::Log::ClearCaptured();
}

void BM_ColdStartToInteractive_Headless(benchmark::State& state) { ColdStart(state, false); }
BENCHMARK(BM_ColdStartToInteractive_Headless)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ColdStartToInteractive_Window(benchmark::State& state) { ColdStart(state, true); }
BENCHMARK(BM_ColdStartToInteractive_Window)->Iterations(2)->Unit(benchmark::kMillisecond);

// Every frame of a headless run through all authored levels by their solutions; each frame is also
// painted by the software painter, as a window would. The level starts are the frames from a scene
// load (the level before it cleared, or the first start) to the first interactive frame; levels 1 and 2
// each bring music not heard before.
struct AutoplayRun {
  double worstFrameMs = 0, worstLevelStartMs = 0, worstPaintMs = 0, meanFrameMs = 0;
  int frames = 0, levels = 0;
  bool ok = false;
};

AutoplayRun Autoplay(bool paint) {
  eng::Synth::ClearCache();
  eng::Sprites::ClearCache();
  const fs::path data =
      fs::temp_directory_path() / ("seatmates-autoplay-bench-" + std::to_string(::getpid()));
  fs::remove_all(data);
  app::Options options;
  options.headless = true;
  options.dataDir = data.string();
  AutoplayRun run;
  {
    app::Host host(options);
    if (!host.Start()) return run;
    app::AutoPlayer* player = app::StartAutoplay(host.world(), "");
    const size_t levels = player->solutions.size();
    eng::sdl::Offscreen offscreen;
    offscreen.SetRasterInBackground(true);  // as the window paints
    bool starting = true;                   // between a scene load and its first interactive frame
    double total = 0;
    auto loads = host.world().sceneLoaded.Subscribe([&](const std::string&) { starting = true; });
    for (int frame = 0; frame < 400000 && player->levelsCleared < int(levels) && !player->stuck; ++frame) {
      const double f0 = ThreadMs();
      host.application().Frame();
      double p0 = ThreadMs();
      if (paint) offscreen.Paint(host.application().lastFrame(), eng::Screen::width(), eng::Screen::height());
      const double paintMs = ThreadMs() - p0;
      const double spent = ThreadMs() - f0;
      total += spent;
      ++run.frames;
      run.worstFrameMs = std::max(run.worstFrameMs, spent);
      run.worstPaintMs = std::max(run.worstPaintMs, paintMs);
      if (starting) {
        run.worstLevelStartMs = std::max(run.worstLevelStartMs, spent);
        if (Interactive(host.world())) starting = false;
      }
    }
    run.levels = player->levelsCleared;
    run.ok = levels > 0 && player->levelsCleared >= int(levels);
    run.meanFrameMs = run.frames ? total / run.frames : 0;
  }
  fs::remove_all(data);
  return run;
}

void BM_FrameWorstDuringAutoplay(benchmark::State& state) {
  benchbits::UseGameContent();
  ScratchCache cache("seatmates-autoplay-bench-cache");
  AutoplayRun run;
  for (auto _ : state) {
    run = Autoplay(true);
    if (!run.ok) {
      state.SkipWithError("the autoplay did not clear every level");
      return;
    }
  }
  state.counters["worst_frame_ms"] = run.worstFrameMs;
  state.counters["worst_per_budget"] = run.worstFrameMs / kBudgetMs;
  state.counters["worst_paint_ms"] = run.worstPaintMs;
  state.counters["mean_frame_ms"] = run.meanFrameMs;
  state.counters["frames"] = run.frames;
  state.counters["levels"] = run.levels;
  eng::Log::ClearCaptured();
}
BENCHMARK(BM_FrameWorstDuringAutoplay)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LevelStartFrameWorst(benchmark::State& state) {
  benchbits::UseGameContent();
  ScratchCache cache("seatmates-levelstart-bench-cache");
  AutoplayRun run;
  for (auto _ : state) {
    run = Autoplay(false);
    if (!run.ok) {
      state.SkipWithError("the autoplay did not clear every level");
      return;
    }
  }
  state.counters["worst_level_start_ms"] = run.worstLevelStartMs;
  state.counters["worst_per_budget"] = run.worstLevelStartMs / kBudgetMs;
  state.counters["levels"] = run.levels;
  eng::Log::ClearCaptured();
}
BENCHMARK(BM_LevelStartFrameWorst)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

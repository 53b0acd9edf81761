// Seatmates in the browser: the same host as the desktop window, its frames driven by the browser's
// animation frames. The page (app/web/page.js) mounts the browser's storage at /save and the packed
// content at /content before this runs. The runner's commands are callable from the page:
// seatmates_run(text) runs its lines as a script and returns what the runner printed (JSON lines).
#include <emscripten.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "app/Autoplay.hpp"
#include "app/CommandLine.hpp"
#include "app/Host.hpp"
#include "app/LevelCopy.hpp"
#include "app/Runner.hpp"
#include "engine/backend/web/WebBackend.hpp"
#include "engine/core/Content.hpp"
#include "engine/core/Log.hpp"
#include "game/flow/GameManager.hpp"
#include "game/puzzle/LevelContainer.hpp"

namespace {

std::unique_ptr<app::Host> gHost;
std::unique_ptr<app::Runner> gRunner;
std::ostringstream gRunnerOut;
bool gFirstFrame = true;

// What the frames cost (the game's step and paint and the work between frames), for the benchmark.
struct FrameCost {
  long frames = 0;
  double total = 0, worst = 0;  // milliseconds
  long over = 0;                // frames over 1/60 s
  double worstBetween = 0;      // the most one frame spent on background jobs after presenting
  long overBetween = 0;         // frames over 1/60 s whose background jobs alone took half of it
  // The slowest frames with where their time went, slowest first.
  struct Slow {
    long frame = 0;
    double ms = 0, stepMs = 0, paintMs = 0, jobsMs = 0;
    int what = 0;                       // 1 the frame loaded a scene, 2 it started a level, 0 neither
    double jobStepMs = 0;               // its longest background step
    std::string job;                    // the name of that step's job
    size_t textures = 0, uploaded = 0;  // textures its paint made, bytes it uploaded
  };
  std::vector<Slow> slowest;
} gCost;

constexpr size_t kSlowestKept = 12;

// What the frame did that a slow frame is likely to come from.
bool gSceneLoaded = false;
eng::ObjectId gLevelBefore;

eng::ObjectId LevelInPlay() {
  game::GameManager* gm = game::GameManager::Instance.Get();
  game::LevelContainer* level = gm ? gm->CurrentLevelContainer.Get() : nullptr;
  return level ? level->Id() : eng::ObjectId{};
}

void NoteSlow(double spent, int what) {
  auto& list = gCost.slowest;
  if (list.size() == kSlowestKept && spent <= list.back().ms) return;
  const auto parts = eng::WebBackend::LastFrameParts();
  FrameCost::Slow row{gCost.frames,           spent, parts.step * 1000.0,           parts.paint * 1000.0,
                      parts.between * 1000.0, what,  parts.longestJobStep * 1000.0, parts.longestJob};
  list.insert(std::upper_bound(list.begin(), list.end(), row, [](auto& a, auto& b) { return a.ms > b.ms; }),
              std::move(row));
  if (list.size() > kSlowestKept) list.pop_back();
}

void Frame() {
  static eng::Subscription loads =
      gHost->world().sceneLoaded.Subscribe([](const std::string&) { gSceneLoaded = true; });
  gSceneLoaded = false;
  gLevelBefore = LevelInPlay();
  const double start = emscripten_get_now();
  gHost->application().Frame();
  const double spent = emscripten_get_now() - start;
  const eng::ObjectId level = LevelInPlay();
  const int what = gSceneLoaded ? 1 : (level != eng::ObjectId{} && level != gLevelBefore) ? 2 : 0;
  ++gCost.frames;
  gCost.total += spent;
  gCost.worst = std::max(gCost.worst, spent);
  const double between = eng::WebBackend::LastWorkBetweenFrames() * 1000.0;
  gCost.worstBetween = std::max(gCost.worstBetween, between);
  if (spent > 1000.0 / 60) ++gCost.over;
  if (spent > 1000.0 / 60 && between > 1000.0 / 120) ++gCost.overBetween;
  NoteSlow(spent, what);
  if (gFirstFrame) {
    gFirstFrame = false;
    EM_ASM({
      if (Module["seatmatesFirstFrame"]) Module["seatmatesFirstFrame"]();
    });
  }
}

}  // namespace

extern "C" {

// Runs `script` (one or more runner lines) and returns the runner's answers, one JSON object per line.
// The game steps 1/60 s per frame meanwhile, as the headless runner does. The text stays valid until
// the next call.
EMSCRIPTEN_KEEPALIVE const char* seatmates_run(const char* script) {
  static std::string answer;
  answer.clear();
  if (!gRunner) return answer.c_str();
  gRunnerOut.str("");
  gRunnerOut.clear();
  std::istringstream in(script ? script : "");
  eng::WebBackend::SetFixedStep(float(gHost->application().config().fixedStep));
  gRunner->Run(in, /*strict=*/false, "seatmates.run");
  eng::WebBackend::SetFixedStep(0);
  answer = gRunnerOut.str();
  return answer.c_str();
}

// Plays every level by its solution in the page's own frames (as --autoplay does in the window).
EMSCRIPTEN_KEEPALIVE void seatmates_autoplay() {
  if (gHost && !gHost->CannotStart()) app::StartAutoplay(gHost->world(), "");
}

// {"frames", "meanMs", "worstMs", "overBudget", "worstBetweenFramesMs", "overBudgetFromBackgroundJobs",
// "slowest": [{"frame", "ms", "stepMs", "paintMs", "jobsMs", "what", "jobStepMs", "job"}, ...]} of the frames
// since the last call ("what": "scene load" when the frame loaded a scene, "level start" when it started a
// level, else ""; "jobStepMs" and "job": its longest background step and the name of that step's job;
// "newTextures" and "uploadedBytes": the textures its paint made and the bytes it uploaded), with `reset`.
EMSCRIPTEN_KEEPALIVE const char* seatmates_frame_cost(int reset) {
  static std::string answer;
  nlohmann::json j{{"frames", gCost.frames},
                   {"meanMs", gCost.frames ? gCost.total / double(gCost.frames) : 0.0},
                   {"worstMs", gCost.worst},
                   {"overBudget", gCost.over},
                   {"worstBetweenFramesMs", gCost.worstBetween},
                   {"overBudgetFromBackgroundJobs", gCost.overBetween}};
  nlohmann::json slowest = nlohmann::json::array();
  for (const auto& r : gCost.slowest)
    slowest.push_back({{"frame", r.frame},
                       {"ms", r.ms},
                       {"stepMs", r.stepMs},
                       {"paintMs", r.paintMs},
                       {"jobsMs", r.jobsMs},
                       {"what", r.what == 1   ? "scene load"
                                : r.what == 2 ? "level start"
                                              : ""},
                       {"jobStepMs", r.jobStepMs},
                       {"job", r.job},
                       {"newTextures", r.textures},
                       {"uploadedBytes", r.uploaded}});
  j["slowest"] = slowest;
  answer = j.dump();
  if (reset) gCost = FrameCost{};
  return answer.c_str();
}

}  // extern "C"

namespace {

// The page's "Level editor" link opens the page with ?editor: the editor scene, on the page's own folder
// of levels in the browser's storage (/save/levels), a copy of the game's levels that follows newer
// builds wherever the designer has not changed it (app/LevelCopy.hpp).
bool EditorAsked() {
  return EM_ASM_INT({ return new URLSearchParams(location.search).has('editor') ? 1 : 0; }) != 0;
}

void FillLevelFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
  const app::LevelCopyReport r = app::RefreshLevelCopy(from, to);
  if (!r.error.empty()) eng::Log::Warning("The editor's levels: " + r.error);
  if (r.unchanged) return;
  eng::Log::Info(eng::Str("The editor's levels (", to.string(), "): ", r.copied.size(), " copied, ",
                          r.refreshed.size(), " brought up to this build, ", r.kept.size(),
                          " of the designer's kept"));
}

}  // namespace

int main() {
  app::Options options;
  options.dataDir = "/save";
  eng::Content::SetRoot("/content");
  if (EditorAsked()) {
    options.scene = "Editor";
    options.levelsDir = "/save/levels";
    FillLevelFolder("/content/levels", options.levelsDir);
  }
  gHost = std::make_unique<app::Host>(options);
  if (!gHost->Start()) return 1;
  // A game that cannot start still shows the notice that says why (its reason is on the console).
  gRunner = std::make_unique<app::Runner>(*gHost, gRunnerOut);
  app::RegisterGameCommands(*gRunner);
  emscripten_set_main_loop(Frame, 0, EM_FALSE);
  return 0;
}

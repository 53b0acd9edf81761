// Cost of one headless frame: stepping the world and collecting its draw list.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/app/Application.hpp"
#include "engine/backend/sdl/Offscreen.hpp"
#include "engine/core/Content.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace {

// A scratch content folder with one small picture.
std::string ScratchContent() {
  auto dir = std::filesystem::temp_directory_path() / "seatmates-render-bench";
  std::filesystem::create_directories(dir / "art");
  // The temporary stream closes at the end of this statement, so the picture is written out before
  // MakeApp loads it.
  std::ofstream(dir / "art" / "dot.svg")
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\">"
         "<circle cx=\"20\" cy=\"20\" r=\"18\" fill=\"#e07040\"/></svg>";
  return dir.string();
}

std::unique_ptr<eng::Application> MakeApp(int sprites) {
  eng::Log::SetPrinting(false);
  // The content root is global and must point at the scratch folder before the sprite's relative
  // path is loaded.
  eng::Content::SetRoot(ScratchContent());
  eng::AppConfig config;
  config.headless = true;
  auto app = std::make_unique<eng::Application>(config);
  app->Initialize();
  eng::World& world = app->world();
  world.CreateObject("Camera")->AddComponent<eng::Camera>();
  eng::Sprite dot = eng::Sprites::Load("art/dot.svg");
  for (int i = 0; i < sprites; ++i) {
    auto* go = world.CreateObject("Dot");
    // Rows of 20: sprite 45 is in column 5 and row 2, at x = 5 * 0.4 - 4 = -2 and y = 2 * 0.6 - 7
    // = -5.8.
    go->transform().SetPosition({float(i % 20) * 0.4f - 4, float(i / 20) * 0.6f - 7, 0});
    go->transform().SetRotation(float(i * 7 % 360));
    auto* r = go->AddComponent<eng::SpriteRenderer>(dot);
    r->sortingOrder = i % 7;
  }
  // One frame runs before any timing, which keeps first-frame work out of the results and gives
  // the paint benchmark, which never calls Frame itself, a draw list.
  app->Frame();
  return app;
}

void BM_IdleFrame(benchmark::State& state) {
  auto app = MakeApp(0);
  for (auto _ : state) app->Frame();
}
BENCHMARK(BM_IdleFrame);

void BM_Frame500Sprites(benchmark::State& state) {
  auto app = MakeApp(500);
  for (auto _ : state) app->Frame();
  state.counters["items"] = double(app->lastFrame().items().size());
}
BENCHMARK(BM_Frame500Sprites);

// Painting the same 500 sprites with the software renderer, as a screenshot does.
void BM_Paint500SpritesOffscreen(benchmark::State& state) {
  auto app = MakeApp(500);
  eng::sdl::Offscreen offscreen;
  // Each iteration paints the same collected frame, so neither stepping nor collecting is in the
  // time.
  for (auto _ : state) offscreen.Paint(app->lastFrame(), 540, 960);
}
BENCHMARK(BM_Paint500SpritesOffscreen)->Unit(benchmark::kMillisecond);

}  // namespace

// Sound: rendering a music track and an effect from their recipes (what the background worker does
// once per recipe when the disk cache does not have it), and reading it back from the disk cache.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "bench/Generated.hpp"
#include "engine/audio/Synth.hpp"
#include "engine/core/Content.hpp"

namespace {

nlohmann::json Recipe(const std::string& key) {
  std::ifstream in(eng::Content::Path("sounds/" + key + ".json"));
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str(), nullptr, false);
}

void BM_SynthRender(benchmark::State& state, const char* key) {
  benchbits::UseGameContent();
  const nlohmann::json recipe = Recipe(key);
  size_t samples = 0;
  for (auto _ : state) {
    eng::Clip clip = eng::Synth::Render(recipe);
    samples = clip->samples().size();
    benchmark::DoNotOptimize(clip);
  }
  state.counters["seconds"] = double(samples) / eng::Synth::kSampleRate;
}
BENCHMARK_CAPTURE(BM_SynthRender, music_city, "music_city")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SynthRender, Success, "Success")->Unit(benchmark::kMillisecond);

// The second start: the same track read from the disk cache (in a scratch cache folder).
void BM_SynthLoadFromDiskCache(benchmark::State& state) {
  benchbits::UseGameContent();
  const auto dir = std::filesystem::temp_directory_path() / "seatmates-bench-cache";
  const char* had = std::getenv("XDG_CACHE_HOME");
  const std::string saved = had ? had : "";
  setenv("XDG_CACHE_HOME", dir.c_str(), 1);
  eng::Synth::ClearCache();
  eng::Synth::LoadSound("music_city")->samples();  // rendered once and stored
  for (auto _ : state) {
    eng::Synth::ClearCache();
    eng::Clip clip = eng::Synth::LoadSound("music_city");
    benchmark::DoNotOptimize(clip->samples().data());
  }
  eng::Synth::ClearCache();
  if (had)
    setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CACHE_HOME");
}
BENCHMARK(BM_SynthLoadFromDiskCache)->Unit(benchmark::kMillisecond);

}  // namespace

// Sound off the frame: clips are read at once and their samples made later (on the background worker
// while a device is open), the disk cache hands the same samples to the next run and survives damage,
// and the device opens beside the frames. The Threaded* tests also run under ThreadSanitizer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/Audio.hpp"
#include "engine/audio/Synth.hpp"
#include "engine/core/BackgroundWork.hpp"
#include "engine/core/Content.hpp"
#include "engine/core/DiskCache.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.f / 60;

const char* kTune = R"({"kind": "music", "tempo": 240, "loopBeats": 4, "tracks": [
  {"wave": "square", "notes": [["C5", 1], ["E5", 1], ["G5 C6", 2]], "vibrato": {"rate": 6, "depth": 0.3}},
  {"wave": "drums", "notes": [["kick", 1], ["hat", 1], ["snare", 1], ["-", 1]]}]})";
const char* kBlip = R"({"voices": [{"wave": "sine", "note": "A5", "slideToNote": "A6", "duration": 0.1}]})";

// A scratch content folder with two recipes and a scratch cache folder, for one test.
class Scratch {
 public:
  Scratch() : oldRoot_(Content::Root()) {
    dir_ = fs::temp_directory_path() / ("seat-bgaudio-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "content" / "sounds");
    std::ofstream(dir_ / "content" / "sounds" / "Tune.json") << kTune;
    std::ofstream(dir_ / "content" / "sounds" / "Blip.json") << kBlip;
    Content::SetRoot((dir_ / "content").string());
    if (const char* old = std::getenv("XDG_CACHE_HOME")) oldCache_ = old;
    setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
    Synth::ClearCache();
  }
  ~Scratch() {
    BackgroundWork::WaitIdle();
    Synth::ClearCache();
    Content::SetRoot(oldRoot_);
    setenv("XDG_CACHE_HOME", oldCache_.c_str(), 1);
    fs::remove_all(dir_);
  }
  size_t CachedEntries() const {
    size_t n = 0;
    if (fs::exists(dir_ / "cache" / "seatmates" / "sounds"))
      for (auto& e : fs::directory_iterator(dir_ / "cache" / "seatmates" / "sounds"))
        n += e.is_regular_file();
    return n;
  }

 private:
  std::string oldRoot_, oldCache_;
  fs::path dir_;
};

nlohmann::json Parse(const char* text) { return nlohmann::json::parse(text); }

TEST(LazyClips, LoadKnowsTheLengthAtOnceAndMakesTheSamplesOnlyWhenNeeded) {
  AudioEngine::Initialize(true);  // headless: nothing is ever prepared ahead
  Scratch scratch;
  Clip tune = Synth::LoadSound("Tune");
  EXPECT_FALSE(tune->ready()) << "headless runs never synthesise what nobody hears";
  EXPECT_NEAR(tune->length(), 1.f, 1e-4f);  // 4 beats at 240 per minute
  EXPECT_EQ(scratch.CachedEntries(), 0u);

  // The samples are exactly what rendering the recipe gives.
  const Clip direct = Synth::Render(Parse(kTune));
  EXPECT_EQ(tune->samples(), direct->samples());
  EXPECT_TRUE(tune->ready());
  EXPECT_EQ(scratch.CachedEntries(), 1u);

  // The next run reads them from the disk cache: the same samples.
  Synth::ClearCache();
  Clip again = Synth::LoadSound("Tune");
  ASSERT_NE(again, tune);
  EXPECT_EQ(again->samples(), direct->samples());

  // A damaged entry is rebuilt, never fatal.
  const std::string path = DiskCache::PathOf("sounds", Synth::CacheKey(Parse(kTune)));
  ASSERT_TRUE(fs::exists(path));
  const auto whole = fs::file_size(path);
  fs::resize_file(path, whole / 2);
  Synth::ClearCache();
  LogCapture log;
  EXPECT_EQ(Synth::LoadSound("Tune")->samples(), direct->samples());
  EXPECT_FALSE(log.Contains("Sound recipe", LogLevel::Warning));
  EXPECT_EQ(fs::file_size(path), whole) << "the entry was written again whole";

  // Another recipe (or another synthesiser version) has another key.
  EXPECT_NE(Synth::CacheKey(Parse(kTune)), Synth::CacheKey(Parse(kBlip)));
  AudioEngine::Shutdown();
}

// With a (dummy) device opened in the background, clips are prepared on the worker and a voice
// started before its clip or the device is ready reaches the mixer as soon as both are, while the
// main thread keeps stepping frames and reading the samples itself.
TEST(ThreadedAudio, WorkerPreparesClipsAndVoicesStartWhenReady) {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  const std::string previous = old ? old : "dummy";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "second start, from the disk cache" : "first start");
    Scratch scratch;
    if (cached) {
      Synth::LoadSound("Tune")->samples();
      Synth::LoadSound("Blip")->samples();
      Synth::ClearCache();
    }
    AudioEngine::Initialize(false, /*inBackground=*/true);
    EXPECT_TRUE(AudioEngine::audible());
    {
      World world;
      AudioSystem audio;
      world.AddSystem(&audio);
      auto* music = world.CreateObject("Music")->AddComponent<AudioSource>();
      music->loop = true;
      music->clip = Synth::LoadSound("Tune");
      Clip blip = Synth::LoadSound("Blip");
      music->Play();
      music->PlayOneShot(blip);
      EXPECT_TRUE(music->isPlaying()) << "the clocks run from the start";
      // The main thread may want the samples while the worker makes them.
      EXPECT_GT(blip->Peak(), 0.1f);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while ((AudioEngine::silent() || !music->clip->ready()) && std::chrono::steady_clock::now() < until) {
        world.Step(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      EXPECT_FALSE(AudioEngine::silent()) << "the dummy device opened";
      ASSERT_TRUE(music->clip->ready());
      world.Step(kFrame);
      EXPECT_TRUE(music->isPlaying());
      EXPECT_GE(AudioEngine::PlayingCount(), 1);
      // Once playing, the clip holds only the mixer's 16-bit copy: the same sound as the direct render.
      EXPECT_EQ(music->clip->EncodeWav(), Synth::Render(Parse(kTune))->EncodeWav());
      music->Stop();
      world.RemoveSystem(&audio);
    }
    AudioEngine::Shutdown();
  }
  // Shut down while the device is still being opened: nothing is left running.
  AudioEngine::Initialize(false, true);
  AudioEngine::Shutdown();
  EXPECT_TRUE(AudioEngine::silent());
  EXPECT_FALSE(AudioEngine::audible());
  setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
}

// Many clips prepared at once while the main thread asks for some of them: each is made once.
TEST(ThreadedAudio, ManyPreparesAndReadsMakeEachClipOnce) {
  Scratch scratch;
  std::vector<Clip> clips;
  std::vector<Clip> direct;
  for (int i = 0; i < 12; ++i) {
    auto recipe = Parse(kBlip);
    recipe["voices"][0]["duration"] = 0.05 + 0.01 * i;
    direct.push_back(Synth::Render(recipe));
    auto clip = std::make_shared<AudioClip>("c" + std::to_string(i), direct.back()->samples().size(), 44100,
                                            [recipe] { return Synth::Render(recipe)->samples(); });
    clip->Prepare();
    clips.push_back(clip);
  }
  for (size_t i = 0; i < clips.size(); i += 3) EXPECT_EQ(clips[i]->samples(), direct[i]->samples());
  BackgroundWork::WaitIdle();
  for (size_t i = 0; i < clips.size(); ++i) {
    EXPECT_TRUE(clips[i]->ready());
    EXPECT_EQ(clips[i]->samples(), direct[i]->samples());
  }
}

// A long music track in a build without threads (here the thread-less queue of this build): its
// samples are made a bounded step at a time, one step in each frame that has no time to spare, across
// many frames, and they are the samples rendering the recipe at once gives.
TEST(SlicedSynthesis, ALongTrackIsMadeAcrossFramesInBoundedSteps) {
  nlohmann::json recipe = Parse(kTune);
  recipe["loopBeats"] = 32;  // 8 s at 240 beats a minute
  const std::vector<float> whole = Synth::Render(recipe)->samples();
  const size_t n = whole.size();
  ASSERT_EQ(n, size_t(8 * Synth::kSampleRate));

  // The job: no step does more than its share, and together they do the mix and every pass over it.
  auto job = Synth::Job(recipe);
  ASSERT_TRUE(job);
  size_t steps = 0, work = 0, most = 0;
  while (!job->done()) {
    const size_t w = job->Step();
    most = std::max(most, w);
    work += w;
    ++steps;
  }
  EXPECT_LE(most, SynthJob::kStepSamples);
  EXPECT_GE(work, n) << "at least the pass over the whole mix";
  EXPECT_GE(steps, n / SynthJob::kStepSamples);
  EXPECT_EQ(job->Take(), whole);

  // A broken recipe makes no job and says why.
  std::string error;
  EXPECT_FALSE(Synth::Job(Parse(R"({"voices": [{"wave": "hum", "duration": 1}]})"), &error));
  EXPECT_NE(error.find("voices[0].wave"), std::string::npos) << error;

  // The clip in frames, as the browser runs it: one step between two frames.
  AudioEngine::Initialize(true);
  BackgroundWork::SetThreadless(true);
  {
    Scratch scratch;
    const fs::path file = fs::path(Content::Root()) / "sounds" / "Long.json";
    std::ofstream(file) << recipe.dump();
    Clip clip = Synth::LoadSound("Long");
    clip->Prepare();
    World world;
    size_t frames = 0;
    while (!clip->ready() && frames < 100000) {
      world.Step(kFrame);
      BackgroundWork::RunFor(0);
      ++frames;
    }
    EXPECT_TRUE(clip->ready());
    EXPECT_GE(frames, n / SynthJob::kStepSamples) << "spread over many frames";
    EXPECT_EQ(BackgroundWork::Queued(), 0u);
    EXPECT_EQ(clip->samples(), whole);
  }
  BackgroundWork::SetThreadless(false);
  AudioEngine::Shutdown();
}

}  // namespace

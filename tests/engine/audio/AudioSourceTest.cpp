/*
 * Runs AudioSource playback against the audio clock and checks play state, position and recorded
 * events after a known number of frames. The fixture tests run headless, stepping a World by hand,
 * so time moves only when a test says so. The two plain tests go through SDL's device path
 * instead, and since the driver is chosen by an environment variable shared by the process, they
 * put it back at the end. In both styles the engine is initialised before the AudioSystem joins a
 * world, and the system leaves the world before the engine shuts down.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/Audio.hpp"
#include "engine/audio/Synth.hpp"
#include "engine/core/Log.hpp"

using namespace eng;

namespace {

constexpr float kFrame = 1.f / 60;

// A world in headless audio mode with the audio clock ticking every frame.
class AudioWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioEngine::Initialize(true);
    world_.AddSystem(&audio_);
    // The event record sits behind static calls and not in the fixture, so it is emptied here;
    // tests that compare exact event lists rely on starting from none.
    AudioEngine::ClearEvents();
    speaker_ = world_.CreateObject("Speaker")->AddComponent<AudioSource>();
  }
  // audio_ is declared after world_ and is therefore destroyed first, so it has to leave the world
  // here, while both are still alive.
  void TearDown() override {
    world_.RemoveSystem(&audio_);
    AudioEngine::Shutdown();
  }
  // Steps whole frames only. Adding 0.5 before the cast rounds to the nearest frame, so 0.1 s
  // gives 6 frames even if the float division lands just under 6.
  void RunFor(float seconds) {
    for (int i = 0, n = int(seconds / kFrame + 0.5f); i < n; ++i) world_.Step(kFrame);
  }
  // Takes the events out of the engine as it formats them, so a second call sees only what was
  // recorded since.
  static std::vector<std::string> Kinds() {
    std::vector<std::string> out;
    for (const AudioEvent& e : AudioEngine::TakeEvents())
      out.push_back(std::string(ToString(e.kind)) + " " + e.source + " " + e.clip);
    return out;
  }

  World world_;
  AudioSystem audio_;
  // Borrowed from the game object that carries it; not to be used once that object is destroyed.
  AudioSource* speaker_ = nullptr;
  // 0.5 s is 30 frames and the blip's 0.2 s is 12, which the RunFor times below are chosen around.
  Clip half_ = MakeSilentClip("half", 0.5f);
  Clip blip_ = MakeSilentClip("blip", 0.2f);
};

}  // namespace

TEST_F(AudioWorld, RecordsEveryCallInOrder) {
  EXPECT_TRUE(AudioEngine::silent());
  speaker_->clip = half_;
  speaker_->volume = 0.5f;
  speaker_->Play();
  RunFor(0.1f);
  speaker_->Pause();
  speaker_->UnPause();
  speaker_->PlayOneShot(blip_, 0.5f);
  speaker_->Stop();
  // Events() leaves the record in place, so Kinds() below still finds the same five.
  const std::vector<AudioEvent> events = AudioEngine::Events();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_FLOAT_EQ(events[0].volume, 0.5f);
  // The source's volume times the one-shot's own scale: 0.5 * 0.5.
  EXPECT_FLOAT_EQ(events[3].volume, 0.25f);
  // The tolerance is less than one frame (about 0.017 s), so a stamp one frame off fails.
  EXPECT_NEAR(events[1].time - events[0].time, 0.1, 0.01) << "stamped with the audio clock";
  EXPECT_EQ(Kinds(),
            (std::vector<std::string>{"Play Speaker half", "Pause Speaker half", "UnPause Speaker half",
                                      "OneShot Speaker blip", "Stop Speaker half"}));
  EXPECT_TRUE(AudioEngine::TakeEvents().empty()) << "taking the events clears them";
}

// The window, which has no runner to read them, keeps no records; the sound plays all the same.
TEST_F(AudioWorld, RecordsNothingWhileEventsAreNotKept) {
  speaker_->clip = half_;
  speaker_->Play();
  AudioEngine::KeepEvents(false);
  EXPECT_TRUE(AudioEngine::Events().empty()) << "what was kept goes when keeping stops";
  speaker_->PlayOneShot(blip_);
  speaker_->Stop();
  // Started again while nothing is recorded, so there is a playing sound to check and later to
  // stop.
  speaker_->Play();
  RunFor(0.1f);
  EXPECT_TRUE(speaker_->isPlaying());
  EXPECT_TRUE(AudioEngine::Events().empty());
  AudioEngine::KeepEvents(true);
  speaker_->Stop();
  // Only the Stop made after keeping resumed shows up; the calls in the gap are not filled in
  // afterwards.
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"Stop Speaker half"}));
}

TEST_F(AudioWorld, AClipPlaysForItsLengthUnlessItLoops) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looping" : "once");
    speaker_->clip = half_;
    speaker_->loop = loop;
    speaker_->Play();
    RunFor(0.4f);
    EXPECT_TRUE(speaker_->isPlaying());
    EXPECT_NEAR(speaker_->time(), 0.4f, 0.02f);
    // 0.4 + 0.2 = 0.6 s, past the clip's 0.5 s end, so only the looping pass is still playing.
    RunFor(0.2f);
    EXPECT_EQ(speaker_->isPlaying(), loop);
    RunFor(1.5f);
    EXPECT_EQ(speaker_->isPlaying(), loop);
    if (loop) {
      EXPECT_NEAR(speaker_->time(), 0.1f, 0.02f) << "2.1 s into a 0.5 s loop";
    }
    // In the pass without looping the clip has already ended, so this also covers Stop on a
    // finished source.
    speaker_->Stop();
    EXPECT_FALSE(speaker_->isPlaying());
    EXPECT_EQ(speaker_->time(), 0.f);
  }
}

TEST_F(AudioWorld, PauseHoldsThePlaceAndPlayRestarts) {
  speaker_->clip = half_;
  speaker_->Play();
  RunFor(0.2f);
  speaker_->Pause();
  // Longer than the whole clip: if the clock ran on during the pause, the sound would be over.
  RunFor(1.f);
  EXPECT_FALSE(speaker_->isPlaying());
  EXPECT_TRUE(speaker_->isPaused());
  EXPECT_NEAR(speaker_->time(), 0.2f, 0.02f);
  speaker_->UnPause();
  RunFor(0.2f);
  EXPECT_TRUE(speaker_->isPlaying());
  EXPECT_NEAR(speaker_->time(), 0.4f, 0.02f);
  speaker_->Play();
  EXPECT_EQ(speaker_->time(), 0.f);
  // Without the restart the position would be 0.4 + 0.4 = 0.8 s and the clip would have ended.
  RunFor(0.4f);
  EXPECT_TRUE(speaker_->isPlaying()) << "a restart plays the full length again";
  RunFor(0.2f);
  EXPECT_FALSE(speaker_->isPlaying());
}

TEST_F(AudioWorld, OneShotsOverlapAndEndOnTheirOwn) {
  speaker_->PlayOneShot(blip_);
  RunFor(0.1f);
  speaker_->PlayOneShot(blip_);
  EXPECT_EQ(AudioEngine::PlayingCount(), 2);
  // Now at 0.25 s: the first blip ended at 0.2 s, the second, begun at 0.1 s, lasts until 0.3 s.
  RunFor(0.15f);
  EXPECT_EQ(AudioEngine::PlayingCount(), 1);
  EXPECT_TRUE(speaker_->isPlaying());
  RunFor(0.1f);
  EXPECT_FALSE(speaker_->isPlaying());
  // Stop cuts running one-shots too.
  speaker_->PlayOneShot(blip_);
  speaker_->Stop();
  EXPECT_FALSE(speaker_->isPlaying());
  EXPECT_EQ(AudioEngine::PlayingCount(), 0);
  LogCapture log;
  speaker_->PlayOneShot(nullptr);
  EXPECT_TRUE(log.Contains("was given no clip", LogLevel::Warning));
}

TEST_F(AudioWorld, DisablingOrDestroyingASourceSilencesIt) {
  speaker_->clip = half_;
  speaker_->loop = true;
  speaker_->Play();
  speaker_->gameObject().SetActive(false);
  EXPECT_FALSE(speaker_->isPlaying());
  speaker_->gameObject().SetActive(true);
  speaker_->Play();
  world_.Destroy(&speaker_->gameObject());
  // The source loops, so a voice left behind would still be counted. The engine is asked because
  // speaker_ is no longer usable.
  RunFor(0.1f);
  EXPECT_EQ(AudioEngine::PlayingCount(), 0);
}

// With SDL's dummy driver a real device opens, so the mixer path runs; with an unknown driver none
// does, and the game says so once and carries on silent with the same behaviour.
TEST(AudioEngine, OpensADeviceOrRunsSilent) {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  // Copied at once, since setenv may invalidate the pointer getenv returned.
  const std::string previous = old ? old : "";
  struct Case {
    const char* driver;
    bool silent;
  };
  for (const Case& c : {Case{"dummy", false}, Case{"no_such_driver", true}}) {
    SCOPED_TRACE(c.driver);
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    LogCapture log;
    EXPECT_TRUE(AudioEngine::Initialize(false));
    EXPECT_EQ(AudioEngine::silent(), c.silent);
    EXPECT_EQ(log.Contains("No sound device: the game runs silent (", LogLevel::Warning), c.silent);
    {
      World world;
      AudioSystem audio;
      world.AddSystem(&audio);
      auto* src = world.CreateObject("Music")->AddComponent<AudioSource>();
      src->clip = Synth::LoadSound("DemoClick");
      src->Play();
      src->PlayOneShot(Synth::LoadSound("Pop"), 0.5f);
      src->volume = 0.3f;
      world.Step(kFrame);
      EXPECT_TRUE(src->isPlaying());
      src->Pause();
      src->UnPause();
      // Half a second, enough for both effects to end: the content test in SynthTest.cpp holds
      // DemoClick and Pop to 0.3 s at most.
      for (int i = 0; i < 30; ++i) world.Step(kFrame);
      EXPECT_FALSE(src->isPlaying());
      world.RemoveSystem(&audio);
    }
    AudioEngine::Shutdown();
    EXPECT_TRUE(AudioEngine::silent());
  }
  // If the variable was unset or empty, the dummy driver stays selected for the tests that follow
  // in this process.
  setenv("SDL_AUDIODRIVER", previous.empty() ? "dummy" : previous.c_str(), 1);
}

// Once the mixer plays a clip, the clip holds its sound once (the mixer's 16-bit copy), not its float
// samples beside it; what is heard and written out stays the same, also after the device opens again.
TEST(AudioEngine, AClipInTheMixerHoldsItsSoundOnce) {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  const std::string previous = old ? old : "";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::vector<float> tone(AudioEngine::kSampleRate);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.6f * std::sin(float(i) * 0.05f);
  auto clip = std::make_shared<AudioClip>("tone", tone);
  // Encoded before any device opens, as the reference for what the clip must still give once the
  // mixer has it.
  const std::vector<uint8_t> wav = clip->EncodeWav();
  const size_t floats = tone.size() * sizeof(float);
  // The same clip object lives through both openings, so the second must work from whatever the
  // clip kept after the first.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening == 0 ? "first device opening" : "the device opened again");
    ASSERT_TRUE(AudioEngine::Initialize(false));
    ASSERT_FALSE(AudioEngine::silent());
    World world;
    AudioSystem audio;
    world.AddSystem(&audio);
    auto* src = world.CreateObject("Music")->AddComponent<AudioSource>();
    src->clip = clip;
    src->loop = true;
    src->Play();
    world.Step(kFrame);
    EXPECT_TRUE(src->isPlaying());
    ASSERT_NE(clip->Chunk(), nullptr);
    EXPECT_LE(clip->Bytes(), floats) << "the float samples are kept beside the mixer's copy";
    EXPECT_EQ(clip->EncodeWav(), wav);
    // One 16-bit step is about 0.00003, so rounding to the mixer's copy stays well inside this
    // tolerance.
    EXPECT_NEAR(clip->Peak(), 0.6f, 1e-4f);
    world.RemoveSystem(&audio);
    AudioEngine::Shutdown();
  }
  setenv("SDL_AUDIODRIVER", previous.empty() ? "dummy" : previous.c_str(), 1);
}

TEST_F(AudioWorld, AppPauseHoldsEverySourceUntilTheAppReturns) {
  speaker_->clip = half_;
  speaker_->Play();
  RunFor(0.2f);
  world_.SendApplicationPause(true);  // as the desktop backend does on minimise
  // The clip would have ended during this second if the app pause did not hold it.
  RunFor(1.f);
  EXPECT_NEAR(speaker_->time(), 0.2f, 0.02f);
  EXPECT_FALSE(speaker_->isPaused()) << "the source's own pause state is untouched";
  world_.SendApplicationPause(false);
  RunFor(0.2f);
  EXPECT_TRUE(speaker_->isPlaying());
  EXPECT_NEAR(speaker_->time(), 0.4f, 0.02f);
  RunFor(0.2f);
  EXPECT_FALSE(speaker_->isPlaying());
}

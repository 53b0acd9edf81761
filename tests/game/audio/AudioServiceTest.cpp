/*
 * Drives the audio service on a headless engine and compares the calls recorded there, such as
 * play, pause and stop, with what the player's settings allow. The fixture builds a service with
 * two sources, one for music and one for effects, and tests add a player record where the switches
 * matter. Calls and the haptics log are emptied when read, so each check covers only what happened
 * since the previous one. World steps advance playback time, which shows whether a track went on
 * or began again.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/Haptics.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "game/audio/AudioService.hpp"
#include "game/audio/SFXButton.hpp"
#include "game/player/UserManager.hpp"
#include "support/TempStore.hpp"

using namespace game;
using eng::AudioEngine;
using eng::AudioEvent;
using eng::AudioEventKind;
using eng::HapticPreset;
namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.f / 60;

// A headless audio world with a service on hand-made clips, and a player record on a fresh store.
class Sound : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(store_.Open());
    AudioEngine::Initialize(true);
    world_.AddSystem(&audio_);
    // The list of played vibrations is static; taking it here throws away what an earlier test
    // left.
    eng::Haptics::TakePlayed();
  }
  void TearDown() override {
    // The world holds only a pointer to audio_, which as the later member is destroyed before
    // world_, so it must be taken out first.
    world_.RemoveSystem(&audio_);
    AudioEngine::Shutdown();
    store_.Close();
  }

  AudioService* MakeService(std::vector<AudioService::AudioClipEntry> entries, eng::Clip fallback = nullptr) {
    // The sources and clips are assigned inside the builder, so the service is complete when
    // Instantiate returns.
    eng::GameObject* root = world_.Instantiate([&](eng::World& w, eng::GameObject*) {
      eng::GameObject* go = w.CreateObject("Audio");
      auto* s = go->AddComponent<AudioService>();
      auto* bgm = w.CreateObject("BGM", go)->AddComponent<eng::AudioSource>();
      bgm->loop = true;
      s->bgmSource = bgm;
      s->sfxSource = w.CreateObject("SFX", go)->AddComponent<eng::AudioSource>();
      s->sfxClips = std::move(entries);
      s->fallbackSFX = std::move(fallback);
      return go;
    });
    // Drops whatever building the service recorded, so tests start from an empty list.
    AudioEngine::ClearEvents();
    return root->GetComponent<AudioService>();
  }
  UserManager* MakeRecord() { return world_.CreateObject("UserManager")->AddComponent<UserManager>(); }
  void RunFor(float seconds) {
    // Adding a half rounds to the nearest frame: one second gives 60 steps even if the division
    // comes out just under 60, and kFrame itself gives one.
    for (int i = 0, n = int(seconds / kFrame + 0.5f); i < n; ++i) world_.Step(kFrame);
  }
  // "Kind source clip" for every recorded call since the last look.
  static std::vector<std::string> Calls() {
    std::vector<std::string> out;
    for (const AudioEvent& e : AudioEngine::TakeEvents())
      out.push_back(std::string(eng::ToString(e.kind)) + " " + e.source + " " + e.clip);
    return out;
  }

  testsupport::TempStore store_{"audio"};
  eng::World world_;
  eng::AudioSystem audio_;
  eng::Clip pop_ = eng::MakeSilentClip("pop", 0.2f);
  eng::Clip pick_ = eng::MakeSilentClip("pick", 0.2f);
  eng::Clip oops_ = eng::MakeSilentClip("oops", 0.2f);
  // The tracks are longer than any stretch played below, so a playback time is never blurred by
  // the loop starting over.
  eng::Clip city_ = eng::MakeSilentClip("city", 4.f);
  eng::Clip park_ = eng::MakeSilentClip("park", 4.f);
};

using Strings = std::vector<std::string>;

}  // namespace

TEST_F(Sound, EffectsPlayTheirKeyedClipOrTheFallback) {
  AudioService* s =
      MakeService({{"Pop", pick_}, {"Pop", pop_}, {"Pick", pick_}, {"Cancel", nullptr}, {"", oops_}}, oops_);
  EXPECT_EQ(AudioService::Instance.Get(), s);
  MakeRecord();
  AudioEngine::ClearEvents();
  s->PlaySFXByKey(AudioService::SFXKeys::Pop);     // the later of two entries
  s->PlaySFXByKey(AudioService::SFXKeys::Pick);    // same frame: overlaps
  s->PlaySFXByKey(AudioService::SFXKeys::Cancel);  // entry without a clip
  s->PlaySFXByKey("NoSuchKey");
  EXPECT_EQ(Calls(),
            (Strings{"OneShot SFX pop", "OneShot SFX pick", "OneShot SFX oops", "OneShot SFX oops"}));
  // No step has run between the four calls, so all of them still sound together: an effect does
  // not cut off the one before.
  EXPECT_EQ(AudioEngine::PlayingCount(), 4);

  // Without a fallback an unknown key is silent and not an error.
  AudioService* bare = MakeService({{"Pop", pop_}});
  bare->PlaySFXByKey("NoSuchKey");
  EXPECT_TRUE(Calls().empty());
}

// The unknown key is tried too, because the switch must silence the fallback as well as the keyed
// clips.
TEST_F(Sound, SoundOffSilencesEveryEffectButNotMusicOrVibration) {
  AudioService* s = MakeService({{"Pop", pop_}}, oops_);
  UserManager* um = MakeRecord();
  um->SetSound(false);
  AudioEngine::ClearEvents();
  for (const char* key : AudioService::SFXKeys::All) s->PlaySFXByKey(key);
  s->PlaySFXByKey("NoSuchKey");
  EXPECT_TRUE(Calls().empty());

  s->PlayLevelMusic(city_);
  s->PlayVibrationTick();
  EXPECT_EQ(Calls(), (Strings{"Play BGM city"}));
  EXPECT_EQ(eng::Haptics::TakePlayed(), std::vector<HapticPreset>{HapticPreset::Selection});

  // Read at every call: switching back on is heard at once.
  um->SetSound(true);
  s->PlaySFXByKey("Pop");
  EXPECT_EQ(Calls(), (Strings{"OneShot SFX pop"}));
}

// The defaults for a missing record differ: effects and music count as on, vibration as off.
TEST_F(Sound, WithoutAPlayerRecordSoundPlaysAndNothingVibrates) {
  AudioService* s = MakeService({{"Pop", pop_}});
  s->PlaySFXByKey("Pop");
  s->PlayLevelMusic(city_);
  s->PlayVibrationTick();
  s->PlayVibrationSuccess();
  EXPECT_EQ(Calls(), (Strings{"OneShot SFX pop", "Play BGM city"}));
  EXPECT_TRUE(eng::Haptics::TakePlayed().empty());
}

TEST_F(Sound, LevelMusicKeepsTheSameTrackAndSwitchesToAnother) {
  AudioService* s = MakeService({});
  MakeRecord();
  eng::AudioSource* bgm = s->bgmSource.Get();
  s->PlayLevelMusic(city_);
  RunFor(1);
  s->PlayLevelMusic(city_);  // the next level shares the track
  RunFor(0.5f);
  EXPECT_EQ(Calls(), (Strings{"Play BGM city"}));
  // One second plus a half: had the second call restarted the track, the time would be about 0.5.
  EXPECT_NEAR(bgm->time(), 1.5f, 0.05f);

  // The same track by name, as a level file gives it, is the same clip too.
  s->PlayLevelMusic(std::string("music_city"));
  s->PlayLevelMusic(std::string("music_city"));
  // Changing tracks records just the Play of the new clip, with no Stop for the old one.
  s->PlayLevelMusic(park_);
  EXPECT_EQ(Calls(), (Strings{"Play BGM music_city", "Play BGM park"}));
  EXPECT_EQ(bgm->clip, park_);
  EXPECT_TRUE(bgm->isPlaying());

  // A paused track is started again from the top.
  s->PlayMusic(false);
  // The same clip is left alone only while it is playing. Here it is paused, so it gets a Play,
  // where PlayMusic(true) would continue it with an UnPause.
  s->PlayLevelMusic(park_);
  EXPECT_EQ(Calls(), (Strings{"Pause BGM park", "Play BGM park"}));

  // No music: stops and leaves the source without a clip.
  s->PlayLevelMusic(std::string());
  EXPECT_EQ(Calls(), (Strings{"Stop BGM park"}));
  EXPECT_EQ(bgm->clip, nullptr);
  EXPECT_FALSE(bgm->isPlaying());
}

TEST_F(Sound, MusicOffStopsTheLevelMusicButPlayMusicStillObeysItsCaller) {
  AudioService* s = MakeService({});
  UserManager* um = MakeRecord();
  eng::AudioSource* bgm = s->bgmSource.Get();
  s->PlayLevelMusic(city_);
  um->SetBgm(false);
  s->PlayLevelMusic(park_);  // a new level while music is off
  EXPECT_EQ(Calls(), (Strings{"Play BGM city", "Stop BGM city"}));
  // With music off the source keeps its old clip, which is what PlayMusic(true) starts further
  // down.
  EXPECT_EQ(bgm->clip, city_);  // the new track was not taken
  s->PlayLevelMusic(park_);
  EXPECT_TRUE(Calls().empty());  // nothing playing, nothing to stop

  // The settings panel (or the level controller) decides for PlayMusic.
  s->PlayMusic(true);
  // The record still says music is off, yet the track plays: PlayMusic does not look at the
  // switch. It is a Play and not an UnPause because the track had been stopped, not paused.
  EXPECT_EQ(Calls(), (Strings{"Play BGM city"}));
  RunFor(1);
  s->PlayMusic(false);
  // A second spent paused must not count: the time checked below is still about 1, not 2.
  RunFor(1);
  EXPECT_FALSE(bgm->isPlaying());
  s->PlayMusic(true);  // continues where it was paused
  EXPECT_EQ(Calls(), (Strings{"Pause BGM city", "UnPause BGM city"}));
  EXPECT_TRUE(bgm->isPlaying());
  EXPECT_NEAR(bgm->time(), 1.f, 0.05f);
  s->PlayMusic(true);  // already playing: runs on
  EXPECT_TRUE(Calls().empty());
}

TEST_F(Sound, VibrationFollowsTheSwitch) {
  AudioService* s = MakeService({});
  UserManager* um = MakeRecord();
  struct Case {
    bool on;
    std::vector<HapticPreset> played;
  };
  // The same two calls run under both settings. TakePlayed empties the list at the end of a round,
  // so the empty result for the second case cannot be hidden by presets of the first.
  const Case cases[] = {{true, {HapticPreset::Selection, HapticPreset::Success}}, {false, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.on);
    um->SetVibrate(c.on);
    s->PlayVibrationTick();
    s->PlayVibrationSuccess();
    EXPECT_EQ(eng::Haptics::TakePlayed(), c.played);
  }
}

TEST_F(Sound, TheScenesServiceBindsEveryKeyToItsRecipe) {
  BuildAudioService(world_);
  AudioService* s = AudioService::Instance.Get();
  ASSERT_NE(s, nullptr);
  // Equal sizes, together with the lookup of each key below, mean that the built service has no
  // entry beyond the listed keys.
  ASSERT_EQ(s->sfxClipDict.size(), std::size(AudioService::SFXKeys::All));
  for (const char* key : AudioService::SFXKeys::All) {
    SCOPED_TRACE(key);
    // Asserted first because at() throws on a missing key.
    ASSERT_TRUE(s->sfxClipDict.count(key));
    EXPECT_EQ(s->sfxClipDict.at(key)->name(), key);
  }
  EXPECT_TRUE(s->bgmSource->loop);
}

TEST_F(Sound, SFXButtonPlaysItsKeyOnClickUntilItIsGone) {
  AudioService* s = MakeService({{"ButtonClick", pop_}, {"Horn", pick_}});
  (void)s;
  eng::GameObject* go = world_.CreateObject("Settings");
  auto* button = go->AddComponent<eng::Button>();
  auto* sfx = go->AddComponent<SFXButton>();
  // The component finds the Button on its own object; the test never assigns it.
  EXPECT_EQ(sfx->button.Get(), button);
  button->Click();
  // The key is looked up at the click, so changing it needs no new subscription. The click before
  // this played the default, ButtonClick.
  sfx->SetSFXKey("Horn");
  button->Click();
  sfx->SetSFXKey("");
  button->Click();
  EXPECT_EQ(Calls(), (Strings{"OneShot SFX pop", "OneShot SFX pick"}));
  EXPECT_TRUE(eng::Haptics::TakePlayed().empty());

  // An audible key is put back first, so that the silence after the destroy shows the click
  // handler is gone and not merely that the key has no sound.
  sfx->SetSFXKey("Horn");
  world_.Destroy(sfx);
  // Destroying takes effect during a step, so one frame passes before the click. Only the
  // SFXButton goes; the Button stays and can still be clicked.
  RunFor(kFrame);
  button->Click();
  EXPECT_TRUE(Calls().empty());
}

/*
 * Plays keyed effects through one source and the level music through another, and triggers haptic
 * patterns. Effects, level music and vibration check the player's switches themselves; PlayMusic
 * does not, so ResumeMusic checks before calling it. BuildAudioService creates the object tree and
 * fills the clip list, which Awake turns into the table that effects are looked up in.
 */
#include "game/audio/AudioService.hpp"

#include "engine/audio/Synth.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneService.hpp"
#include "engine/platform/Haptics.hpp"
#include "game/player/UserManager.hpp"

namespace game {

eng::Ref<AudioService> AudioService::Instance;

namespace {

// Clips match by name as well as by identity, so a track loaded a second time does not make
// PlayLevelMusic restart it. Two empty clips match; an empty and a real one do not.
bool SameClip(const eng::Clip& a, const eng::Clip& b) {
  if (a == b) return true;
  return a && b && a->name() == b->name();
}

}  // namespace

void AudioService::Awake() {
  eng::RegisterInstance(Instance, this, eng::InstanceStyle::Latest);
  sfxClipDict.clear();
  for (const AudioClipEntry& entry : sfxClips) {
    // A skipped entry leaves its key out of the table, so PlaySFXByKey uses the fallback for it.
    if (entry.key.empty() || !entry.clip) continue;
    sfxClipDict[entry.key] = entry.clip;  // a later entry with the same key wins
  }
}

void AudioService::PlaySFXByKey(const std::string& key) {
  // Without a player record, effects play.
  if (UserManager::Instance && !UserManager::Instance->SoundOn) return;
  eng::AudioSource* source = sfxSource.Get();
  if (!source) return;
  if (auto it = sfxClipDict.find(key); it != sfxClipDict.end() && it->second) {
    source->PlayOneShot(it->second);
    return;
  }
  if (fallbackSFX) source->PlayOneShot(fallbackSFX);
}

void AudioService::PlayLevelMusic(const eng::Clip& clip) {
  eng::AudioSource* source = bgmSource.Get();
  if (!source) return;
  // The requested clip is not kept here: the source holds on to its earlier one, and that is what
  // PlayMusic(true) would play.
  if (UserManager::Instance && !UserManager::Instance->BgmOn) {
    if (source->isPlaying()) source->Stop();
    return;
  }
  if (!clip) {
    if (source->isPlaying()) source->Stop();
    source->clip = nullptr;
    return;
  }
  if (!SameClip(source->clip, clip) || !source->isPlaying()) {
    source->clip = clip;
    source->Play();
  }
}

void AudioService::PlayLevelMusic(const std::string& trackName) {
  PlayLevelMusic(trackName.empty() ? eng::Clip() : eng::Synth::LoadSound(trackName));
}

void AudioService::PlayMusic(bool play) {
  eng::AudioSource* source = bgmSource.Get();
  if (!source) return;
  if (!play) {
    source->Pause();
  } else if (source->isPaused()) {
    // Tested before isPlaying() so that a paused track is unpaused instead of going through
    // Play().
    source->UnPause();
  } else if (!source->isPlaying() && source->clip) {
    source->Play();
  }
}

void AudioService::ResumeMusic() {
  // Unlike PlayLevelMusic, this does nothing without a player record.
  if (UserManager::Instance && UserManager::Instance->BgmOn) PlayMusic(true);
}

void AudioService::PlayButtonFeedback() {
  // Each call checks its own switch, so with effects off and vibration on the press still ticks.
  PlaySFXByKey(SFXKeys::ButtonClick);
  PlayVibrationTick();
}

void AudioService::PlayVibrationTick() {
  // Without a player record, nothing vibrates.
  if (UserManager::Instance && UserManager::Instance->VibrateOn)
    eng::Haptics::Play(eng::HapticPreset::Selection);
}

void AudioService::PlayVibrationSuccess() {
  if (UserManager::Instance && UserManager::Instance->VibrateOn)
    eng::Haptics::Play(eng::HapticPreset::Success);
}

eng::GameObject* BuildAudioService(eng::World& world, eng::GameObject* parent) {
  // Built as one tree so the service wakes with its sources and clips already in place.
  return world.Instantiate(
      [](eng::World& w, eng::GameObject* under) {
        eng::GameObject* root = w.CreateObject("AudioService", under);
        auto* service = root->AddComponent<AudioService>();
        auto* bgm = w.CreateObject("BGM", root)->AddComponent<eng::AudioSource>();
        bgm->loop = true;
        bgm->volume = 0.6f;
        auto* sfx = w.CreateObject("SFX", root)->AddComponent<eng::AudioSource>();
        service->bgmSource = bgm;
        service->sfxSource = sfx;
        // The key doubles as the sound's name, so a key added to All is bound here with no further
        // code.
        for (const char* key : AudioService::SFXKeys::All)
          service->sfxClips.push_back({key, eng::Synth::LoadSound(key)});
        return root;
      },
      parent);
}

}  // namespace game

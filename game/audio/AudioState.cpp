// The audio's part of the runner's state.
#include <nlohmann/json.hpp>

#include "engine/audio/Audio.hpp"
#include "game/audio/AudioService.hpp"

namespace game {

namespace {
bool IsSoundKey(const std::string& clip) {
  for (const char* key : AudioService::SFXKeys::All)
    if (clip == key) return true;
  return false;
}
}  // namespace

// "music" is null unless the service, its music source and a clip all exist and the source is
// playing.
void DescribeAudioState(const StateContext&, nlohmann::json& s) {
  AudioService* audio = AudioService::Instance.Get();
  eng::AudioSource* bgm = audio ? audio->bgmSource.Get() : nullptr;
  s["music"] =
      bgm && bgm->clip && bgm->isPlaying() ? nlohmann::json(bgm->clip->name()) : nlohmann::json(nullptr);
  nlohmann::json sounds = nlohmann::json::array();
  // The key test keeps out other clips, such as a music track named "music_city". An effect played
  // twice is listed twice, in event order.
  for (const auto& e : eng::AudioEngine::TakeEvents())
    if ((e.kind == eng::AudioEventKind::OneShot || e.kind == eng::AudioEventKind::Play) && IsSoundKey(e.clip))
      sounds.push_back(e.clip);
  s["sounds"] = sounds;
}

}  // namespace game

#pragma once
// The one way the game makes sound and vibration: keyed sound effects, the level music and haptic
// ticks, each honouring the player's switches in UserManager (read at every call). One per scene with
// sound, set up by the scene (two sources and the keyed clips) and destroyed with it. Main thread only.
#include <map>
#include <string>
#include <vector>

#include "engine/audio/Audio.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "game/data/StatePart.hpp"

namespace game {

class AudioService : public eng::Component {
 public:
  // The most recently created service.
  static eng::Ref<AudioService> Instance;

  // The sound keys; each constant's value is its own name.
  struct SFXKeys {
    static constexpr const char* ButtonClick = "ButtonClick";
    static constexpr const char* Success = "Success";
    static constexpr const char* Failure = "Failure";
    static constexpr const char* Coin = "Coin";
    static constexpr const char* Confetti = "Confetti";
    static constexpr const char* ClockTick = "ClockTick";
    static constexpr const char* Cancel = "Cancel";
    static constexpr const char* Pick = "Pick";
    static constexpr const char* Pop = "Pop";
    static constexpr const char* Bubble = "Bubble";
    static constexpr const char* BubbleHide = "BubbleHide";
    static constexpr const char* Horn = "Horn";
    static constexpr const char* CoinEnd = "CoinEnd";
    static constexpr const char* All[] = {ButtonClick, Success, Failure, Coin, Confetti,
                                          ClockTick,   Cancel,  Pick,    Pop,  Bubble,
                                          BubbleHide,  Horn,    CoinEnd};
  };

  struct AudioClipEntry {
    std::string key;
    eng::Clip clip;
  };

  eng::Ref<eng::AudioSource> bgmSource;          // the music; looping and volume set by the scene
  eng::Ref<eng::AudioSource> sfxSource;          // every effect, as overlapping one-shots
  std::vector<AudioClipEntry> sfxClips;          // read once, at creation
  eng::Clip fallbackSFX;                         // played for a key without a clip; may be empty
  std::map<std::string, eng::Clip> sfxClipDict;  // built from sfxClips; the table played from

  // Plays the key's clip (else the fallback) once; silent while sound effects are off.
  void PlaySFXByKey(const std::string& key);
  // Makes `clip` the level's music: nothing new while music is off (a playing track stops), an empty
  // clip stops and clears the music, the track already playing runs on without a restart.
  void PlayLevelMusic(const eng::Clip& clip);
  // The same for a music track by name ("music_city"); "" means no music.
  void PlayLevelMusic(const std::string& trackName);
  // true resumes (or starts) the music source's current clip, false pauses it; ignores the switch.
  void PlayMusic(bool play);
  // PlayMusic(true) while the music switch is on (and a player record exists): play goes on after a pause.
  void ResumeMusic();
  // The light selection tick, only while vibration is on (and a player record exists).
  void PlayVibrationTick();
  // The success pattern, under the same rule.
  void PlayVibrationSuccess();
  // A button's press: "ButtonClick" and the selection tick.
  void PlayButtonFeedback();

  // Registers as Instance and builds sfxClipDict.
  void Awake() override;
};

// The game scene's audio service as the designers set it up: an "AudioService" object with the
// children "BGM" (looping music source) and "SFX" (effects source), every key of SFXKeys bound to
// content/sounds/<key>.json, no fallback clip.
eng::GameObject* BuildAudioService(eng::World& world, eng::GameObject* parent = nullptr);

// The runner's state: the "music" playing and the effect keys played since the last state ("sounds").
void DescribeAudioState(const StateContext& context, nlohmann::json& state);

}  // namespace game

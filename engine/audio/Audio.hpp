#pragma once
// Sound playback: clips, audio sources on scene objects and the mixer underneath (SDL_mixer).
//
// Every source keeps its own playback clock, advanced once a frame by AudioEngine::Tick (the
// AudioSystem does it from the frame loop), so isPlaying() and time() read the same with a sound
// device, without one (silent mode) and in headless runs. With a device the samples also reach
// SDL_mixer channels; without one nothing is heard and everything else behaves alike.
// Every Play, PlayOneShot, Pause, UnPause and Stop call is recorded for tests and the headless runner.
// Main thread only, except TakeEvents/Events/ClearEvents, which any thread may call.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/World.hpp"

struct Mix_Chunk;

namespace eng {

// A piece of sound: mono samples in [-1, 1] at a fixed rate. Immutable once made. A clip may be made
// before its samples: its name and length are known at once, and the samples are made the first time
// anyone needs them, or ahead of that on the background worker (Prepare), so playing never waits.
// A clip keeps one copy of its sound: once the mixer plays it from 16-bit samples in the device's own
// format, the float samples are let go (a music loop of a minute is 10 MB in each form).
class AudioClip : public std::enable_shared_from_this<AudioClip> {
 public:
  using SampleMaker = std::function<std::vector<float>()>;
  // A maker in steps: each call does one bounded piece of the work and returns true while more is left;
  // after the call that returns false, `samples` holds them.
  using SampleSteps = std::function<bool(std::vector<float>& samples)>;
  AudioClip(std::string name, std::vector<float> samples, int sampleRate = 44100);
  // Samples made later by `make`, which must give `sampleCount` samples (it is padded or cut to that).
  AudioClip(std::string name, size_t sampleCount, int sampleRate, SampleMaker make);
  // The same, made in steps: the background worker runs one step at a time (between frames in a build
  // without threads), and anyone who needs the samples sooner finishes the rest.
  AudioClip(std::string name, size_t sampleCount, int sampleRate, SampleSteps steps);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  // Makes them first if need be (on this thread, or waits for the worker that is making them). Once the
  // clip has reached the mixer they are read back from the mixer's 16-bit copy (main thread only then),
  // so they are the 16-bit values (what is heard) and are held beside it until the next device opening.
  const std::vector<float>& samples() const;
  // The samples are there; never blocks.
  bool ready() const { return ready_.load(std::memory_order_acquire); }
  // Starts making the samples on the background worker, a step at a time; nothing when they are there
  // or on their way.
  void Prepare();
  // One step of making the samples (any thread); false once they are ready.
  bool MakeStep();
  int sampleRate() const { return sampleRate_; }
  // Seconds.
  float length() const { return sampleRate_ > 0 ? float(sampleCount_) / float(sampleRate_) : 0.f; }
  // Largest absolute sample value.
  float Peak() const;
  // The clip as a 16-bit mono PCM WAV file image.
  std::vector<uint8_t> EncodeWav() const;
  // Writes EncodeWav() to `path`; false with `error` set when the file cannot be written.
  bool SaveWav(const std::string& path, std::string* error = nullptr) const;

  // The mixer's copy in the open device's format, made on first use; null in silent mode and while
  // the samples are not ready (Prepare has then been called).
  Mix_Chunk* Chunk();
  // Bytes the clip holds for its sound: its float samples and the mixer's copy made from them.
  size_t Bytes() const;

 private:
  void Make() const;
  void Finish() const;           // with making_ held
  void TakeBackSamples() const;  // samples_ again from pcm_ once they were let go (main thread)
  std::string name_;
  mutable std::vector<float> samples_;
  size_t sampleCount_;
  int sampleRate_;
  mutable SampleSteps steps_;
  mutable std::mutex making_;  // held by whoever runs a step
  mutable std::atomic<bool> ready_{false};
  std::atomic<bool> queued_{false};
  Mix_Chunk* chunk_ = nullptr;
  std::vector<int16_t> pcm_;      // what chunk_ plays when it was made straight from the samples
  int pcmChannels_ = 0;           // interleaved channels of pcm_ (each the same sample)
  mutable bool inMixer_ = false;  // samples_ let go: pcm_ holds the sound
  uint64_t chunkDevice_ = 0;      // the device opening the chunk was made for
};

using Clip = std::shared_ptr<AudioClip>;

// A clip of silence, e.g. the stand-in for a recipe that could not be read.
Clip MakeSilentClip(const std::string& name, float seconds = 0.1f);

enum class AudioEventKind { Play, OneShot, Pause, UnPause, Stop };
const char* ToString(AudioEventKind kind);

// One recorded call on an audio source.
struct AudioEvent {
  std::string source;  // name of the source's object
  std::string clip;    // the clip played (Play, OneShot) or the source's clip; empty when none
  AudioEventKind kind = AudioEventKind::Play;
  float volume = 1;   // effective volume of a Play or OneShot (0 when muted)
  bool loop = false;  // Play only: whether the clip loops
  double time = 0;    // AudioEngine::Clock() when the call was made
};

class AudioEngine {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kMixChannels = 64;

  // headless: never opens a device. Otherwise opens 44100 Hz stereo; when that fails logs one
  // warning and runs silent. Always true. Calling it again first shuts the previous opening down.
  // inBackground: the device is opened on a thread of its own (probing a machine without a sound
  // card takes a tenth of a second); the game runs silent until a later Tick sees it open, and sounds
  // started meanwhile then reach the speakers.
  static bool Initialize(bool headless, bool inBackground = false);
  // A device is open or being opened: clips are worth preparing.
  static bool audible();
  // Stops every channel and closes the device. Sources keep their clocks.
  static void Shutdown();
  // True when no device is open (headless, no sound device, or never initialised).
  static bool silent();
  static bool headless();
  // Advances every playing source by `realSeconds`; a non-looping clip ends after its length.
  static void Tick(float realSeconds);
  // Seconds ticked since the program started (stands still while the app is paused).
  static double Clock();
  // Pauses or resumes every channel of the device (the app going to the background). Clocks stop too.
  static void SetAppPaused(bool paused);

  // Recorded calls since the last TakeEvents, oldest first (the newest 10000 are kept). Thread-safe.
  static std::vector<AudioEvent> TakeEvents();
  static std::vector<AudioEvent> Events();
  static void ClearEvents();
  static void Record(AudioEvent event);
  // Whether calls are recorded (on by default). The window has no runner to read them: it turns this
  // off, so a long play does not fill the list.
  static void KeepEvents(bool keep);

  // Number of sounds currently playing (main clips and one-shots), paused ones excluded.
  static int PlayingCount();

 private:
  // Takes over a device opened in the background once its thread is done (main thread).
  static void FinishOpening();
};

// Plays clips from a scene object. Its main clip (Play) may loop; one-shots overlap freely.
class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  Clip clip;          // what Play() plays
  bool loop = false;  // read when Play() starts
  float volume = 1;   // 0..1; applies at once, also to running one-shots
  bool mute = false;  // keeps playing, unheard
  bool playOnAwake = false;

  // Plays `clip` from the start (restarting it when it already plays).
  void Play();
  // Pauses the main clip and every one-shot; UnPause resumes them where they were.
  void Pause();
  void UnPause();
  // Stops the main clip and every one-shot.
  void Stop();
  // Plays `c` once over anything else this source plays, at volume * volumeScale.
  void PlayOneShot(Clip c, float volumeScale = 1);

  // True while the main clip or a one-shot plays and the source is not paused.
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Playback position of the main clip in seconds (wraps when looping); 0 when it does not play.
  float time() const;

  void Awake() override;
  void OnDisable() override;

 private:
  struct Voice {
    Clip clip;
    float position = 0;  // seconds
    float volumeScale = 1;
    bool loop = false;
    int channel = -1;
    bool waiting = false;  // to start on the mixer once the device is open and the clip ready
    uint64_t token = 0;    // the channel still belongs to this voice while the mixer's owner is this token
  };
  friend class AudioEngine;
  void Advance(float seconds);
  void StartVoice(Voice& v);
  void StartOnMixer(Voice& v);
  void StartWaitingVoices();
  void HaltVoice(Voice& v);
  void ReleaseVoice(Voice& v);
  void ApplyVolume(Voice& v) const;
  void Cut();  // stops everything without recording
  float EffectiveVolume(float scale) const;

  bool hasMain_ = false;
  Voice main_;
  std::vector<Voice> shots_;
  bool paused_ = false;
};

// Ticks the audio clocks at the start of every frame by the frame's real step. Add it to the world:
// world.AddSystem(&audioSystem).
class AudioSystem : public WorldSystem {
 public:
  void BeginFrame(World& world) override;
  // Pauses every channel while the app is in the background and resumes them when it returns.
  void ApplicationPause(World& world, bool paused) override;
};

}  // namespace eng

#include "engine/audio/Audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <type_traits>

#include "engine/core/BackgroundWork.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"

namespace eng {
namespace {

// SDL_mixer's calls. On the desktop the library (and the dozens of codec, synthesiser and sound-server
// libraries it pulls in) is loaded when a sound device is first opened, on the thread that opens it,
// so a headless run never loads it and a window's start does not wait for it. The browser build links
// it in.
struct MixerApi {
  int (*OpenAudio)(int, Uint16, int, int) = nullptr;
  void (*CloseAudio)() = nullptr;
  int (*AllocateChannels)(int) = nullptr;
  int (*QuerySpec)(int*, Uint16*, int*) = nullptr;
  Mix_Chunk* (*QuickLoad_RAW)(Uint8*, Uint32) = nullptr;
  Mix_Chunk* (*LoadWAV_RW)(SDL_RWops*, int) = nullptr;
  void (*FreeChunk)(Mix_Chunk*) = nullptr;
  int (*HaltChannel)(int) = nullptr;
  void (*Pause)(int) = nullptr;
  void (*Resume)(int) = nullptr;
  int (*Volume)(int, int) = nullptr;
  int (*PlayChannelTimed)(int, Mix_Chunk*, int, int) = nullptr;
};

MixerApi mix;  // filled once by LoadMixer, before any device is open; read-only after

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

// Any thread; the first call loads the library. Empty when ready, else what went wrong.
const std::string& LoadMixer() {
  static const std::string error = [] {
    void* lib = dlopen(kMixerLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = dlerror();
      return Str("cannot load ", kMixerLibrary, ": ", why ? why : "not found");
    }
    std::string missing;
    auto bind = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      if (!fn) missing += missing.empty() ? name : Str(", ", name);
    };
    MixerApi api;
    bind(api.OpenAudio, "Mix_OpenAudio");
    bind(api.CloseAudio, "Mix_CloseAudio");
    bind(api.AllocateChannels, "Mix_AllocateChannels");
    bind(api.QuerySpec, "Mix_QuerySpec");
    bind(api.QuickLoad_RAW, "Mix_QuickLoad_RAW");
    bind(api.LoadWAV_RW, "Mix_LoadWAV_RW");
    bind(api.FreeChunk, "Mix_FreeChunk");
    bind(api.HaltChannel, "Mix_HaltChannel");
    bind(api.Pause, "Mix_Pause");
    bind(api.Resume, "Mix_Resume");
    bind(api.Volume, "Mix_Volume");
    bind(api.PlayChannelTimed, "Mix_PlayChannelTimed");
    if (!missing.empty()) return Str(kMixerLibrary, " lacks ", missing);
    mix = api;
    return std::string();
  }();
  return error;
}
#else
const std::string& LoadMixer() {
  static const std::string error = [] {
    mix = {&Mix_OpenAudio,     &Mix_CloseAudio, &Mix_AllocateChannels, &Mix_QuerySpec,
           &Mix_QuickLoad_RAW, &Mix_LoadWAV_RW, &Mix_FreeChunk,        &Mix_HaltChannel,
           &Mix_Pause,         &Mix_Resume,     &Mix_Volume,           &Mix_PlayChannelTimed};
    return std::string();
  }();
  return error;
}
#endif

constexpr size_t kMaxEvents = 10000;

// What the thread that opens the device hands back.
struct Opening {
  SDL_Thread* thread = nullptr;  // an SDL thread, so SDL frees what it keeps per thread when it ends
  std::atomic<bool> done{false};
  bool ok = false;  // written by the thread before done
  std::string error;
  int channels = 0, freq = 0, chans = 0;
};

struct EngineState {
  bool headless = false;
  bool deviceOpen = false;
  std::unique_ptr<Opening> opening;  // a device being opened in the background
  bool audioSubsystem = false;
  bool appPaused = false;
  std::atomic<double> clock{0};   // read by Record on any thread
  uint64_t deviceGeneration = 0;  // bumps at every device opening, so stale chunks are remade
  uint64_t nextToken = 1;
  std::vector<uint64_t> channelOwner;  // token of the voice that last started on each channel
  std::vector<AudioSource*> sources;   // every live source, main thread only
};

EngineState& State() {
  static EngineState s;
  return s;
}

std::mutex& EventMutex() {
  static std::mutex m;
  return m;
}
std::deque<AudioEvent>& EventList() {
  static std::deque<AudioEvent> list;
  return list;
}

void PutLE16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v & 0xff));
  out.push_back(uint8_t(v >> 8));
}
void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t((v >> (8 * i)) & 0xff));
}

bool OwnsChannel(int channel, uint64_t token) {
  auto& s = State();
  return s.deviceOpen && channel >= 0 && size_t(channel) < s.channelOwner.size() &&
         s.channelOwner[size_t(channel)] == token;
}

}  // namespace

// ---------------------------------------------------------------- AudioClip

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : name_(std::move(name)),
      samples_(std::move(samples)),
      sampleCount_(samples_.size()),
      sampleRate_(sampleRate) {
  ready_.store(true, std::memory_order_release);
}

AudioClip::AudioClip(std::string name, size_t sampleCount, int sampleRate, SampleMaker make)
    : AudioClip(std::move(name), sampleCount, sampleRate,
                SampleSteps([make = std::move(make)](std::vector<float>& out) {
                  if (make) out = make();
                  return false;
                })) {}

AudioClip::AudioClip(std::string name, size_t sampleCount, int sampleRate, SampleSteps steps)
    : name_(std::move(name)), sampleCount_(sampleCount), sampleRate_(sampleRate), steps_(std::move(steps)) {}

AudioClip::~AudioClip() {
  // Mix_FreeChunk halts any channel still playing it.
  if (chunk_) mix.FreeChunk(chunk_);
}

void AudioClip::Finish() const {
  steps_ = nullptr;
  samples_.resize(sampleCount_, 0.f);
  ready_.store(true, std::memory_order_release);
}

void AudioClip::Make() const {
  std::lock_guard lock(making_);
  if (ready()) return;
  while (steps_ && steps_(samples_)) {
  }
  Finish();
}

bool AudioClip::MakeStep() {
  std::lock_guard lock(making_);
  if (ready()) return false;
  if (steps_ && steps_(samples_)) return true;
  Finish();
  return false;
}

const std::vector<float>& AudioClip::samples() const {
  if (!ready()) Make();
  if (inMixer_) TakeBackSamples();
  return samples_;
}

void AudioClip::TakeBackSamples() const {
  if (!inMixer_) return;
  const size_t step = size_t(std::max(1, pcmChannels_));
  samples_.resize(pcm_.size() / step);
  for (size_t i = 0; i < samples_.size(); ++i) samples_[i] = float(pcm_[i * step]) / 32767.f;
  inMixer_ = false;
}

size_t AudioClip::Bytes() const {
  return samples_.capacity() * sizeof(float) + pcm_.capacity() * sizeof(int16_t);
}

void AudioClip::Prepare() {
  if (ready() || queued_.exchange(true)) return;
  std::weak_ptr<AudioClip> self = weak_from_this();
  if (self.expired()) {  // not owned by a shared_ptr: nobody could hold it for the worker
    Make();
    return;
  }
  // The clip is held only while a step runs: one dropped meanwhile ends the job.
  BackgroundWork::PostSteps(
      [self] {
        auto clip = self.lock();
        return clip && clip->MakeStep();
      },
      "sound " + name_);
}

float AudioClip::Peak() const {
  float peak = 0;
  for (float v : samples()) peak = std::max(peak, std::fabs(v));
  return peak;
}

std::vector<uint8_t> AudioClip::EncodeWav() const {
  const auto& samples = this->samples();
  const uint32_t dataBytes = uint32_t(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  for (char c : std::string("RIFF")) out.push_back(uint8_t(c));
  PutLE32(out, 36 + dataBytes);
  for (char c : std::string("WAVEfmt ")) out.push_back(uint8_t(c));
  PutLE32(out, 16);
  PutLE16(out, 1);  // PCM
  PutLE16(out, 1);  // mono
  PutLE32(out, uint32_t(sampleRate_));
  PutLE32(out, uint32_t(sampleRate_) * 2);
  PutLE16(out, 2);
  PutLE16(out, 16);
  for (char c : std::string("data")) out.push_back(uint8_t(c));
  PutLE32(out, dataBytes);
  for (float v : samples) {
    const float clamped = std::clamp(v, -1.f, 1.f);
    PutLE16(out, uint16_t(int16_t(std::lround(clamped * 32767.f))));
  }
  return out;
}

bool AudioClip::SaveWav(const std::string& path, std::string* error) const {
  const auto bytes = EncodeWav();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  if (!(ok && closed)) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

Mix_Chunk* AudioClip::Chunk() {
  auto& s = State();
  if (!s.deviceOpen || sampleCount_ == 0) return nullptr;
  if (!ready()) {
    Prepare();
    return nullptr;
  }
  if (chunk_ && chunkDevice_ == s.deviceGeneration) return chunk_;
  if (chunk_) {
    mix.FreeChunk(chunk_);
    chunk_ = nullptr;
  }
  TakeBackSamples();  // a new device opening: made again from the sound the last one played
  std::vector<int16_t>().swap(pcm_);
  pcmChannels_ = 0;
  int freq = 0, chans = 0;
  Uint16 format = 0;
  mix.QuerySpec(&freq, &format, &chans);
  if (freq == sampleRate_ && format == AUDIO_S16SYS && (chans == 1 || chans == 2)) {
    // The device's own format: one pass, and the mixer plays our buffer as it is.
    pcm_.resize(samples_.size() * size_t(chans));
    pcmChannels_ = chans;
    for (size_t i = 0; i < samples_.size(); ++i) {
      const float v = std::clamp(samples_[i], -1.f, 1.f) * 32767.f;
      const auto q = int16_t(v >= 0 ? v + 0.5f : v - 0.5f);
      for (int c = 0; c < chans; ++c) pcm_[i * size_t(chans) + size_t(c)] = q;
    }
    chunk_ = mix.QuickLoad_RAW(reinterpret_cast<Uint8*>(pcm_.data()), Uint32(pcm_.size() * sizeof(int16_t)));
    if (chunk_) {
      // The mixer's copy is the sound now: the floats go (read back from it if anyone asks).
      std::vector<float>().swap(samples_);
      inMixer_ = true;
    }
  } else {
    // Through an in-memory WAV so SDL_mixer converts to whatever format the device settled on.
    auto bytes = EncodeWav();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    chunk_ = rw ? mix.LoadWAV_RW(rw, 1) : nullptr;
  }
  if (!chunk_) {
    std::vector<int16_t>().swap(pcm_);
    pcmChannels_ = 0;
    Log::Warning(Str("Audio clip ", name_, " cannot reach the mixer: ", SDL_GetError()));
    return nullptr;
  }
  chunkDevice_ = s.deviceGeneration;
  return chunk_;
}

Clip MakeSilentClip(const std::string& name, float seconds) {
  const size_t n = size_t(std::max(0.f, seconds) * float(AudioEngine::kSampleRate));
  return std::make_shared<AudioClip>(name, std::vector<float>(n, 0.f), AudioEngine::kSampleRate);
}

const char* ToString(AudioEventKind kind) {
  switch (kind) {
    case AudioEventKind::Play:
      return "Play";
    case AudioEventKind::OneShot:
      return "OneShot";
    case AudioEventKind::Pause:
      return "Pause";
    case AudioEventKind::UnPause:
      return "UnPause";
    case AudioEventKind::Stop:
      return "Stop";
  }
  return "?";
}

// ---------------------------------------------------------------- AudioEngine

namespace {

void GoSilent(const std::string& reason) {
  Log::Warning(Str("No sound device: the game runs silent (", reason, ")"));
}

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// ALSA's own error lines, which it prints to standard error when it finds no sound card.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card, ALSA prints a dozen lines of its configuration errors while SDL probes it,
// before the game's own one-line notice. SDL loads the library at run time: load the same library
// first (it stays loaded, so the handler holds when SDL loads it) and hand ALSA a handler that keeps
// quiet. Nothing happens where the library is not installed.
void QuietAlsa() {
  static const bool done = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return false;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(&IgnoreAlsaError);
    return set != nullptr;
  }();
  (void)done;
}
#else
void QuietAlsa() {}
#endif

// Any thread: SDL's audio and the mixer, at 44100 Hz stereo.
void OpenDevice(Opening& o) {
  QuietAlsa();
  if (const std::string& missing = LoadMixer(); !missing.empty()) {
    o.error = missing;
  } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    o.error = SDL_GetError();
  } else if (mix.OpenAudio(AudioEngine::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
    o.error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  } else {
    o.ok = true;
    o.channels = mix.AllocateChannels(AudioEngine::kMixChannels);
    Uint16 format = 0;
    mix.QuerySpec(&o.freq, &format, &o.chans);
  }
  o.done.store(true, std::memory_order_release);
}

}  // namespace

void AudioEngine::FinishOpening() {
  auto& s = State();
  if (!s.opening || !s.opening->done.load(std::memory_order_acquire)) return;
  std::unique_ptr<Opening> o = std::move(s.opening);
  if (o->thread) SDL_WaitThread(o->thread, nullptr);
  if (!o->ok) {
    GoSilent(o->error);
    return;
  }
  s.audioSubsystem = true;
  s.deviceOpen = true;
  ++s.deviceGeneration;
  s.channelOwner.assign(size_t(std::max(o->channels, 0)), 0);
  // Voices that were playing before the device opened start on the mixer now.
  for (AudioSource* src : s.sources) {
    if (src->hasMain_) {
      src->main_.channel = -1;
      src->main_.waiting = true;
    }
    for (auto& v : src->shots_) {
      v.channel = -1;
      v.waiting = true;
    }
  }
  Log::Info("Audio open: ", o->freq, " Hz, ", o->chans, " channels, ", o->channels, " mixer channels");
}

bool AudioEngine::Initialize(bool headless, bool inBackground) {
  auto& s = State();
  if (s.deviceOpen || s.audioSubsystem || s.opening) Shutdown();
  s.headless = headless;
  s.appPaused = false;
  if (headless) return true;
  s.opening = std::make_unique<Opening>();
  if (inBackground) {
    auto run = [](void* data) {
      OpenDevice(*static_cast<Opening*>(data));
      return 0;
    };
    s.opening->thread = SDL_CreateThread(run, "audio-open", s.opening.get());
    if (!s.opening->thread) OpenDevice(*s.opening);  // no thread to spare: open it here
    FinishOpening();
  } else {
    OpenDevice(*s.opening);
    FinishOpening();
  }
  return true;
}

bool AudioEngine::audible() {
  auto& s = State();
  return s.deviceOpen || s.opening != nullptr;
}

void AudioEngine::Shutdown() {
  auto& s = State();
  if (s.opening) {
    if (s.opening->thread) SDL_WaitThread(s.opening->thread, nullptr);
    s.opening->error = "shut down";
    if (s.opening->ok) {
      mix.CloseAudio();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    s.opening.reset();
  }
  if (s.deviceOpen) {
    mix.HaltChannel(-1);
    mix.CloseAudio();
    s.deviceOpen = false;
    s.channelOwner.clear();
  }
  if (s.audioSubsystem) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.audioSubsystem = false;
  }
  s.appPaused = false;
}

bool AudioEngine::silent() { return !State().deviceOpen; }
bool AudioEngine::headless() { return State().headless; }

void AudioEngine::Tick(float realSeconds) {
  auto& s = State();
  FinishOpening();
  if (s.appPaused || realSeconds <= 0) return;
  s.clock.store(s.clock.load() + realSeconds);
  // Copy: a source may not vanish during Advance, but keep the walk independent of the list.
  const auto sources = s.sources;
  for (AudioSource* src : sources) src->Advance(realSeconds);
  if (s.deviceOpen)
    for (AudioSource* src : sources) src->StartWaitingVoices();
}

void AudioEngine::SetAppPaused(bool paused) {
  auto& s = State();
  if (s.appPaused == paused) return;
  s.appPaused = paused;
  if (!s.deviceOpen) return;
  if (paused) {
    mix.Pause(-1);
  } else {
    // Resume only what no source holds paused.
    for (AudioSource* src : s.sources) {
      if (src->paused_) continue;
      if (src->hasMain_ && OwnsChannel(src->main_.channel, src->main_.token)) mix.Resume(src->main_.channel);
      for (auto& v : src->shots_)
        if (OwnsChannel(v.channel, v.token)) mix.Resume(v.channel);
    }
  }
}

std::vector<AudioEvent> AudioEngine::TakeEvents() {
  std::lock_guard<std::mutex> lock(EventMutex());
  std::vector<AudioEvent> out(EventList().begin(), EventList().end());
  EventList().clear();
  return out;
}

std::vector<AudioEvent> AudioEngine::Events() {
  std::lock_guard<std::mutex> lock(EventMutex());
  return {EventList().begin(), EventList().end()};
}

void AudioEngine::ClearEvents() {
  std::lock_guard<std::mutex> lock(EventMutex());
  EventList().clear();
}

double AudioEngine::Clock() { return State().clock.load(); }

namespace {
std::atomic<bool> gKeepEvents{true};
}

void AudioEngine::KeepEvents(bool keep) {
  gKeepEvents.store(keep);
  if (!keep) ClearEvents();
}

void AudioEngine::Record(AudioEvent event) {
  if (!gKeepEvents.load()) return;
  event.time = State().clock.load();
  std::lock_guard<std::mutex> lock(EventMutex());
  auto& list = EventList();
  list.push_back(std::move(event));
  while (list.size() > kMaxEvents) list.pop_front();
}

int AudioEngine::PlayingCount() {
  int n = 0;
  for (AudioSource* src : State().sources) {
    if (src->paused_) continue;
    n += (src->hasMain_ ? 1 : 0) + int(src->shots_.size());
  }
  return n;
}

// ---------------------------------------------------------------- AudioSource

AudioSource::AudioSource() { State().sources.push_back(this); }

AudioSource::~AudioSource() {
  Cut();
  auto& list = State().sources;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void AudioSource::Awake() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Cut(); }

float AudioSource::EffectiveVolume(float scale) const {
  return mute ? 0.f : std::clamp(volume, 0.f, 1.f) * std::max(scale, 0.f);
}

void AudioSource::ApplyVolume(Voice& v) const {
  if (!OwnsChannel(v.channel, v.token)) return;
  const float vol = std::clamp(EffectiveVolume(v.volumeScale), 0.f, 1.f);
  mix.Volume(v.channel, int(std::lround(vol * MIX_MAX_VOLUME)));
}

void AudioSource::StartVoice(Voice& v) {
  auto& s = State();
  v.token = s.nextToken++;
  v.channel = -1;
  v.waiting = false;
  if (!v.clip || (!s.deviceOpen && !s.opening)) return;
  v.waiting = true;
  StartOnMixer(v);
}

void AudioSource::StartOnMixer(Voice& v) {
  auto& s = State();
  if (!s.deviceOpen || !v.clip) return;
  Mix_Chunk* chunk = v.clip->Chunk();
  if (!chunk) {
    // Still being made on the worker: the voice keeps its clock and starts when the clip is ready.
    v.waiting = v.clip->ready() ? false : v.waiting;
    return;
  }
  v.waiting = false;
  const int channel = mix.PlayChannelTimed(-1, chunk, v.loop ? -1 : 0, -1);
  if (channel < 0) {
    Log::Warning(Str("Audio: no free mixer channel for ", v.clip->name(), " on ", gameObject().name));
    return;
  }
  if (size_t(channel) >= s.channelOwner.size()) s.channelOwner.resize(size_t(channel) + 1, 0);
  s.channelOwner[size_t(channel)] = v.token;
  v.channel = channel;
  ApplyVolume(v);
  if (s.appPaused || paused_) mix.Pause(channel);
}

void AudioSource::StartWaitingVoices() {
  auto start = [this](Voice& v) {
    if (!v.waiting) return;
    if (v.clip->ready())
      StartOnMixer(v);
    else
      v.clip->Prepare();  // made before any device was there to prepare it for
  };
  if (hasMain_) start(main_);
  for (auto& v : shots_) start(v);
}

void AudioSource::HaltVoice(Voice& v) {
  v.waiting = false;
  if (OwnsChannel(v.channel, v.token)) {
    mix.HaltChannel(v.channel);
    State().channelOwner[size_t(v.channel)] = 0;
  }
  v.channel = -1;
}

void AudioSource::ReleaseVoice(Voice& v) {
  v.waiting = false;
  // The mixer lags the clock by its buffer; let the channel run out on its own.
  if (OwnsChannel(v.channel, v.token)) State().channelOwner[size_t(v.channel)] = 0;
  v.channel = -1;
}

void AudioSource::Cut() {
  if (hasMain_) HaltVoice(main_);
  for (auto& v : shots_) HaltVoice(v);
  hasMain_ = false;
  main_ = {};
  shots_.clear();
  paused_ = false;
}

void AudioSource::Play() {
  AudioEngine::Record({gameObject().name, clip ? clip->name() : std::string(), AudioEventKind::Play,
                       EffectiveVolume(1), loop});
  if (hasMain_) HaltVoice(main_);
  hasMain_ = false;
  main_ = {};
  // Playing resumes a paused source as a whole, as a fresh start does.
  if (paused_) {
    paused_ = false;
    for (auto& v : shots_)
      if (OwnsChannel(v.channel, v.token)) mix.Resume(v.channel);
  }
  if (!clip || clip->length() <= 0) return;
  main_.clip = clip;
  main_.loop = loop;
  hasMain_ = true;
  StartVoice(main_);
}

void AudioSource::PlayOneShot(Clip c, float volumeScale) {
  if (!c) {
    Log::Warning(Str("PlayOneShot on ", gameObject().name, " was given no clip"));
    return;
  }
  AudioEngine::Record(
      {gameObject().name, c->name(), AudioEventKind::OneShot, EffectiveVolume(volumeScale), false});
  if (c->length() <= 0) return;
  Voice v;
  v.clip = std::move(c);
  v.volumeScale = volumeScale;
  StartVoice(v);
  if (paused_ && OwnsChannel(v.channel, v.token)) mix.Pause(v.channel);
  shots_.push_back(std::move(v));
}

void AudioSource::Pause() {
  AudioEngine::Record(
      {gameObject().name, clip ? clip->name() : std::string(), AudioEventKind::Pause, 0, false});
  if (paused_) return;
  paused_ = true;
  if (hasMain_ && OwnsChannel(main_.channel, main_.token)) mix.Pause(main_.channel);
  for (auto& v : shots_)
    if (OwnsChannel(v.channel, v.token)) mix.Pause(v.channel);
}

void AudioSource::UnPause() {
  AudioEngine::Record(
      {gameObject().name, clip ? clip->name() : std::string(), AudioEventKind::UnPause, 0, false});
  if (!paused_) return;
  paused_ = false;
  if (State().appPaused) return;
  if (hasMain_ && OwnsChannel(main_.channel, main_.token)) mix.Resume(main_.channel);
  for (auto& v : shots_)
    if (OwnsChannel(v.channel, v.token)) mix.Resume(v.channel);
}

void AudioSource::Stop() {
  AudioEngine::Record(
      {gameObject().name, clip ? clip->name() : std::string(), AudioEventKind::Stop, 0, false});
  Cut();
}

bool AudioSource::isPlaying() const { return !paused_ && (hasMain_ || !shots_.empty()); }

float AudioSource::time() const {
  if (!hasMain_) return 0;
  return main_.position;
}

void AudioSource::Advance(float seconds) {
  if (paused_) return;
  if (hasMain_) {
    const float len = main_.clip->length();
    main_.position += seconds;
    if (main_.loop) {
      main_.position = std::fmod(main_.position, len);
    } else if (main_.position >= len) {
      ReleaseVoice(main_);
      hasMain_ = false;
      main_ = {};
    }
    if (hasMain_) ApplyVolume(main_);
  }
  for (auto& v : shots_) {
    v.position += seconds;
    if (v.position >= v.clip->length())
      ReleaseVoice(v);
    else
      ApplyVolume(v);
  }
  std::erase_if(shots_, [](const Voice& v) { return v.position >= v.clip->length(); });
}

// ---------------------------------------------------------------- AudioSystem

void AudioSystem::BeginFrame(World& world) { AudioEngine::Tick(world.time().unscaledDeltaTime); }

void AudioSystem::ApplicationPause(World&, bool paused) { AudioEngine::SetAppPaused(paused); }

}  // namespace eng

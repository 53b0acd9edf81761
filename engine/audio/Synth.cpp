/*
 * Turns JSON sound recipes into clips of float samples: effects built from free voices, or looping
 * music built from tracks of notes. ReadScore checks a recipe through one Reader and flattens it
 * into a SynthScore, a list of VoiceSpec with a length and a volume. SynthJob then adds the voices
 * one after another with VoiceRun, applies the volume and tames the peak, in steps of bounded work
 * so a background worker can do it. Synth::Load ties this to files: it keeps clips by path in a
 * mutex-guarded map and finished samples in the disk cache, while Render and Job use neither.
 */
#include "engine/audio/Synth.hpp"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

#include "engine/core/Content.hpp"
#include "engine/core/DiskCache.hpp"
#include "engine/core/Log.hpp"

namespace eng {
namespace {

using nlohmann::json;

constexpr float kPi = 3.14159265358979f;
// A mix that peaks above this is scaled down to it at the end of SynthJob; a quieter one is left
// at its own level.
constexpr float kMaxPeak = 0.9f;
constexpr float kMaxEffectSeconds = 10;
constexpr float kMaxMusicSeconds = 60;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// Attack, decay and release are seconds, sustain is a level from 0 to 1. VoiceRun divides by the
// three times, so none of them may be zero when a voice gets there; Reader::Shape raises small
// ones.
struct Envelope {
  float attack = 0.005f, decay = 0.05f, sustain = 0.7f, release = 0.05f;
};

// Times are in seconds and frequencies in hertz. The duration leaves out the release, which sounds
// after it, so a voice lasts duration + env.release.
struct VoiceSpec {
  Wave wave = Wave::Sine;
  float freq = 440;
  float slideTo = 0;  // 0: no glide
  // 0 makes the glide last for the whole duration.
  float slideTime = 0;
  float start = 0;
  float duration = 0.1f;
  Envelope env;
  float volume = 0.5f;
  // The rate is in cycles a second, the depth in semitones to either side, and the delay in
  // seconds from the start of the voice.
  float vibRate = 0, vibDepth = 0, vibDelay = 0;
  // The share of a square wave's period spent at the high level.
  float duty = 0.5f;
  // Cutoff frequencies; 0 switches the filter off.
  float lowpass = 0, highpass = 0;
  uint32_t seed = 1;
};

// Small deterministic generator for noise.
struct Lcg {
  uint32_t state;
  explicit Lcg(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
  float Next() {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat quickly, so the top 24 are used; that many also fit
    // a float exactly. The result runs from -1 up to just below 1.
    return float(state >> 8) / float(1u << 24) * 2.f - 1.f;
  }
};

// Scrambles two numbers into one seed, so that neighbouring voices, tracks and notes get unrelated
// noise while the same recipe gives the same samples on each run. The order of the arguments
// matters.
uint32_t Mix(uint32_t a, uint32_t b) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

// Correction that rounds off a waveform's jump to soften aliasing. `t` is the phase and `dt` the
// phase step: within one step after the wrap it rises from -1 to 0, within one step before it from
// 0 to 1, elsewhere it is 0. Added to a jump from -1 to 1 it brings both sides of the edge to 0;
// subtract it for a downward jump.
float PolyBlep(float t, float dt) {
  if (dt <= 0) return 0;
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.f;
  }
  if (t > 1.f - dt) {
    t = (t - 1.f) / dt;
    return t * t + t + t + 1.f;
  }
  return 0;
}

// One period of a sine, with a guard entry so lookups can interpolate without wrapping.
constexpr int kSineBits = 12;
constexpr int kSineSize = 1 << kSineBits;
const float* SineTable() {
  // Built on the first call; the language makes that initialisation happen once even with several
  // threads, and the pointer handed out stays valid as the table is not changed again.
  static const auto table = [] {
    std::vector<float> t(kSineSize + 1);
    for (int i = 0; i <= kSineSize; ++i)
      t[size_t(i)] = float(std::sin(2.0 * 3.14159265358979323846 * i / kSineSize));
    return t;
  }();
  return table.data();
}

// sin(2 pi phase) for phase in [0, 1).
inline float SineAt(const float* table, float phase) {
  const float x = phase * float(kSineSize);
  // The clamp keeps i + 1 within the guard entry. Phase 0.25 gives x = 1024, exactly the top of
  // the sine.
  const int i = std::min(int(x), kSineSize - 1);
  const float f = x - float(i);
  return table[i] + (table[i + 1] - table[i]) * f;
}

// The frequency changes smoothly (glides, vibrato); it is worked out every this many samples and held
// in between, far finer than an ear can follow.
constexpr size_t kControlSamples = 16;

// One voice added into a mix a stretch at a time (the background worker makes a clip in bounded
// steps); the samples are the same however the voice is cut up. With `wrap`, samples past the end
// continue at the start (music loops).
class VoiceRun {
 public:
  // Works out here what stays constant over the voice, so the sample loop is spared the divisions
  // and exponentials. A low-pass factor of 1 lets the signal through unchanged, and a high-pass
  // factor of 0 makes Render skip that filter.
  explicit VoiceRun(const VoiceSpec& v)
      : v_(v),
        sine_(SineTable()),
        first_(size_t(std::lround(v.start * kSr))),
        count_(size_t(std::ceil((v.duration + v.env.release) * kSr))),
        rng_(v.seed),
        lpA_(v.lowpass > 0 ? 1.f - std::exp(-2.f * kPi * v.lowpass / kSr) : 1.f),
        hpA_(v.highpass > 0 ? 1.f - std::exp(-2.f * kPi * v.highpass / kSr) : 0.f),
        slideTime_(v.slideTime > 0 ? v.slideTime : v.duration),
        invAttack_(1.f / v.env.attack),
        invDecay_(1.f / v.env.decay),
        invRelease_(1.f / v.env.release),
        releaseFrom_(Level(v.duration)),
        vibStep_(v.vibRate / kSr),  // vibrato phase per sample
        f_(v.freq) {
    // Noise is drawn as a line between two random values, so both must exist before the first
    // sample.
    noisePrev_ = rng_.Next();
    noiseNext_ = rng_.Next();
  }

  // Samples this voice takes in all.
  size_t length() const { return count_; }
  bool done() const { return i_ >= count_; }

  // Adds up to `most` more samples of the voice into `out`; returns how many it went through.
  size_t Render(std::vector<float>& out, bool wrap, size_t most) {
    // There is no sample to write to, and the wrap below would divide by zero; marking the voice
    // as finished lets the caller move on.
    if (out.empty()) {
      i_ = count_;
      return 0;
    }
    const VoiceSpec& v = v_;
    // i_ does not pass count_, so the subtraction cannot wrap round.
    const size_t end = count_ - i_ > most ? i_ + most : count_;
    const size_t from = i_;
    for (; i_ < end; ++i_) {
      const size_t i = i_;
      size_t idx = first_ + i;
      if (idx >= out.size()) {
        if (!wrap) {
          i_ = count_;  // the rest falls past the end of the clip
          return i - from;
        }
        idx %= out.size();
      }
      const float t = float(i) / kSr;
      // Counted from the start of the voice, not of this call, so the pitch is updated at the same
      // samples wherever the voice is cut.
      if (i % kControlSamples == 0) {
        f_ = v.freq;
        // The glide is even in pitch rather than in hertz: from 150 to 48 over 0.12 s it passes
        // about 85 Hz at 0.06 s. The min holds the target once the glide is over.
        if (v.slideTo > 0) f_ = v.freq * std::pow(v.slideTo / v.freq, std::min(t / slideTime_, 1.f));
        if (v.vibDepth > 0 && t >= v.vibDelay) {
          // Vibrato phase counted from the end of the delay, so the pitch sets off from its plain
          // value without a jump. The inner min stops the unsigned subtraction from going below
          // zero.
          float vp = vibStep_ * float(i - std::min(i, size_t(v.vibDelay * kSr)));
          vp -= std::floor(vp);
          // The depth is in semitones: 12 swings the frequency between half and double. f_ was set
          // afresh from v.freq above, so the swings do not pile up.
          f_ *= std::exp2(v.vibDepth * SineAt(sine_, vp) / 12.f);
        }
        // Half a period a sample is the highest frequency the sample rate can carry. Noise may go
        // up to a whole period, which is one new random value a sample.
        dt_ = std::min(f_ / kSr, 0.5f);
        noiseDt_ = std::min(f_ / kSr, 1.f);
      }
      float s = 0;
      switch (v.wave) {
        case Wave::Sine:
          s = SineAt(sine_, phase_);
          break;
        case Wave::Square: {
          s = phase_ < v.duty ? 1.f : -1.f;
          // The wave jumps up at phase 0, so the correction is added there; it jumps down at phase
          // `duty`, which `shifted` moves to 0 so the same function can be subtracted.
          s += PolyBlep(phase_, dt_);
          float shifted = phase_ + 1.f - v.duty;
          if (shifted >= 1.f) shifted -= 1.f;
          s -= PolyBlep(shifted, dt_);
          // With duty 0.25 the plain wave averages -0.5; taking that away leaves 1.5 for a quarter
          // of the period and -0.5 for the rest, which averages 0.
          s -= 2.f * v.duty - 1.f;  // a narrow pulse has an offset; keep it centred
          break;
        }
        case Wave::Triangle:
          // Runs from -1 at phase 0 up to 1 at phase 0.5 and back. It has corners but no jumps, so
          // it gets no PolyBlep.
          s = 1.f - 4.f * std::fabs(phase_ - 0.5f);
          break;
        case Wave::Saw:
          s = 2.f * phase_ - 1.f - PolyBlep(phase_, dt_);
          break;
        case Wave::Noise:
          // Here the phase is the position between two random values, so the frequency sets how
          // fast new values come and thereby how bright the noise is.
          s = noisePrev_ + (noiseNext_ - noisePrev_) * phase_;
          break;
      }
      phase_ += (v.wave == Wave::Noise) ? noiseDt_ : dt_;
      while (phase_ >= 1.f) {
        phase_ -= 1.f;
        if (v.wave == Wave::Noise) {
          noisePrev_ = noiseNext_;
          noiseNext_ = rng_.Next();
        }
      }
      // One-pole low-pass: the state moves a fixed share of the way to the input. The high-pass
      // below keeps a second such state and subtracts it, leaving what the low-pass would have
      // removed.
      lp_ += lpA_ * (s - lp_);
      s = lp_;
      if (hpA_ > 0) {
        hpState_ += hpA_ * (s - hpState_);
        s -= hpState_;
      }
      float env;
      if (t < v.duration) {
        env = Level(t);
      } else {
        // The release falls in a straight line from the level reached when the duration ended, so
        // a note shorter than its attack or decay does not jump to the sustain level first.
        const float r = (t - v.duration) * invRelease_;
        env = r >= 1.f ? 0.f : releaseFrom_ * (1.f - r);
      }
      out[idx] += s * v.volume * env;
    }
    return i_ - from;
  }

 private:
  static constexpr float kSr = float(Synth::kSampleRate);

  // The envelope as straight lines and a quadratic decay, with the divisions done once.
  float Level(float x) const {
    if (x < v_.env.attack) return x * invAttack_;
    x -= v_.env.attack;
    if (x < v_.env.decay) {
      // With sustain 0.7, half way through the decay k is 0.5 and the level is 0.7 + 0.3 * 0.25 =
      // 0.775. The curve flattens out as it meets the sustain level.
      const float k = 1.f - x * invDecay_;
      return v_.env.sustain + (1.f - v_.env.sustain) * k * k;
    }
    return v_.env.sustain;
  }

  // Members are initialised in the order declared here. releaseFrom_ is set by calling Level,
  // which reads v_, invAttack_ and invDecay_, so it must stay below them.
  VoiceSpec v_;
  const float* sine_;
  size_t first_, count_;
  Lcg rng_;
  float lpA_, hpA_, slideTime_, invAttack_, invDecay_, invRelease_;
  float releaseFrom_;
  float vibStep_;
  // From here on the fields are the running state carried from one Render call to the next;
  // resetting one between calls would make the cut audible.
  size_t i_ = 0;
  float phase_ = 0, noisePrev_ = 0, noiseNext_ = 0;
  float lp_ = 0, hpState_ = 0;
  float f_, dt_ = 0, noiseDt_ = 0;
};

// ---------------------------------------------------------------- recipe reading

class Reader {
 public:
  // The first problem found, empty while there is none. Reading goes on with default values after
  // a failure, so callers must test ok() before they rely on what they read.
  std::string error;
  bool ok() const { return error.empty(); }

  // Keeps the first message, since later ones are often just results of the first.
  void Fail(const std::string& path, const std::string& what) {
    if (error.empty()) error = path.empty() ? what : path + ": " + what;
  }

  // Refuses keys outside `allowed`, so a misspelt key is reported instead of silently leaving a
  // default in place.
  bool CheckObject(const json& j, const std::string& path, const std::set<std::string>& allowed) {
    if (!j.is_object()) {
      Fail(path, "expected an object");
      return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!allowed.count(it.key())) {
        Fail(Join(path, it.key()), "unknown key");
        return false;
      }
    return true;
  }

  static std::string Join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
  }

  // A number under `key`, `def` when absent; range checked.
  float Number(const json& obj, const std::string& path, const char* key, float def, float lo, float hi) {
    auto it = obj.find(key);
    // The default is returned without a range check, so it may lie outside lo..hi: that is how 0
    // can mean "off" for a filter whose range starts at 20.
    if (it == obj.end()) return def;
    if (!it->is_number()) {
      Fail(Join(path, key), "expected a number");
      return def;
    }
    const float v = it->get<float>();
    // Written as a negation so that a NaN fails too.
    if (!(v >= lo && v <= hi)) {
      Fail(Join(path, key), Str(v, " is out of range ", lo, "..", hi));
      return def;
    }
    return v;
  }

  bool Has(const json& obj, const char* key) const { return obj.contains(key); }

  std::string String(const json& obj, const std::string& path, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end()) return {};
    if (!it->is_string()) {
      Fail(Join(path, key), "expected a string");
      return {};
    }
    return it->get<std::string>();
  }

  // The frequency of the note named under `key`. A missing key reads as an empty name, which is no
  // note and so becomes an error; the result is then 0.
  float Note(const json& obj, const std::string& path, const char* key) {
    const std::string name = String(obj, path, key);
    float hz = 0;
    if (ok() && !Synth::NoteFrequency(name, hz)) Fail(Join(path, key), "unknown note name \"" + name + "\"");
    return hz;
  }

  // Finds the waveform by name. For "drums" it sets the flag and leaves `w` as it was, because
  // AddDrum picks the waves itself.
  bool WaveOf(const std::string& name, const std::string& path, Wave& w, bool allowDrums, bool& drums) {
    static const std::map<std::string, Wave> waves = {{"sine", Wave::Sine},
                                                      {"square", Wave::Square},
                                                      {"triangle", Wave::Triangle},
                                                      {"saw", Wave::Saw},
                                                      {"noise", Wave::Noise}};
    drums = false;
    if (allowDrums && name == "drums") {
      drums = true;
      return true;
    }
    auto it = waves.find(name);
    if (it == waves.end()) {
      Fail(path, "unknown waveform \"" + name + "\" (sine, square, triangle, saw, noise" +
                     (allowDrums ? ", drums)" : ")"));
      return false;
    }
    w = it->second;
    return true;
  }

  // The sound shaping keys voices and tracks share.
  void Shape(const json& obj, const std::string& path, VoiceSpec& v) {
    v.volume = Number(obj, path, "volume", v.volume, 0, 1);
    v.duty = Number(obj, path, "duty", v.duty, 0.05f, 0.95f);
    v.lowpass = Number(obj, path, "lowpass", 0, 20, 20000);
    v.highpass = Number(obj, path, "highpass", 0, 20, 20000);
    if (auto it = obj.find("envelope"); it != obj.end()) {
      const std::string p = Join(path, "envelope");
      if (CheckObject(*it, p, {"attack", "decay", "sustain", "release"})) {
        v.env.attack = Number(*it, p, "attack", v.env.attack, 0, 5);
        v.env.decay = Number(*it, p, "decay", v.env.decay, 0, 5);
        v.env.sustain = Number(*it, p, "sustain", v.env.sustain, 0, 1);
        v.env.release = Number(*it, p, "release", v.env.release, 0, 5);
      }
    }
    // Never click: the shortest attack and release are a millisecond or two.
    v.env.attack = std::max(v.env.attack, 0.001f);
    // The recipe may ask for 0, and VoiceRun divides by it.
    v.env.decay = std::max(v.env.decay, 0.001f);
    v.env.release = std::max(v.env.release, 0.002f);
    if (auto it = obj.find("vibrato"); it != obj.end()) {
      const std::string p = Join(path, "vibrato");
      // An empty vibrato object is enough to switch it on, with 5 cycles a second and a fifth of a
      // semitone.
      if (CheckObject(*it, p, {"rate", "depth", "delay"})) {
        v.vibRate = Number(*it, p, "rate", 5, 0, 40);
        v.vibDepth = Number(*it, p, "depth", 0.2f, 0, 12);
        v.vibDelay = Number(*it, p, "delay", 0, 0, 10);
      }
    }
  }
};

// Must list the keys Reader::Shape reads: one missing here would be refused by CheckObject before
// Shape saw it.
const std::set<std::string> kShapeKeys = {"volume", "duty", "lowpass", "highpass", "envelope", "vibrato"};

std::set<std::string> With(std::set<std::string> base, std::initializer_list<const char*> more) {
  for (const char* k : more) base.insert(k);
  return base;
}

// A drum hit at `start` seconds, shaped by the track's volume.
void AddDrum(const std::string& kind, float start, float volume, uint32_t seed, std::vector<VoiceSpec>& out) {
  // Of the track's shape just the volume counts here; its filters, envelope, octave and gate have
  // no effect on drums.
  VoiceSpec v;
  v.start = start;
  v.seed = seed;
  if (kind == "kick") {
    v.wave = Wave::Sine;
    v.freq = 150;
    v.slideTo = 48;
    v.slideTime = 0.12f;
    v.duration = 0.1f;
    // The sustain is 0, so a hit dies away by itself. At the end of the 0.1 s the decay has
    // brought the kick down to about 0.03, and the release takes it from there to silence.
    v.env = {0.001f, 0.12f, 0.f, 0.06f};
    v.volume = volume;
    out.push_back(v);
  } else if (kind == "snare") {
    v.wave = Wave::Noise;
    v.freq = 9000;
    v.lowpass = 6000;
    v.highpass = 400;
    v.duration = 0.06f;
    v.env = {0.001f, 0.08f, 0.f, 0.06f};
    v.volume = volume * 0.7f;
    out.push_back(v);
    // The snare is two voices: filtered noise for the rattle and a falling triangle tone for the
    // drum itself. The copy keeps start, duration and envelope; the noise filters are turned off.
    // With no slideTime set, the fall takes the whole duration.
    VoiceSpec body = v;
    body.wave = Wave::Triangle;
    body.freq = 200;
    body.slideTo = 160;
    body.lowpass = 0;
    body.highpass = 0;
    body.volume = volume * 0.5f;
    out.push_back(body);
  } else {  // hat
    // Reached by any other name too, so the caller must have checked it, as ReadMusic does.
    v.wave = Wave::Noise;
    v.freq = 22050;
    v.highpass = 6000;
    v.duration = 0.02f;
    v.env = {0.001f, 0.03f, 0.f, 0.02f};
    v.volume = volume * 0.5f;
    out.push_back(v);
  }
}

// Reads one voice of an effect into `v`. The wave comes first because noise may do without a
// frequency, unlike the tones. A "note" wins over "freq", and "slideToNote" over "slideTo".
bool ReadVoice(Reader& r, const json& j, const std::string& path, uint32_t seed, VoiceSpec& v) {
  if (!r.CheckObject(j, path,
                     With(kShapeKeys, {"wave", "freq", "note", "slideTo", "slideToNote", "slideTime", "start",
                                       "duration"})))
    return false;
  bool drums = false;
  if (!j.contains("wave")) {
    r.Fail(path, "missing \"wave\"");
    return false;
  }
  const std::string wave = r.String(j, path, "wave");
  if (!r.ok() || !r.WaveOf(wave, Reader::Join(path, "wave"), v.wave, false, drums)) return false;
  if (j.contains("note"))
    v.freq = r.Note(j, path, "note");
  else if (j.contains("freq"))
    v.freq = r.Number(j, path, "freq", 440, 10, 22050);
  else if (v.wave == Wave::Noise)
    v.freq = 11025;
  else {
    r.Fail(path, "missing \"freq\" or \"note\"");
    return false;
  }
  if (j.contains("slideToNote"))
    v.slideTo = r.Note(j, path, "slideToNote");
  else
    v.slideTo = r.Number(j, path, "slideTo", 0, 10, 22050);
  v.start = r.Number(j, path, "start", 0, 0, kMaxMusicSeconds);
  if (!j.contains("duration")) {
    r.Fail(path, "missing \"duration\"");
    return false;
  }
  v.duration = r.Number(j, path, "duration", 0.1f, 0.001f, kMaxMusicSeconds);
  // Left at 0 when absent, which VoiceRun takes as the whole duration.
  v.slideTime = r.Number(j, path, "slideTime", 0, 0.001f, kMaxMusicSeconds);
  r.Shape(j, path, v);
  v.seed = seed;
  return r.ok();
}

// One entry of a track's notes: [NOTE, beats] or {"note": NOTE, "beats": n}.
bool ReadStep(Reader& r, const json& j, const std::string& path, std::string& note, float& beats) {
  // The types are tested before the values are taken, since a wrong type would throw. The size
  // test turns an extra element or key into an error.
  if (j.is_array() && j.size() == 2 && j[0].is_string() && j[1].is_number()) {
    note = j[0].get<std::string>();
    beats = j[1].get<float>();
  } else if (j.is_object() && j.contains("note") && j.contains("beats") && j["note"].is_string() &&
             j["beats"].is_number() && j.size() == 2) {
    note = j["note"].get<std::string>();
    beats = j["beats"].get<float>();
  } else {
    r.Fail(path, "expected [note, beats]");
    return false;
  }
  // Zero is refused because ReadMusic moves its cursor by this amount and would not get past a
  // track made of zero-length steps.
  if (!(beats > 0 && beats <= 64)) {
    r.Fail(path, Str("beats ", beats, " is out of range 0..64"));
    return false;
  }
  return true;
}

// Calls `f` with each word of `text` (split at white space, as `>>` splits it) until it returns false;
// false when it did. A score has thousands of notes: no stream is made for each.
template <class F>
bool ForEachWord(const std::string& text, F&& f) {
  // isspace is undefined for negative values, which a plain char can hold in non-ASCII text; hence
  // the cast.
  auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  std::string word;
  for (size_t i = 0; i < text.size();) {
    while (i < text.size() && space(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !space(text[i])) ++i;
    // Trailing white space leads here. A text of nothing but white space calls `f` for no word and
    // counts as a success.
    if (i == start) break;
    word.assign(text, start, i - start);
    if (!f(word)) return false;
  }
  return true;
}

// Works in two passes: it first reads and checks the tracks, then lays their notes out as voices.
// The second pass needs the loop length, which by default is that of the longest track and so is
// known after the first.
bool ReadMusic(Reader& r, const json& j, float& seconds, std::vector<VoiceSpec>& voices, uint32_t seed) {
  if (!j.contains("tempo")) {
    r.Fail("", "missing \"tempo\"");
    return false;
  }
  const float tempo = r.Number(j, "", "tempo", 120, 20, 300);
  const auto tracksIt = j.find("tracks");
  if (tracksIt == j.end() || !tracksIt->is_array() || tracksIt->empty()) {
    r.Fail("tracks", "expected a non-empty list of tracks");
    return false;
  }
  if (!r.ok()) return false;
  // Seconds a beat: tempo 120 gives 0.5. The range check keeps the tempo away from zero.
  const float spb = 60.f / tempo;

  struct Step {
    std::string note;
    float beats;
  };
  struct Track {
    std::vector<Step> steps;
    float beats = 0;
    VoiceSpec shape;
    bool drums = false;
    int octave = 0;
    float gate = 0.9f;
    std::string path;
  };
  std::vector<Track> tracks;
  const std::set<std::string> keys = With(kShapeKeys, {"name", "wave", "notes", "octave", "gate"});
  for (size_t t = 0; t < tracksIt->size(); ++t) {
    const json& tj = (*tracksIt)[t];
    Track tr;
    tr.path = Str("tracks[", t, "]");
    if (!r.CheckObject(tj, tr.path, keys)) return false;
    // Read just to check that it is a string; the value is not kept.
    r.String(tj, tr.path, "name");
    if (!tj.contains("wave")) {
      r.Fail(tr.path, "missing \"wave\"");
      return false;
    }
    const std::string wave = r.String(tj, tr.path, "wave");
    if (!r.ok() || !r.WaveOf(wave, Reader::Join(tr.path, "wave"), tr.shape.wave, true, tr.drums))
      return false;
    tr.octave = int(r.Number(tj, tr.path, "octave", 0, -4, 4));
    tr.gate = r.Number(tj, tr.path, "gate", 0.9f, 0.05f, 1);
    r.Shape(tj, tr.path, tr.shape);
    const auto notesIt = tj.find("notes");
    if (notesIt == tj.end() || !notesIt->is_array() || notesIt->empty()) {
      r.Fail(Reader::Join(tr.path, "notes"), "expected a non-empty list of [note, beats]");
      return false;
    }
    for (size_t n = 0; n < notesIt->size(); ++n) {
      const std::string p = tr.path + ".notes[" + std::to_string(n) + "]";  // no stream a note
      Step s;
      if (!ReadStep(r, (*notesIt)[n], p, s.note, s.beats)) return false;
      // Validate every name now so a typo is reported with its place.
      if (s.note != "-") {
        const bool known = ForEachWord(s.note, [&](const std::string& one) {
          float hz = 0;
          if (tr.drums ? (one == "kick" || one == "snare" || one == "hat") : Synth::NoteFrequency(one, hz))
            return true;
          r.Fail(p, (tr.drums ? "unknown drum \"" : "unknown note name \"") + one + "\"");
          return false;
        });
        if (!known) return false;
      }
      tr.beats += s.beats;
      tr.steps.push_back(std::move(s));
    }
    if (!r.ok()) return false;
    tracks.push_back(std::move(tr));
  }
  float loopBeats = 0;
  for (auto& tr : tracks) loopBeats = std::max(loopBeats, tr.beats);
  // Tracks of 8 and 16 beats give a loop of 16, which lasts 8 s at tempo 120, and the shorter one
  // is played twice. A smaller "loopBeats" drops the steps that would start after it.
  loopBeats = r.Number(j, "", "loopBeats", loopBeats, 1, 1024);
  if (!r.ok()) return false;
  seconds = loopBeats * spb;
  if (seconds > kMaxMusicSeconds) {
    r.Fail("loopBeats", Str("the loop lasts ", seconds, " s, longer than ", kMaxMusicSeconds, " s"));
    return false;
  }

  for (size_t t = 0; t < tracks.size(); ++t) {
    const Track& tr = tracks[t];
    float cursor = 0;
    uint32_t index = 0;
    // Beats such as 0.1 do not add up exactly; without the small margin a cursor just short of the
    // end would start one step too many.
    while (cursor < loopBeats - 1e-4f) {
      for (const Step& s : tr.steps) {
        if (cursor >= loopBeats - 1e-4f) break;
        const float start = cursor * spb;
        // The index counts rests and repeats as well, so a repeated drum hit gets fresh noise, and
        // turning a note into a rest leaves the seeds of later steps alone. The words of one chord
        // share a seed.
        const uint32_t noteSeed = Mix(Mix(seed, uint32_t(t)), index++);
        if (s.note != "-") {
          ForEachWord(s.note, [&](const std::string& one) {
            if (tr.drums) {
              AddDrum(one, start, tr.shape.volume, noteSeed, voices);
              return true;
            }
            VoiceSpec v = tr.shape;
            // The result can be ignored, as the first pass has already accepted this name.
            Synth::NoteFrequency(one, v.freq);
            v.freq *= std::pow(2.f, float(tr.octave));
            v.start = start;
            // The gate is the sounding part of the step: one beat at tempo 120 with gate 0.9 holds
            // for 0.45 s. The release comes on top and may run into the next step or, through the
            // wrap in VoiceRun, into the start of the loop.
            v.duration = std::max(s.beats * spb * tr.gate, 0.005f);
            v.seed = noteSeed;
            voices.push_back(v);
            return true;
          });
        }
        cursor += s.beats;
      }
    }
  }
  return true;
}

bool ReadEffect(Reader& r, const json& j, float& seconds, std::vector<VoiceSpec>& voices, uint32_t seed) {
  const auto it = j.find("voices");
  if (it == j.end() || !it->is_array() || it->empty()) {
    r.Fail("voices", "expected a non-empty list of voices");
    return false;
  }
  float end = 0;
  for (size_t i = 0; i < it->size(); ++i) {
    VoiceSpec v;
    if (!ReadVoice(r, (*it)[i], Str("voices[", i, "]"), Mix(seed, uint32_t(i)), v)) return false;
    // Without a "length" the sound lasts until the last release has faded.
    end = std::max(end, v.start + v.duration + v.env.release);
    voices.push_back(v);
  }
  seconds = r.Number(j, "", "length", end, 0.01f, kMaxEffectSeconds);
  // Number checks a "length" that is given but not the default, so a sound that is too long by its
  // own voices is caught here.
  if (r.ok() && seconds > kMaxEffectSeconds) {
    r.Fail("voices", Str("the sound lasts ", seconds, " s, longer than ", kMaxEffectSeconds, " s"));
    return false;
  }
  return r.ok();
}

// Clips by the path they were asked for with; `mutex` guards the map.
struct Cache {
  std::mutex mutex;
  std::map<std::string, Clip> clips;
};
Cache& TheCache() {
  static Cache c;
  return c;
}

}  // namespace

// Reads a letter in either case, an optional # or b, an optional minus and a single octave digit.
// A4 gives 12 * 5 + 9 = 69 and so 440 Hz; C4 gives 60, about 261.6 Hz. On failure `hz` is left
// untouched.
bool Synth::NoteFrequency(const std::string& name, float& hz) {
  if (name.size() < 2) return false;
  // Semitones above C, as an octave starts at C while the letters start at A.
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = char(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') return false;
  int semitone = base[letter - 'A'];
  size_t i = 1;
  if (name[i] == '#') {
    ++semitone;
    ++i;
  } else if (name[i] == 'b') {
    --semitone;
    ++i;
  }
  if (i >= name.size()) return false;
  bool negative = false;
  if (name[i] == '-') {
    negative = true;
    ++i;
  }
  // Exactly one character may be left, so "C10" is refused, and so is "C-" with nothing after the
  // minus.
  if (i + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  const int octave = (name[i] - '0') * (negative ? -1 : 1);
  const int midi = 12 * (octave + 1) + semitone;
  hz = 440.f * std::pow(2.f, float(midi - 69) / 12.f);
  return true;
}

// A recipe read and checked, ready to be turned into samples.
struct SynthScore {
  std::string name = "recipe";
  std::vector<VoiceSpec> voices;
  float seconds = 0;
  float master = 1;
  bool music = false;
  size_t SampleCount() const { return size_t(std::lround(seconds * float(Synth::kSampleRate))); }
};

namespace {

using Score = SynthScore;

// False with `error` set when the recipe is broken (score.name is then still the best name known).
bool ReadScore(const json& recipe, const std::string& fixedName, Score& score, std::string& error) {
  constexpr int kSampleRate = Synth::kSampleRate;
  Reader r;
  // Set before anything can fail, so that the silent clip made for a broken recipe has a name.
  if (!fixedName.empty()) score.name = fixedName;
  if (!recipe.is_object()) {
    r.Fail("", "a sound recipe is a JSON object");
  } else {
    const auto kindIt = recipe.find("kind");
    const bool hasKind = kindIt != recipe.end() && kindIt->is_string();
    // Without a "kind" the presence of "tracks" decides. The choice comes before the key check
    // because the two kinds allow different keys.
    score.music = hasKind ? kindIt->get<std::string>() == "music" : recipe.contains("tracks");
    const std::set<std::string> top =
        score.music
            ? std::set<std::string>{"kind", "name",  "sampleRate", "volume",
                                    "seed", "tempo", "loopBeats",  "tracks"}
            : std::set<std::string>{"kind", "name", "sampleRate", "volume", "seed", "length", "voices"};
    if (r.CheckObject(recipe, "", top)) {
      if (recipe.contains("name")) score.name = r.String(recipe, "", "name");
      // The caller's name wins, but the recipe's own is still read above so that a wrong type is
      // reported.
      if (!fixedName.empty()) score.name = fixedName;
      const std::string kind = r.String(recipe, "", "kind");
      if (r.ok() && !kind.empty() && kind != "music" && kind != "effect")
        r.Fail("kind", "unknown kind \"" + kind + "\" (effect, music)");
      const float rate = r.Number(recipe, "", "sampleRate", float(kSampleRate), 1, 1e6f);
      if (r.ok() && rate != float(kSampleRate))
        r.Fail("sampleRate", Str("only ", kSampleRate, " is supported"));
      // The upper limit lies below 2^32, so the conversion to uint32_t below is defined.
      const float seedF = r.Number(recipe, "", "seed", 1, 0, 4e9f);
      if (r.ok()) {
        const uint32_t seed = uint32_t(seedF);
        if (score.music)
          ReadMusic(r, recipe, score.seconds, score.voices, seed);
        else
          ReadEffect(r, recipe, score.seconds, score.voices, seed);
      }
    }
  }
  if (r.ok()) score.master = r.Number(recipe, "", "volume", 1, 0, 1);
  error = r.error;
  return r.ok();
}

}  // namespace

// Voices are added into the mix, then the mix is scaled: both a bounded stretch at a time.
struct SynthJob::Impl {
  // Runs in this order. Scale is skipped when the peak is low enough, which is not known until
  // Master has gone over the whole mix.
  enum class Phase { Voices, Master, Scale, Done };
  std::shared_ptr<const Score> score;
  std::vector<float> samples;
  Phase phase = Phase::Voices;
  size_t voice = 0;
  // The voice being added, kept between steps because one voice may take several; empty between
  // voices.
  std::optional<VoiceRun> run;
  size_t pos = 0;  // of the pass over the mix
  float peak = 0;
};

SynthJob::SynthJob(std::shared_ptr<const Score> score) : impl_(std::make_unique<Impl>()) {
  impl_->samples.assign(score->SampleCount(), 0.f);
  impl_->score = std::move(score);
}

SynthJob::~SynthJob() = default;

bool SynthJob::done() const { return impl_->phase == Impl::Phase::Done; }

// Does up to about kStepSamples of work and returns how much it did; after the end it does nothing
// and returns 0. A sample counts once for each voice it goes through, so the cost follows the
// number of voices and not just the length.
size_t SynthJob::Step() {
  Impl& m = *impl_;
  const Score& score = *m.score;
  std::vector<float>& samples = m.samples;
  size_t work = 0;
  while (work < kStepSamples && m.phase != Impl::Phase::Done) {
    switch (m.phase) {
      case Impl::Phase::Voices:
        if (m.voice >= score.voices.size()) {
          m.phase = Impl::Phase::Master;
          break;
        }
        if (!m.run) m.run.emplace(score.voices[m.voice]);
        // May return 0 for a voice that starts past the end of an effect. Such a voice is then
        // done, so the loop still moves on.
        work += m.run->Render(samples, score.music, kStepSamples - work);
        if (m.run->done()) {
          m.run.reset();
          ++m.voice;
        }
        break;
      case Impl::Phase::Master: {
        const size_t end = std::min(samples.size(), m.pos + (kStepSamples - work));
        for (size_t i = m.pos; i < end; ++i) {
          samples[i] *= score.master;
          // Measured after the volume is applied, so a recipe turned down far enough needs no
          // further scaling.
          m.peak = std::max(m.peak, std::fabs(samples[i]));
        }
        work += end - m.pos;
        m.pos = end;
        if (m.pos == samples.size()) {
          m.pos = 0;
          // pos starts again at 0 for the second pass. A peak of 1.8 makes that pass multiply by
          // 0.5.
          m.phase = m.peak > kMaxPeak ? Impl::Phase::Scale : Impl::Phase::Done;
        }
        break;
      }
      case Impl::Phase::Scale: {
        const size_t end = std::min(samples.size(), m.pos + (kStepSamples - work));
        for (size_t i = m.pos; i < end; ++i) samples[i] *= kMaxPeak / m.peak;
        work += end - m.pos;
        m.pos = end;
        if (m.pos == samples.size()) m.phase = Impl::Phase::Done;
        break;
      }
      case Impl::Phase::Done:
        break;
    }
    // Reached once, in the round that finishes the job. Music is left out because its end runs on
    // into its start, where a fade would be heard as a gap.
    if (m.phase == Impl::Phase::Done && !score.music) {
      // A short fade at the very end, in case "length" cuts a voice short.
      const size_t fade = std::min<size_t>(samples.size(), Synth::kSampleRate / 200);
      // Goes backwards from the last sample, which becomes 0, over a two-hundredth of a second.
      for (size_t i = 0; i < fade; ++i) samples[samples.size() - 1 - i] *= float(i) / float(fade);
      work += fade;
    }
  }
  return work;
}

// Finishes whatever work is left, then gives the samples away, so a second call returns an empty
// vector.
std::vector<float> SynthJob::Take() {
  while (!done()) Step();
  return std::move(impl_->samples);
}

namespace {

std::vector<float> RenderScore(const Score& score) {
  SynthJob job(std::make_shared<const Score>(score));
  return job.Take();
}

// A loaded clip's maker, in steps: the samples from the disk cache when an earlier run made them (the
// first step), else made a bounded piece a step (SynthJob) and then stored. Runs on the background
// worker, so it logs nothing.
AudioClip::SampleSteps CachedSteps(std::shared_ptr<const Score> score, std::string key) {
  static_assert(sizeof(float) == 4);
  // Returns true while there is more to do and false once `out` is filled. The job is the state
  // kept between calls, hence `mutable`; a shared_ptr keeps the lambda copyable, which a
  // unique_ptr would not.
  return [score = std::move(score), key = std::move(key),
          job = std::shared_ptr<SynthJob>()](std::vector<float>& out) mutable {
    if (!job) {
      const size_t n = score->SampleCount();
      std::vector<uint8_t> bytes;
      // The cache holds the raw bytes of the floats, so a big-endian machine neither reads nor
      // writes it.
      if constexpr (std::endian::native == std::endian::little) {
        // The size must match the recipe's sample count, so an entry cut short is ignored and made
        // anew.
        if (DiskCache::Read("sounds", key, bytes) && bytes.size() == n * sizeof(float)) {
          out.resize(n);
          std::memcpy(out.data(), bytes.data(), bytes.size());
          return false;
        }
      }
      job = std::make_shared<SynthJob>(score);
      return true;
    }
    job->Step();
    if (!job->done()) return true;
    out = job->Take();
    if constexpr (std::endian::native == std::endian::little) {
      std::vector<uint8_t> bytes(out.size() * sizeof(float));
      std::memcpy(bytes.data(), out.data(), bytes.size());
      DiskCache::Write("sounds", key, bytes);
    }
    return false;
  };
}

}  // namespace

// Gives the caller a job to step at its own pace, or null with the reason in `error` when the
// recipe is broken. `error` may be null; on success it is emptied.
std::unique_ptr<SynthJob> Synth::Job(const json& recipe, std::string* error) {
  auto score = std::make_shared<Score>();
  std::string why;
  if (!ReadScore(recipe, {}, *score, why)) {
    if (error) *error = why;
    return nullptr;
  }
  if (error) error->clear();
  return std::make_unique<SynthJob>(std::move(score));
}

// The key covers the recipe's content and kVersion, not the file name, so files with equal content
// share an entry. Objects in the library's default json type keep their keys sorted, so neither
// key order nor spacing in the file matters. After a change to how samples are made, kVersion must
// change too, or old samples keep coming from the disk.
std::string Synth::CacheKey(const json& recipe) {
  const std::string text = recipe.dump() + "|synth " + std::to_string(kVersion);
  return DiskCache::Hex(DiskCache::Hash(text.data(), text.size()));
}

// Makes the samples at once on the calling thread. A broken recipe gives a silent clip, and the
// reason goes to `error` rather than to the log.
Clip Synth::Render(const json& recipe, std::string* error) {
  Score score;
  std::string why;
  if (!ReadScore(recipe, {}, score, why)) {
    if (error) *error = why;
    return MakeSilentClip(score.name);
  }
  if (error) error->clear();
  return std::make_shared<AudioClip>(score.name, RenderScore(score), kSampleRate);
}

// Returns the clip for a recipe file and logs what goes wrong. A failure is remembered as a silent
// clip as well, so a broken file is reported once and not at each call, until ClearCache.
Clip Synth::Load(const std::string& contentRelativePath) {
  auto& cache = TheCache();
  {
    // Held for the lookup alone, so reading a file does not keep other threads from getting clips
    // that are already loaded.
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (auto it = cache.clips.find(contentRelativePath); it != cache.clips.end()) return it->second;
  }
  std::string stem = contentRelativePath;
  // The folders go first, so a dot in a folder name cannot be taken for the extension:
  // "sounds/hit.json" becomes "hit".
  if (auto slash = stem.find_last_of('/'); slash != std::string::npos) stem = stem.substr(slash + 1);
  if (auto dot = stem.find_last_of('.'); dot != std::string::npos) stem = stem.substr(0, dot);

  const std::string path = Content::Path(contentRelativePath);
  std::string text, error;
  Clip clip;
  if (!Content::ReadFile(path, text, &error)) {
    Log::Error(Str("Sound recipe ", path, ": ", error));
  } else {
    json recipe;
    std::string why;
    try {
      recipe = json::parse(text);
    } catch (const json::exception& e) {
      why = e.what();
    }
    auto score = std::make_shared<Score>();
    if (!why.empty()) {
      Log::Error(Str("Sound recipe ", path, ": ", why));
    } else if (!ReadScore(recipe, stem, *score, error)) {
      Log::Error(Str("Sound recipe ", path, ": ", error));
    } else {
      // Reading is cheap; the samples are made when first needed, or ahead of that on the worker
      // while a sound device is there to play them.
      const std::string key = CacheKey(recipe);
      // Taken before the call below, where one argument moves `score` away and the order in which
      // arguments are evaluated is not fixed.
      const size_t n = score->SampleCount();
      clip = std::make_shared<AudioClip>(stem, n, kSampleRate, CachedSteps(std::move(score), key));
      if (AudioEngine::audible()) clip->Prepare();
    }
  }
  if (!clip) clip = MakeSilentClip(stem);
  std::lock_guard<std::mutex> lock(cache.mutex);
  // Another thread may have loaded the same path meanwhile. emplace then keeps the clip that is
  // already there, and both callers get that one.
  return cache.clips.emplace(contentRelativePath, clip).first->second;
}

// The next Load of a path reads its file again, which also gives a recipe that failed before
// another try. Samples in the disk cache stay.
void Synth::ClearCache() {
  std::lock_guard<std::mutex> lock(TheCache().mutex);
  TheCache().clips.clear();
}

}  // namespace eng

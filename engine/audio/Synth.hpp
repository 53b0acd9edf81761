#pragma once
// Our own little synthesiser: turns a sound recipe (JSON) into an AudioClip.
//
// Output is mono, 44100 Hz. Rendering is deterministic: noise comes from a seeded generator, so the
// same recipe always gives the same samples. A mix louder than 0.9 is scaled down to a peak of 0.9.
// Every object key is checked: an unknown key (a typo) is an error, as is a wrong type or range.
//
// Effect recipe
//   {
//     "sampleRate": 44100,          optional; only 44100 is accepted
//     "volume": 0.8,                optional master gain (default 1)
//     "length": 0.4,                optional seconds; default: the end of the last voice's release
//     "seed": 7,                    optional noise seed (default 1)
//     "voices": [ VOICE, ... ]      at least one
//   }
//   VOICE:
//     "wave":     "sine" | "square" | "triangle" | "saw" | "noise"
//     "freq":     Hz, or "note": "C5" (A4 = 440 Hz; sharps "C#5", flats "Db5"); noise defaults to 11025 Hz,
//                 its frequency being how often the noise picks a new value (lower sounds darker)
//     "slideTo":  Hz, or "slideToNote": "G5"; optional glide (exponential) from freq to this
//     "slideTime": seconds the glide takes (default: duration)
//     "start":    seconds after the clip's start (default 0)
//     "duration": seconds the note is held (> 0); the release follows it
//     "envelope": { "attack": 0.005, "decay": 0.05, "sustain": 0.7, "release": 0.05 }  seconds / level
//     "volume":   0..1 (default 0.5)
//     "vibrato":  { "rate": Hz, "depth": semitones, "delay": seconds }  optional
//     "duty":     pulse width of "square", 0.05..0.95 (default 0.5)
//     "lowpass":  Hz, optional one-pole low-pass; "highpass": Hz, optional one-pole high-pass
//
// Music recipe (a seamless loop: releases running past the end wrap round to the start)
//   {
//     "kind": "music",
//     "tempo": 120,                 beats per minute
//     "loopBeats": 32,              optional loop length in beats; default: the longest track
//     "volume", "seed", "sampleRate" as for effects
//     "tracks": [ TRACK, ... ]
//   }
//   TRACK:
//     "name":     free text ("melody", "bass", "drums")
//     "wave":     a waveform as above, or "drums"
//     "notes":    [ [NOTE, beats], ... ] repeated until the loop is full. NOTE is a note name ("E5"),
//                 several names separated by spaces for a chord ("C4 E4 G4"), or "-" for a rest.
//                 On a "drums" track NOTE is "kick", "snare", "hat" or "-".
//     "octave":   whole octaves to shift every note (default 0)
//     "gate":     fraction of each note's length that it is held, 0.05..1 (default 0.9)
//     "volume", "envelope", "vibrato", "duty", "lowpass", "highpass" as for voices
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.hpp"

namespace eng {

struct SynthScore;

// A recipe's samples made a bounded piece at a time: what the background worker runs as the steps of
// one job, so a long music track never holds a frame up in a build without threads. However it is cut
// up, the samples are Synth::Render's.
class SynthJob {
 public:
  // The most samples of work one step does: of voices added into the mix, or of a pass over the mix.
  static constexpr size_t kStepSamples = 8192;
  explicit SynthJob(std::shared_ptr<const SynthScore> score);
  ~SynthJob();
  // One piece; returns the samples of work it did (0 once done).
  size_t Step();
  bool done() const;
  // The samples (finishing them first if need be); once.
  std::vector<float> Take();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class Synth {
 public:
  static constexpr int kSampleRate = 44100;
  // Bumped whenever the same recipe would give different samples, so cached sounds are remade.
  static constexpr int kVersion = 2;

  // The recipe's clip, named by its optional "name" (else "recipe"). On a broken recipe: a short
  // silent clip and `error` set to what is wrong and where ("voices[2].wave: unknown waveform ...").
  static Clip Render(const nlohmann::json& recipe, std::string* error = nullptr);
  // The recipe's samples as a job in steps; null with `error` set when the recipe is broken.
  static std::unique_ptr<SynthJob> Job(const nlohmann::json& recipe, std::string* error = nullptr);
  // A recipe file under the content folder ("sounds/Pop.json"), read once; later calls share the
  // clip. The clip is named after the file ("Pop"). A missing or broken file logs one error line
  // naming the file and the fault and yields a short silent clip. Thread-safe.
  // The samples are not made here: the clip makes them when first needed, and while a sound device
  // is open they are made at once on the background worker, in steps (SynthJob). They come from the disk
  // cache (DiskCache, "sounds") when an earlier run made them; otherwise they are rendered and stored.
  static Clip Load(const std::string& contentRelativePath);
  // The recipe content/sounds/<key>.json, through Load.
  static Clip LoadSound(const std::string& key) { return Load("sounds/" + key + ".json"); }
  // Forgets the clips loaded so far (not the disk cache).
  static void ClearCache();
  // The disk cache's key of a recipe: a hash of the recipe and of kVersion.
  static std::string CacheKey(const nlohmann::json& recipe);

  // Frequency of a note name such as "A4" (440), "C#5" or "Bb3"; false when it is not one.
  static bool NoteFrequency(const std::string& name, float& hz);
};

}  // namespace eng

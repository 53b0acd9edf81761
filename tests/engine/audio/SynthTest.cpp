/*
 * Checks the synthesiser from single note names up to the game's own sound files. Synth::Render
 * turns a parsed recipe into a clip and reports trouble through an error string, so those tests
 * use inline JSON and look at the samples directly. Synth::LoadSound finds a recipe by key under
 * the content root, logs trouble and caches the clip. Root and cache are shared by the whole
 * process, so a test that moves the root also clears the cache.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/audio/Synth.hpp"
#include "engine/core/Content.hpp"
#include "engine/core/Log.hpp"

using namespace eng;
using nlohmann::json;

namespace {

// A missing clip gives -1, which cannot be mistaken for the 0 of a silent one.
float PeakOf(const Clip& c) { return c ? c->Peak() : -1.f; }

// Samples per second of a clip, from a length in seconds.
size_t SamplesFor(float seconds) { return size_t(std::lround(seconds * float(Synth::kSampleRate))); }

// Points the content root at a scratch folder for one test and back afterwards.
class ScratchContent {
 public:
  // The cache goes by key, so it is cleared after the root moves; otherwise a clip loaded earlier
  // under the same key could be returned in place of the scratch file.
  ScratchContent() : old_(Content::Root()) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("seat_synth_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "sounds");
    Content::SetRoot(dir_.string());
    Synth::ClearCache();
  }
  ~ScratchContent() {
    Content::SetRoot(old_);
    Synth::ClearCache();
    std::error_code ec;
    // The error_code overload reports failure without throwing a filesystem error, which must not
    // escape a destructor.
    std::filesystem::remove_all(dir_, ec);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next load reads it. The folder in rel must already exist; the constructor makes only sounds.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }

 private:
  std::string old_;
  std::filesystem::path dir_;
};

}  // namespace

TEST(Synth, NoteNames) {
  struct Case {
    const char* name;
    bool ok;
    float hz;
  };
  // C#5 and Db5 are two spellings of one pitch, and A0 is four octaves below A4: 440 / 16 = 27.5.
  // The rejected names cover an unknown letter, a missing octave, a bad accidental, a surplus
  // digit and no text at all.
  const Case cases[] = {{"A4", true, 440.f},     {"C4", true, 261.626f},  {"C#5", true, 554.365f},
                        {"Db5", true, 554.365f}, {"Bb3", true, 233.082f}, {"A0", true, 27.5f},
                        {"H4", false, 0},        {"C", false, 0},         {"C#", false, 0},
                        {"Cx4", false, 0},       {"C44", false, 0},       {"", false, 0}};
  for (const Case& c : cases) {
    float hz = 0;
    EXPECT_EQ(Synth::NoteFrequency(c.name, hz), c.ok) << c.name;
    if (c.ok) {
      EXPECT_NEAR(hz, c.hz, 0.01f) << c.name;
    }
  }
}

TEST(Synth, EffectHasTheLengthOfItsVoicesAndSoundsAtTheRightPitch) {
  const json recipe = json::parse(R"({
    "name": "tone",
    "voices": [{"wave": "sine", "freq": 1000, "start": 0.05, "duration": 0.2, "volume": 0.5,
                "envelope": {"attack": 0.01, "decay": 0.01, "sustain": 1, "release": 0.05}}]
  })");
  // Filled beforehand so that the check below proves a good render empties the string, not merely
  // leaves it alone.
  std::string error = "stale";
  Clip clip = Synth::Render(recipe, &error);
  EXPECT_EQ(error, "");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name(), "tone");
  // The release follows the held duration: 0.05 start + 0.2 held + 0.05 release = 0.3 s.
  EXPECT_EQ(clip->samples().size(), SamplesFor(0.3f));
  EXPECT_NEAR(clip->Peak(), 0.5f, 0.02f);
  // Silent before the voice starts, sounding while it is held.
  const auto& s = clip->samples();
  // Stops one sample short of the start, leaving room for rounding of the start position.
  for (size_t i = 0; i < SamplesFor(0.05f) - 1; ++i) ASSERT_EQ(s[i], 0.f) << i;
  // 1000 Hz crosses zero 2000 times a second: count over the sustained 0.1 s.
  int crossings = 0;
  // Attack and decay are over at 0.07 s and the release begins at 0.25 s, so the level is steady
  // throughout this window. It starts well past sample 0, which keeps s[i - 1] in range.
  for (size_t i = SamplesFor(0.1f); i < SamplesFor(0.2f); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
  EXPECT_NEAR(crossings, 200, 2);
}

TEST(Synth, MusicLoopsSeamlesslyAndLastsItsBeats) {
  // Tempo 60: a beat is a second. The only note starts on the last beat; its release wraps round.
  const json recipe = json::parse(R"({
    "kind": "music", "tempo": 60, "loopBeats": 4,
    "tracks": [{"name": "melody", "wave": "triangle", "gate": 1,
                "envelope": {"attack": 0.01, "decay": 0.1, "sustain": 0.8, "release": 0.5},
                "notes": [["-", 3], ["C5", 1]]},
               {"name": "drums", "wave": "drums", "notes": [["-", 0.5], ["kick snare hat", 0.5]]}]
  })");
  std::string error;
  Clip clip = Synth::Render(recipe, &error);
  EXPECT_EQ(error, "");
  // Four beats of one second each; the release tail does not lengthen the clip, or the loop would
  // fall out of time.
  EXPECT_EQ(clip->samples().size(), SamplesFor(4.f));
  float wrapped = 0;
  // Both tracks open with a rest, the drums for 0.5 s and the melody for 3 s, so no note starts in
  // this stretch and any sound here has come round from the end.
  for (size_t i = 0; i < SamplesFor(0.3f); ++i) wrapped = std::max(wrapped, std::fabs(clip->samples()[i]));
  EXPECT_GT(wrapped, 0.05f) << "the last note's release continues at the loop's start";
  // Holds even with three drums struck together over a melody; the small extra allows for float
  // rounding.
  EXPECT_LE(clip->Peak(), 0.9f + 1e-4f);
}

// A step's notes are its words, however they are spaced: a chord or a drum hit written with tabs, runs
// of spaces or spaces at its ends sounds as the plainly written one, and one silent word less is no chord.
TEST(Synth, AChordsNotesAreItsWordsHoweverSpaced) {
  // Changes only the words of each track's single step and keeps the beats and everything else, so
  // two results can be compared sample for sample.
  auto music = [](const std::string& melody, const std::string& drums) {
    json r = json::parse(R"({"kind": "music", "tempo": 120, "loopBeats": 2,
      "tracks": [{"wave": "sine", "notes": [["C4", 1]]}, {"wave": "drums", "notes": [["kick", 1]]}]})");
    r["tracks"][0]["notes"][0][0] = melody;
    r["tracks"][1]["notes"][0][0] = drums;
    std::string error;
    Clip clip = Synth::Render(r, &error);
    EXPECT_EQ(error, "") << melody << " / " << drums;
    return clip->samples();
  };
  const auto plain = music("C4 E4 G4", "kick snare");
  for (const auto& [melody, drums] : std::vector<std::pair<std::string, std::string>>{
           {"C4  E4\tG4", "kick\tsnare"}, {" C4 E4 G4 ", "  kick snare  "}, {"C4\nE4 G4", "kick \n snare"}})
    EXPECT_EQ(music(melody, drums), plain) << melody << " / " << drums;
  // These two show that each track's words do reach the mix; without them the equalities above
  // would also pass if extra words were ignored.
  EXPECT_NE(music("C4 E4", "kick snare"), plain);
  EXPECT_NE(music("C4 E4 G4", "kick"), plain);
}

TEST(Synth, RendersTheSameSamplesForTheSameSeed) {
  // Only the seed differs between calls, so any difference in the samples comes from it.
  auto noise = [](int seed) {
    json r = json::parse(R"({"voices": [{"wave": "noise", "duration": 0.05}]})");
    r["seed"] = seed;
    return Synth::Render(r)->samples();
  };
  EXPECT_EQ(noise(4), noise(4));
  EXPECT_NE(noise(4), noise(5));
}

TEST(Synth, BrokenRecipesSayWhatIsWrongAndGiveSilence) {
  struct Case {
    const char* recipe;
    const char* fragment;
  };
  // Each fragment is part of the message and includes the path to the faulty value, with indices
  // from zero: notes[1] is the second step. The last recipe sets no loopBeats, so its length comes
  // from the notes: 64 beats at 30 a minute is 64 * 2 = 128 s.
  const Case cases[] = {
      {R"([1, 2])", "a sound recipe is a JSON object"},
      {R"({})", "voices: expected a non-empty list"},
      {R"({"voices": [{"wave": "sqare", "freq": 440, "duration": 0.1}]})",
       "voices[0].wave: unknown waveform \"sqare\""},
      {R"({"voices": [{"wave": "sine", "freq": 440}]})", "voices[0]: missing \"duration\""},
      {R"({"voices": [{"wave": "sine", "note": "H4", "duration": 0.1}]})",
       "voices[0].note: unknown note name \"H4\""},
      {R"({"voices": [{"wave": "sine", "freq": 440, "duraton": 0.1}]})", "voices[0].duraton: unknown key"},
      {R"({"voices": [{"wave": "sine", "freq": 440, "duration": 0.1, "volume": 3}]})",
       "voices[0].volume: 3 is out of range"},
      {R"({"voices": [{"wave": "sine", "freq": "high", "duration": 0.1}]})",
       "voices[0].freq: expected a number"},
      {R"({"sampleRate": 22050, "voices": [{"wave": "sine", "freq": 440, "duration": 0.1}]})",
       "sampleRate: only 44100"},
      {R"({"kind": "music", "tracks": []})", "missing \"tempo\""},
      {R"({"kind": 3, "voices": []})", "kind: expected a string"},
      {R"({"kind": "song", "voices": []})", "kind: unknown kind \"song\""},
      {R"({"kind": "music", "tempo": 120, "tracks": [{"wave": "sine", "notes": [["C5", 1], ["X9", 1]]}]})",
       "tracks[0].notes[1]: unknown note name \"X9\""},
      {R"({"kind": "music", "tempo": 120, "tracks": [{"wave": "drums", "notes": [["cowbell", 1]]}]})",
       "tracks[0].notes[0]: unknown drum \"cowbell\""},
      {R"({"kind": "music", "tempo": 120, "tracks": [{"wave": "sine", "notes": [["C5"]]}]})",
       "tracks[0].notes[0]: expected [note, beats]"},
      {R"({"kind": "music", "tempo": 30, "tracks": [{"wave": "sine", "notes": [["C5", 64]]}]})",
       "loopBeats: the loop lasts 128 s"},
  };
  for (const Case& c : cases) {
    std::string error;
    Clip clip = Synth::Render(json::parse(c.recipe), &error);
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.recipe << "\n  gave: " << error;
    // A broken recipe still yields a clip, silent but with a length, so callers can play the
    // result without a null check. This is an ASSERT because the next line dereferences it.
    ASSERT_TRUE(clip) << c.recipe;
    EXPECT_GT(clip->length(), 0.f) << c.recipe;
    EXPECT_EQ(PeakOf(clip), 0.f) << c.recipe;
  }
}

TEST(Synth, LoadNamesTheFileOfABrokenRecipeAndCachesClips) {
  ScratchContent content;
  content.Write("sounds/Good.json", R"({"voices": [{"wave": "sine", "note": "A5", "duration": 0.1}]})");
  // The comma before the closing brace is not valid JSON, so this file fails in the parser, while
  // Wrong.json parses and fails as a recipe. Missing is deliberately not written.
  content.Write("sounds/Typo.json", R"({"voices": [{"wave": "sine", "note": "A5", "duration": 0.1,}]})");
  content.Write("sounds/Wrong.json", R"({"voices": [{"wave": "flute", "note": "A5", "duration": 0.1}]})");

  struct Case {
    const char* key;
    const char* fragment;  // null: loads cleanly
  };
  const Case cases[] = {{"Good", nullptr},
                        {"Typo", "parse error"},
                        {"Wrong", "voices[0].wave: unknown waveform \"flute\""},
                        {"Missing", "cannot open"}};
  for (const Case& c : cases) {
    LogCapture log;
    Clip clip = Synth::LoadSound(c.key);
    ASSERT_TRUE(clip) << c.key;
    // The clip is named after its key even when loading failed.
    EXPECT_EQ(clip->name(), c.key);
    EXPECT_GT(clip->length(), 0.f) << c.key;
    const std::string file = std::string("sounds/") + c.key + ".json";
    if (!c.fragment) {
      EXPECT_FALSE(log.Contains("Sound recipe", LogLevel::Warning)) << c.key;
      EXPECT_GT(clip->Peak(), 0.1f) << c.key;
    } else {
      EXPECT_EQ(clip->Peak(), 0.f) << c.key;
      bool named = false;
      // Level, file and reason must all be on one line; finding them scattered over several lines
      // does not count.
      for (const LogLine& line : log.Lines())
        named |= line.level == LogLevel::Error && line.text.find(file) != std::string::npos &&
                 line.text.find(c.fragment) != std::string::npos;
      EXPECT_TRUE(named) << c.key << ": no error line naming " << file << " and " << c.fragment;
    }
    // The second load is the cached clip, and a broken file is reported only once.
    LogCapture again;
    EXPECT_EQ(Synth::LoadSound(c.key), clip) << c.key;
    EXPECT_FALSE(again.Contains("Sound recipe", LogLevel::Error)) << c.key;
  }
}

// The designers' sounds: every effect key, the demo click and the level music must load cleanly,
// stay short (effects) or loop for 8 to 16 seconds (music), and stay clear of clipping.
// With SEATMATES_SOUND_WAV_DIR set, each is also written there as a WAV to listen to.
TEST(Synth, ContentSoundsAreCleanAndSane) {
  struct Case {
    const char* key;
    float minSeconds, maxSeconds;
  };
  // Both length limits are inclusive. The keys are read from the content root in force, not from a
  // scratch folder.
  const Case cases[] = {{"ButtonClick", 0.02f, 0.3f}, {"Success", 0.4f, 1.5f},    {"Failure", 0.4f, 1.5f},
                        {"Coin", 0.1f, 0.6f},         {"Confetti", 0.2f, 1.2f},   {"ClockTick", 0.02f, 0.3f},
                        {"Cancel", 0.1f, 0.5f},       {"Pick", 0.05f, 0.3f},      {"Pop", 0.05f, 0.3f},
                        {"Bubble", 0.1f, 0.5f},       {"BubbleHide", 0.1f, 0.5f}, {"Horn", 0.3f, 1.2f},
                        {"CoinEnd", 0.1f, 0.6f},      {"DemoClick", 0.02f, 0.3f}, {"music_city", 8.f, 16.f},
                        {"music_park", 8.f, 16.f}};
  const char* wavDir = std::getenv("SEATMATES_SOUND_WAV_DIR");
  // A broken file is logged only on its first load, so a clip cached by an earlier test would slip
  // past the log check below.
  Synth::ClearCache();
  for (const Case& c : cases) {
    LogCapture log;
    Clip clip = Synth::LoadSound(c.key);
    EXPECT_FALSE(log.Contains("Sound recipe", LogLevel::Error)) << c.key;
    EXPECT_GE(clip->length(), c.minSeconds) << c.key;
    EXPECT_LE(clip->length(), c.maxSeconds) << c.key;
    // A recipe that failed to load is silent, with a peak of 0, and is caught here as well.
    EXPECT_GT(clip->Peak(), 0.2f) << c.key << " is too quiet";
    EXPECT_LT(clip->Peak(), 0.95f) << c.key << " is close to clipping";
    // Writing is optional, but once a folder is given a failed write fails the test and shows the
    // reason.
    if (wavDir) {
      std::string error;
      EXPECT_TRUE(clip->SaveWav(std::string(wavDir) + "/" + c.key + ".wav", &error)) << error;
    }
  }
}

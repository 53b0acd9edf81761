// Every popup's and screen's texts are ready before it shows. The runner paints every frame as the
// window does (`paint window`: pictures and texts rasterised on the background worker, each drawn from
// the paint after it is ready) and reports the texts a paint could not draw from rasters of their own
// words. A popup opened with words never drawn before must have every label drawn from the first frame
// it shows: it grows in only once its labels' rasters are ready.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Content.hpp"
#include "support/RunGame.hpp"

namespace {

using nlohmann::json;

// The drops of a level's stored solution, as runner lines.
std::vector<std::string> Drops(int level) {
  char name[32];
  std::snprintf(name, sizeof name, "levels/level%02d.json", level);
  std::ifstream in(eng::Content::Path(name));
  json file = json::parse(in);
  std::vector<std::string> out;
  for (const json& d : file["solution"])
    out.push_back("drop " + d[0].get<std::string>() + " " + d[1].get<std::string>() + "\n");
  return out;
}

std::string Id(const std::string& drop) { return drop.substr(5, drop.find(' ', 5) - 5); }

std::string Level(int n) { return "nav " + std::to_string(n) + "\nwait 2.5\n"; }

struct Screen {
  std::string name;    // as the state's "popups" names it
  std::string before;  // the game up to the moment before it opens (painted in full)
  std::string open;    // what opens it, painted as the window paints from here on
};

std::vector<Screen> Screens() {
  std::vector<std::string> d4 = Drops(4), d6 = Drops(6);
  std::string lastDrop = d4.back();
  d4.pop_back();
  std::string all4;
  for (const std::string& s : d4) all4 += s;
  std::string offer = Level(6) + d6[0];
  for (int i = 0; i < 3; ++i) offer += "click hintBoosterButton\nwait 0.4\ntap " + Id(d6[1]) + "\nwait 0.3\n";
  return {
      {"GameClear", Level(4) + all4, lastDrop + "wait 1.8\n"},  // opens 2 s after the last drop
      // Touched (the countdown starts) before level 2's tutorial would pause it; 1 s after time is up.
      {"GameFailed", "wait 2.5\nnav 2\nwait 0.5\ntap " + Id(Drops(2)[0]) + "\nwait 60.5\n", ""},
      {"ErrorPopup", "ads offline\n" + Level(2), "click rewardAdButton\n"},
      {"Settings", Level(3), "click SettingsButton\n"},
      {"BoosterPopupController", offer, "click hintBoosterButton\n"},
      {"CharacterHintBoard", Level(6) + d6[0], "click hintBoardButton\n"},
  };
}

const json* Find(const json& state, const std::string& name) {
  for (const json& p : state["popups"])
    if (p["name"] == name) return &p;
  return nullptr;
}

TEST(PopupTexts, EveryLabelOfAPopupHasItsRasterOnTheFirstFrameItShows) {
  for (const Screen& screen : Screens()) {
    SCOPED_TRACE(screen.name);
    std::string script = screen.before + "state\npaint window\n" + screen.open;
    for (int i = 0; i < 60; ++i) script += "frames 1\nstate\n";
    auto run = testsupport::RunGame(script, "--data-dir " + testsupport::TempDir("popup-texts"));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::vector<json> states = run.All("frame");
    ASSERT_EQ(states.size(), 61u) << run.errors;
    EXPECT_TRUE(states[0]["textsLeftOut"].is_null()) << "painted in full until `paint window`";
    EXPECT_EQ(Find(states[0], screen.name), nullptr) << "not open before";
    size_t framesOpen = 0, labelsSeen = 0;
    for (size_t i = 1; i < states.size(); ++i) {
      const json& s = states[i];
      ASSERT_TRUE(s["textsLeftOut"].is_array());
      const json* open = Find(s, screen.name);
      if (!open) continue;
      ++framesOpen;
      for (const json& label : (*open)["labels"]) {
        ++labelsSeen;
        for (const json& left : s["textsLeftOut"])
          EXPECT_NE(left, label) << "frame " << s["frame"] << ": a label drawn without its raster";
      }
    }
    EXPECT_GT(framesOpen, 30u) << "the screen opened within the frames watched";
    EXPECT_GT(labelsSeen, 0u);
  }
}

// A bubble's words show in the frame its bubble does: tapped with words never drawn before, the bubble
// grows in only once its name line's and words' rasters are ready, so no frame draws the bubble without
// them. (The words were set at the tap and drawn a frame or two after the bubble.)
TEST(PopupTexts, ABubblesWordsShowInTheFirstFrameItsBubbleDoes) {
  auto squeezed = [](std::string s) {
    std::erase_if(s, [](char ch) { return ch == ' ' || ch == '\n'; });
    return s;
  };
  for (int level : {4, 12, 31}) {
    SCOPED_TRACE("level " + std::to_string(level));
    const std::vector<std::string> drops = Drops(level);
    const std::string who = Id(drops[drops.size() / 2]);
    std::string script = Level(level) + "state\npaint window\nframes 2\ntap " + who + "\nstate\n";
    for (int i = 0; i < 40; ++i) script += "frames 1\nstate\n";
    auto run = testsupport::RunGame(script, "--data-dir " + testsupport::TempDir("bubble-texts"));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::vector<json> states = run.All("frame");
    ASSERT_EQ(states.size(), 42u) << run.errors;
    int drawn = 0;
    for (size_t i = 1; i < states.size(); ++i) {
      const json* c = nullptr;
      for (const json& ch : states[i]["characters"])
        if (ch["id"] == who) c = &ch;
      ASSERT_NE(c, nullptr);
      ASSERT_TRUE((*c)["bubble"].is_string()) << who << "'s bubble is open from the tap on";
      if (!(*c)["bubbleGrown"].is_number() || (*c)["bubbleGrown"].get<double>() <= 0) continue;
      ++drawn;
      for (const json& left : states[i]["textsLeftOut"]) {
        const std::string t = squeezed(left.get<std::string>());
        EXPECT_NE(t, squeezed((*c)["bubble"].get<std::string>()))
            << "frame " << i << ": the words are missing";
        EXPECT_NE(t, squeezed((*c)["name"].get<std::string>()))
            << "frame " << i << ": the name line is missing";
      }
    }
    EXPECT_GT(drawn, 20) << "the bubble grew in within a few frames";
  }
}

}  // namespace

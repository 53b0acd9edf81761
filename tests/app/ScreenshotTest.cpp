// The key screens, drawn by the headless game and compared with reference pictures within a tolerance, so
// a layout change that covers a face or cuts a label shows in review: a level with everyone seated, an
// open bubble on a full bus, the hint booster's marks, the win and fail screens, the booster offer, the
// settings panel, the hint board and each set piece in the middle of its move.
//
// The references are half-size PNGs in tests/screenshots/. After a change that is meant to move
// pixels, write them again with `tools/update_screenshots.sh` (SEATMATES_UPDATE_SCREENSHOTS=1 for these
// tests) and look at them before committing.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Content.hpp"
#include "support/RunGame.hpp"

namespace {

using nlohmann::json;

// A pixel differs when one of its channels is off by more than this; a shot fails when more than
// kMaxDifferingShare of its pixels differ (anti-aliasing and a moving bob stay well under it).
constexpr int kChannelTolerance = 48;
constexpr double kMaxDifferingShare = 0.004;

std::string ReferenceDir() { return SEATMATES_SCREENSHOT_DIR; }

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

std::string Join(const std::vector<std::string>& lines, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to && i < lines.size(); ++i) s += lines[i];
  return s;
}

std::string Level(int n) { return "nav " + std::to_string(n) + "\nwait 2.5\n"; }

struct Shot {
  std::string name;
  std::function<std::string()> script;  // everything before the screenshot (read when the test runs)
};

std::vector<Shot> Shots() {
  auto all = [](int level) { return Join(Drops(level), 0, 1000); };
  auto id = [](const std::string& drop) { return drop.substr(5, drop.find(' ', 5) - 5); };  // "drop ID SEAT"
  return {
      // Level 22: two taxis and a bus, everyone seated (the last one says how it likes its seat).
      {"seated", [=] { return Level(22) + all(22) + "frames 3\n"; }},
      // A full bus but one seat: a passenger in the middle row opens its wish.
      {"bubble",
       [=] {
         std::vector<std::string> d = Drops(12);
         return Level(12) + Join(d, 0, d.size() - 1) + "wait 0.5\ntap " + id(d[d.size() / 2]) +
                "\nwait 0.5\n";
       }},
      {"hint",
       [=] {
         std::vector<std::string> d = Drops(12);
         return Level(12) + Join(d, 0, d.size() - 3) + "wait 0.5\nclick hintBoosterButton\nwait 0.5\n";
       }},
      {"win", [=] { return Level(4) + all(4) + "wait 4.5\n"; }},
      {"fail", [=] { return Level(2) + "tap " + id(Drops(2)[0]) + "\nwait 64\n"; }},
      {"booster_offer",
       [=] {
         std::string s = Level(6) + Drops(6)[0];
         for (int i = 0; i < 3; ++i)
           s += "click hintBoosterButton\nwait 0.4\ntap " + id(Drops(6)[1]) + "\nwait 0.3\n";
         return s + "click hintBoosterButton\nwait 0.8\n";
       }},
      {"settings", [=] { return Level(3) + "click SettingsButton\nwait 0.8\n"; }},
      {"hint_board", [=] { return Level(6) + Drops(6)[0] + "click hintBoardButton\nwait 1\n"; }},
      // Set pieces in the middle of their moves.
      {"train_leaving", [=] { return Level(9) + Join(Drops(9), 0, 6) + "wait 2\n"; }},
      {"taxi_leaving", [=] { return Level(16) + Join(Drops(16), 0, 4) + "wait 1.1\n"; }},
      {"turntable", [=] { return Level(33) + all(33) + "wait 0.45\n"; }},
      {"taxi_and_spawn", [=] { return Level(37) + Join(Drops(37), 0, 4) + "wait 1\n"; }},
  };
}

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;  // w * h * 3
};

bool Load(const std::string& path, Picture& out) {
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) return false;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(raw);
  if (!s) return false;
  out.w = s->w;
  out.h = s->h;
  out.rgb.resize(size_t(out.w) * out.h * 3);
  for (int y = 0; y < out.h; ++y)
    std::memcpy(&out.rgb[size_t(y) * out.w * 3], static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                size_t(out.w) * 3);
  SDL_FreeSurface(s);
  return true;
}

bool Save(const Picture& p, const std::string& path) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, p.w, p.h, 24, SDL_PIXELFORMAT_RGB24);
  if (!s) return false;
  for (int y = 0; y < p.h; ++y)
    std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, &p.rgb[size_t(y) * p.w * 3],
                size_t(p.w) * 3);
  bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

// Half the size, each pixel the mean of four.
Picture Half(const Picture& p) {
  Picture out;
  out.w = p.w / 2;
  out.h = p.h / 2;
  out.rgb.resize(size_t(out.w) * out.h * 3);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x)
      for (int c = 0; c < 3; ++c) {
        auto at = [&](int xx, int yy) { return int(p.rgb[(size_t(yy) * p.w + xx) * 3 + c]); };
        int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
        out.rgb[(size_t(y) * out.w + x) * 3 + c] = uint8_t((sum + 2) / 4);
      }
  return out;
}

class Screenshots : public ::testing::TestWithParam<Shot> {};

TEST_P(Screenshots, MatchTheirReference) {
  const Shot& shot = GetParam();
  const std::string dir = testsupport::TempDir("shot-" + shot.name);
  const std::string taken = dir + "/" + shot.name + ".png";
  auto run = testsupport::RunGame("ads fill\nwait 2.5\n" + shot.script() + "screenshot " + taken + "\nquit\n",
                                  "--seed 7 --data-dir " + dir + "/data");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  for (const json& e : run.All("error")) ADD_FAILURE() << shot.name << ": " << e.dump();
  Picture full;
  ASSERT_TRUE(Load(taken, full)) << "no screenshot at " << taken << ": " << IMG_GetError();
  const Picture actual = Half(full);
  const std::string reference = ReferenceDir() + "/" + shot.name + ".png";

  if (std::getenv("SEATMATES_UPDATE_SCREENSHOTS")) {
    ASSERT_TRUE(Save(actual, reference)) << IMG_GetError();
    std::printf("wrote %s\n", reference.c_str());
    return;
  }
  Picture expected;
  ASSERT_TRUE(Load(reference, expected))
      << "no reference " << reference << " (write the references with tools/update_screenshots.sh)";
  ASSERT_EQ(actual.w, expected.w);
  ASSERT_EQ(actual.h, expected.h);
  size_t differing = 0;
  Picture diff = actual;
  for (size_t i = 0; i < actual.rgb.size(); i += 3) {
    int worst = 0;
    for (int c = 0; c < 3; ++c)
      worst = std::max(worst, std::abs(int(actual.rgb[i + c]) - int(expected.rgb[i + c])));
    const bool off = worst > kChannelTolerance;
    differing += off;
    // The diff picture: the shot faded, the differing pixels red.
    for (int c = 0; c < 3; ++c)
      diff.rgb[i + c] = off ? (c == 0 ? 255 : 0) : uint8_t(actual.rgb[i + c] / 3 + 170);
  }
  const double share = double(differing) / double(actual.w * actual.h);
  if (share > kMaxDifferingShare) {
    const std::string half = dir + "/" + shot.name + "-half.png",
                      marked = dir + "/" + shot.name + "-diff.png";
    Save(actual, half);
    Save(diff, marked);
    ADD_FAILURE() << shot.name << ": " << differing << " pixels (" << share * 100 << "%) differ from "
                  << reference << "; the shot is " << half << ", the differences in red in " << marked;
  }
}

INSTANTIATE_TEST_SUITE_P(KeyScreens, Screenshots, ::testing::ValuesIn(Shots()),
                         [](const ::testing::TestParamInfo<Shot>& p) { return p.param.name; });

}  // namespace

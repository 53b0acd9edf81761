/*
 * Holds the fixed table of area pictures and answers questions about it: which row fits a look and
 * variant, which variants a look has, and which colour and area words exist. Everything is derived
 * from the rows of AreaLooks(), so a new picture needs only a new row. The table and both word
 * lists are built on first use and then kept.
 */
#include "game/data/AreaLooks.hpp"

#include <algorithm>

namespace game {
namespace {

// AreaLooks() copies these lists on its first call, so that call must not come from another file's
// static initialiser, which could run before they are constructed.
const std::vector<std::string> kTaxi = {"taxi", "cab"};
const std::vector<std::string> kPark = {"park", "bench", "garden"};

// Takes a member pointer so that one loop serves both colours and words. The first occurrence
// fixes a word's place: "bench" is in two rows but comes out once, where the park words put it.
std::vector<std::string> Union(std::vector<std::string> AreaLook::*field) {
  std::vector<std::string> out;
  for (const AreaLook& l : AreaLooks())
    for (const std::string& w : l.*field)
      if (std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
  return out;
}

}  // namespace

const std::vector<AreaLook>& AreaLooks() {
  // Row order is visible outside: VariantsOf and the word lists follow it. The yellow taxi has two
  // rows with the same art, one as the plain picture and one under its variant name.
  static const std::vector<AreaLook> looks = {
      {"taxi", "", "art/board/taxi.svg", {"yellow"}, kTaxi},
      {"bus", "", "art/board/bus.svg", {"red"}, {"bus", "coach"}},
      {"train", "", "art/board/train.svg", {"teal", "green"}, {"train", "carriage"}},
      {"zone", "", "art/board/zone.svg", {"green"}, kPark},
      {"taxi", "red", "art/board/taxi_red.svg", {"red"}, kTaxi},
      {"taxi", "blue", "art/board/taxi_blue.svg", {"blue"}, kTaxi},
      {"taxi", "yellow", "art/board/taxi.svg", {"yellow"}, kTaxi},
      {"zone", "platform", "art/board/zone_platform.svg", {"grey", "gray"}, {"platform", "bench"}},
  };
  return looks;
}

const AreaLook* FindAreaLook(std::string_view look, std::string_view variant) {
  // The pointer leads into the static table, so callers may keep it and must not free it.
  for (const AreaLook& l : AreaLooks())
    if (l.look == look && l.variant == variant) return &l;
  return nullptr;
}

std::string VariantsOf(std::string_view look) {
  std::vector<std::string> names;
  for (const AreaLook& l : AreaLooks())
    if (l.look == look && !l.variant.empty()) names.push_back(l.variant);
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name is joined with " or ", earlier ones with a comma: "taxi" gives "red, blue or
    // yellow", and "zone", with one named variant, gives just "platform".
    if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
    out += names[i];
  }
  return out;
}

const std::vector<std::string>& KnownColourWords() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> out = Union(&AreaLook::colours);
    // Colours no picture has, so that a wish naming one is caught too.
    for (const char* w : {"orange", "purple", "pink", "white", "black", "brown", "silver", "gold"})
      out.push_back(w);
    return out;
  }();
  return words;
}

const std::vector<std::string>& KnownAreaWords() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> out = Union(&AreaLook::words);
    // These are appended without a duplicate check, so a word that a row of the table already has
    // must not be added here.
    for (const char* w : {"car", "tram", "plane", "boat", "ferry", "station", "zone", "square"})
      out.push_back(w);
    return out;
  }();
  return words;
}

}  // namespace game

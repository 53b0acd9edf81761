#pragma once
// What an area's picture shows a player: the art of each look and its colour variants, the colours it is
// painted in and the words a passenger may call it by. The loader checks a level's looks and variants
// against this table, the level builder draws from it, and levelcheck warns about a wish that names a
// colour or a kind of area the level does not show.
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct AreaLook {
  std::string look;                  // "taxi", "bus", "train", "zone"
  std::string variant;               // "" for the look's plain picture, else "red", "platform", ...
  std::string art;                   // content path of the picture
  std::vector<std::string> colours;  // colour words the picture shows ("yellow")
  std::vector<std::string> words;    // what a passenger calls it ("taxi", "cab"), lower case, singular
};

// Every look and variant, plain variants first.
const std::vector<AreaLook>& AreaLooks();
// nullptr for an unknown look or a variant the look does not have.
const AreaLook* FindAreaLook(std::string_view look, std::string_view variant);
// The named variants of a look, as "red, blue or yellow" for messages; empty when it has none.
std::string VariantsOf(std::string_view look);
// Every colour word and every area word the table knows (each once, in table order).
const std::vector<std::string>& KnownColourWords();
const std::vector<std::string>& KnownAreaWords();

}  // namespace game

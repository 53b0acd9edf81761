#pragma once
// How passengers say their wishes, in the game's own voice: many wordings for each meaning, every one
// saying exactly what the wish asks (which seats, whom, which area, alone or not), so that a level reads
// as different people talking, and the lines they say when seated happy or unhappy. levelgen and the
// level editor word wishes from this one phrasebook; scripts/wish_wordings.py --check tells whether a
// level's wording still says its wish.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace game::wordings {

// What a wish means, as the wordings need it.
enum class Say {
  Anywhere,
  Beside,
  BesideEither,
  Apart,
  InArea,
  NotInArea,
  AreaBeside,
  Alone,
  Seats,
  NotSeats,
  SeatsBeside
};

struct Meaning {
  Say say = Say::Anywhere;
  std::string name, other;  // the target people
  std::string area;         // "the bus", "the left park"
  std::string word;         // the area's picture: "taxi", "bus", "train", "park"
  bool vehicle = true;      // a park's rows are its top and bottom, its seats benches
  std::string side;         // "front", "back", "left", "right": the seats of a Seats kind
};

// A seat group as an object ("a front seat in the bus"), a place ("in the front row of the bus") and a
// definite noun for refusals ("the front row of the bus"), three forms each.
struct GroupForms {
  std::vector<std::string> object, place, noun;
};

// The seat group forms of a side ("front", "back", "left", "right") of a vehicle or a park.
const GroupForms& Forms(bool vehicle, const std::string& side);
// The wording frames of a kind of wish, with {N} {M} (people), {P} (the area), {O} {L} {D} (seat groups).
const std::vector<std::string>& Frames(Say say);
// `text` with every `key` replaced by `value`.
std::string Fill(std::string text, const std::string& key, const std::string& value);
// Every wording of a meaning, each with the key its uses are counted under (the frame and form used).
std::vector<std::pair<std::string, std::string>> Wordings(const Meaning& m);
// What a seated passenger says when happy / unhappy.
const std::vector<std::string>& HappyLines();
const std::vector<std::string>& UnhappyLines();

}  // namespace game::wordings

/*
 * Produces every sentence a character can use to express a given meaning, plus the stock lines for
 * a good and a bad seat. Wordings is the centre: it takes the sentence frames for the meaning from
 * Frames, puts in seat phrases from Forms when the meaning is about a group of seats, then fills
 * in the names with Fill. Seat phrases themselves contain {P}, so they must go in before the area
 * does. The tables are function statics, built on first use and unchanged afterwards, so the
 * references handed out stay valid while the program runs.
 */
#include "game/data/WishWordings.hpp"

#include <cctype>

namespace game::wordings {

// Gives the phrases for one side of a vehicle or a park. Each side has three sets of three:
// phrases for {O} name a single seat ("a front seat in {P}"), those for {L} say where one sits
// ("in the front row of {P}"), and those for {D} name the whole group ("the front row of {P}").
// Wordings indexes each set with 0 to 2, so a set with fewer entries would break it.
const GroupForms& Forms(bool vehicle, const std::string& side) {
  static const std::map<std::string, GroupForms> vehicles = {
      {"front",
       {{"a front seat in {P}", "a seat at the front of {P}", "a front-row seat in {P}"},
        {"in the front row of {P}", "at the front of {P}", "up front in {P}"},
        {"the front row of {P}", "the front seats of {P}", "the front of {P}"}}},
      {"back",
       {{"a back seat in {P}", "a seat at the back of {P}", "a back-row seat in {P}"},
        {"in the back row of {P}", "at the back of {P}", "in a back seat of {P}"},
        {"the back row of {P}", "the back seats of {P}", "the back of {P}"}}},
      {"left",
       {{"a seat on the left side of {P}", "a seat on the left of {P}", "a left-hand seat in {P}"},
        {"on the left side of {P}", "in the left-hand seats of {P}", "on the left in {P}"},
        {"the left side of {P}", "the left-hand seats of {P}", "the left seats of {P}"}}},
      {"right",
       {{"a seat on the right side of {P}", "a seat on the right of {P}", "a right-hand seat in {P}"},
        {"on the right side of {P}", "in the right-hand seats of {P}", "on the right in {P}"},
        {"the right side of {P}", "the right-hand seats of {P}", "the right seats of {P}"}}}};
  // Uses the same four keys as the vehicle table, since `side` is looked up in either one. Here
  // "front" is worded as the top row and "back" as the bottom row, and seats are called benches.
  static const std::map<std::string, GroupForms> parks = {
      {"front",
       {{"a bench in the top row of {P}", "a top-row bench in {P}", "a bench at the top of {P}"},
        {"in the top row of {P}", "on a top-row bench in {P}", "at the top of {P}"},
        {"the top row of {P}", "the top benches of {P}", "the top-row benches of {P}"}}},
      {"back",
       {{"a bench in the bottom row of {P}", "a bottom-row bench in {P}", "a bench at the bottom of {P}"},
        {"in the bottom row of {P}", "on a bottom-row bench in {P}", "at the bottom of {P}"},
        {"the bottom row of {P}", "the bottom benches of {P}", "the bottom-row benches of {P}"}}},
      {"left",
       {{"a bench on the left side of {P}", "a left-hand bench in {P}", "a bench on the left of {P}"},
        {"on the left side of {P}", "on a left-hand bench in {P}", "on the left in {P}"},
        {"the left side of {P}", "the left-hand benches of {P}", "the left benches of {P}"}}},
      {"right",
       {{"a bench on the right side of {P}", "a right-hand bench in {P}", "a bench on the right of {P}"},
        {"on the right side of {P}", "on a right-hand bench in {P}", "on the right in {P}"},
        {"the right side of {P}", "the right-hand benches of {P}", "the right benches of {P}"}}}};
  // at() throws std::out_of_range for a side other than front, back, left or right, so a misspelt
  // side fails at once instead of giving empty phrases.
  return (vehicle ? vehicles : parks).at(side);
}

// Gives the sentence frames for one kind of meaning. Their order matters: Wordings builds each key
// from the frame's position, so inserting, removing or reordering frames changes the keys of the
// ones after them, while appending at the end keeps the existing keys.
const std::vector<std::string>& Frames(Say say) {
  // Each frame may use only placeholders its meaning supplies: {N} for the first name, {M} for the
  // second (BesideEither), {P} for the area, and {O}, {L} or {D} for a seat group. The last three
  // are replaced only for Seats, NotSeats and SeatsBeside; in another group they would reach the
  // text unfilled. Every frame of those three groups holds one of them, which is what makes its
  // three forms differ. Frames write {P} without an article, so the area text must bring its own,
  // as in "the bus".
  static const std::map<Say, std::vector<std::string>> frames = {
      {Say::Anywhere,
       {"I don't mind where I sit.", "Anywhere is fine with me!", "I'm easy, any seat will do.",
        "Just get me a seat, please!", "Any seat is fine for me!", "I'm happy anywhere.",
        "Wherever you like!", "Any free seat will do.", "I'll sit anywhere, really.",
        "Seat me wherever, thanks!", "No fuss, any seat works.", "Any spot at all is fine.",
        "I'm not picky about seats.", "Put me wherever there's room.", "Any seat, I just need to sit!",
        "All seats look good to me.", "Surprise me, any seat!", "Honestly, any seat is fine."}},
      {Say::Beside,
       {"I want to sit next to {N}!", "Can I sit beside {N}?", "{N} and I always sit together.",
        "Seat me next to {N}, please.", "I'd love to sit by {N}.", "Put me beside {N}!",
        "Is there a seat next to {N}?", "I'd like to be next to {N}.", "Next to {N}, please!",
        "Let me sit beside {N}.", "I have to sit next to {N}.", "Anywhere, as long as it's beside {N}.",
        "Beside {N}, if you can!", "{N} is my buddy. Next to {N}!",
        "Wherever {N} sits, I want the seat beside.", "Save me the seat by {N}!"}},
      {Say::BesideEither,
       {"I'd like {N} or {M} next to me.", "Next to {N} or {M}, please!", "Beside {N} or {M} will do."}},
      {Say::Apart,
       {"Please, not next to {N}.", "Keep me away from {N}!", "Anyone but {N} beside me.",
        "Don't seat me next to {N}.", "I can't sit beside {N}.", "Not beside {N}, please!",
        "I'd rather not sit by {N}.", "Any seat not next to {N}."}},
      {Say::InArea,
       {"Put me in {P}, please.", "I'm going in {P}!", "A seat in {P}, please.", "Only {P} for me!"}},
      {Say::NotInArea,
       {"Anything but {P}!", "I won't sit in {P}.", "Keep me out of {P}.", "Not {P}, please.",
        "Any seat outside {P}."}},
      {Say::AreaBeside,
       {"I want {P}, next to {N}.", "Seat me in {P}, beside {N}.", "In {P}, next to {N}, please.",
        "I'd like a seat in {P}, by {N}."}},
      {Say::Alone,
       {"I'd like to sit alone: nobody else in with me!", "Nobody else in with me, please!",
        "I need some peace: nobody else in with me!"}},
      {Say::Seats,
       {"I need {O}.", "{O}, please.", "Could I have {O}?", "I'd love {O}!", "Only {O} will do.",
        "Save me {O}, please!", "Seat me {L}, please.", "I want to sit {L}.", "I always sit {L}.",
        "Put me {L}!", "Somewhere {L}, please.", "It has to be {O}.", "Find me {O}, please."}},
      {Say::NotSeats,
       {"Not {D}, please.", "Anywhere but {D}!", "Keep me out of {D}.", "I won't sit {L}.",
        "Don't put me {L}.", "{D}? No, thanks.", "Not {L}, please!", "I'd rather not sit {L}.",
        "Any seat except {D}.", "Never {L}!", "Not {L}, if you don't mind."}},
      {Say::SeatsBeside,
       {"I need {O}, beside {N}.", "Seat me {L}, next to {N}.", "I want {O}, with {N} beside me.",
        "Could I have {O}, next to {N}?", "I'd like {O}, next to {N}.", "Put me {L}, beside {N}.",
        "{O} for me, next to {N}!", "Find me {O}, next to {N}, please.",
        "I'll take {O}, if {N} is beside me.", "I'd love {O}, sitting by {N}.",
        "It has to be {O}, beside {N}.", "Save me {O}, next to {N}!", "I want to sit {L}, by {N}.",
        "Give me {O}, next to {N}.", "I always sit {L}, beside {N}.", "I'd like to sit {L}, by {N}.",
        "Next to {N}, and {L}, please.", "Beside {N} and {L}, please!"}},
  };
  // A Say value without an entry in the table throws std::out_of_range, so a new meaning needs its
  // frames here as well.
  return frames.at(say);
}

// Replaces every occurrence of `key`, which matters for frames such as "{N} is my buddy. Next to
// {N}!". The text is taken by value, so the caller's string stays as it was. A key that does not
// occur leaves the text unchanged, which lets Wordings try all the names on any frame. `key` must
// not be empty: find would match at every position and the loop would not end.
std::string Fill(std::string text, const std::string& key, const std::string& value) {
  // The search resumes after the inserted value, so a value that contains the key is not expanded
  // again and the loop ends. With "Next to {N}, please!" and "Ana", the match is at 8, three
  // characters are replaced, and the search goes on from 11.
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
  return text;
}

// Returns (key, text) pairs ordered by frame, then by form. A seat meaning gives three texts per
// frame, so the 13 frames of Seats give 39 pairs; any other meaning gives one per frame, so
// BesideEither gives 3.
std::vector<std::pair<std::string, std::string>> Wordings(const Meaning& m) {
  std::vector<std::pair<std::string, std::string>> out;
  const std::vector<std::string>& frames = Frames(m.say);
  const bool seats = m.say == Say::Seats || m.say == Say::NotSeats || m.say == Say::SeatsBeside;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    // Only seat phrases vary with k. For other meanings, further rounds would add the same
    // sentence again under different keys.
    const int forms = seats ? 3 : 1;
    for (int k = 0; k < forms; ++k) {
      std::string text = frames[f];
      if (seats) {
        // Looked up only for seat meanings, so `side` and `vehicle` may hold anything for the
        // rest; an unknown side would make Forms throw.
        const GroupForms& g = Forms(m.vehicle, m.side);
        text = Fill(Fill(Fill(text, "{O}", g.object[k]), "{L}", g.place[k]), "{D}", g.noun[k]);
      }
      text = Fill(Fill(Fill(Fill(text, "{P}", m.area), "{W}", m.word), "{N}", m.name), "{M}", m.other);
      // Frames that open with a placeholder would start in lower case: "{D}? No, thanks." has to
      // become "The front row of the bus? No, thanks.". The cast to unsigned char is needed
      // because toupper is undefined for negative values other than EOF, which a plain char can
      // hold for non-ASCII text. Only the first byte is changed.
      text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
      // The key is say/frame/form, with the enum's number first, so it depends on the order of Say
      // as well as on the frame order. It leaves out side, area and names: the same frame and form
      // give the same key for different people. For a vehicle's front, "{O}, please." with k = 2
      // has a key ending in "/1/2".
      out.emplace_back(
          std::to_string(static_cast<int>(m.say)) + "/" + std::to_string(f) + "/" + std::to_string(k), text);
    }
  }
  return out;
}

// Complete sentences without placeholders, so they can be shown without going through Fill. The
// caller gets a reference to the one shared list and must copy it to change or reorder it.
const std::vector<std::string>& HappyLines() {
  static const std::vector<std::string> happy = {"Brilliant!",
                                                 "Excellent!",
                                                 "So comfy!",
                                                 "Perfect, thank you!",
                                                 "Yay, just right!",
                                                 "Lovely!",
                                                 "Perfect, thanks!",
                                                 "Great spot!",
                                                 "Lovely, thank you!",
                                                 "Sweet!",
                                                 "Just right.",
                                                 "Love it!",
                                                 "Just what I wanted!",
                                                 "Nice, thanks!",
                                                 "Yay, perfect!",
                                                 "Wonderful!",
                                                 "Nice one!",
                                                 "Ah, much better!",
                                                 "This is the spot!",
                                                 "Thanks a lot!",
                                                 "Couldn't be better!",
                                                 "Oh, this is nice.",
                                                 "Spot on!",
                                                 "Comfy and happy!",
                                                 "Great, thanks!",
                                                 "Ahh, lovely.",
                                                 "You're a star!",
                                                 "That's the one!",
                                                 "Happy now!",
                                                 "Thank you kindly!",
                                                 "Marvellous!",
                                                 "Now we're talking!",
                                                 "Cosy!",
                                                 "Fantastic!",
                                                 "All set, thanks!",
                                                 "Just how I like it.",
                                                 "Ooh, nice seat!",
                                                 "Cheers!",
                                                 "Superb!",
                                                 "Exactly where I wanted!",
                                                 "Ready to go!",
                                                 "Splendid!",
                                                 "Aah, perfect.",
                                                 "Best seat ever!",
                                                 "Perfect fit!",
                                                 "Thanks, that's great!",
                                                 "Oh yes, this one!",
                                                 "How lovely!",
                                                 "Nailed it!"};
  return happy;
}

// Works like HappyLines, for a seat that does not suit. The lines name no reason, person or place,
// so they fit whichever wish has failed.
const std::vector<std::string>& UnhappyLines() {
  static const std::vector<std::string> unhappy = {"I'd rather not sit here.",
                                                   "Hmm, not quite.",
                                                   "Not here, please.",
                                                   "Hmm, not this seat.",
                                                   "Nope, can we swap?",
                                                   "This won't do...",
                                                   "Hmm, not here...",
                                                   "This isn't right...",
                                                   "Oh no, not here.",
                                                   "Not this seat, please.",
                                                   "Nope, not here.",
                                                   "Not my seat.",
                                                   "Ugh, not here.",
                                                   "Hmm, can we swap?",
                                                   "No, no, no.",
                                                   "That's not what I asked for.",
                                                   "Could I move, please?",
                                                   "Not quite what I wanted.",
                                                   "Uh-oh, wrong seat.",
                                                   "This seat won't do.",
                                                   "Can I sit somewhere else?",
                                                   "Hmm, try again?",
                                                   "Oh dear, no.",
                                                   "Wrong spot, sorry!",
                                                   "Not ideal...",
                                                   "I'm not happy here.",
                                                   "Is there another seat?",
                                                   "Please move me!",
                                                   "That's not it.",
                                                   "Hmm... no.",
                                                   "Not for me, thanks.",
                                                   "Wrong seat, I'm afraid.",
                                                   "Ehh, not this one.",
                                                   "Let's try another seat.",
                                                   "I don't like it here.",
                                                   "Oops, not this one!",
                                                   "This isn't my spot.",
                                                   "Please, somewhere else.",
                                                   "Hmm, I'd like to move.",
                                                   "Not this one, sorry.",
                                                   "No thanks, not here.",
                                                   "This is all wrong!",
                                                   "Wait, not here!",
                                                   "Uh, can I move?",
                                                   "I can't sit here.",
                                                   "Hmm, no good.",
                                                   "Not what I wanted.",
                                                   "This won't work.",
                                                   "Swap me, please!",
                                                   "Oh no, wrong seat."};
  return unhappy;
}

}  // namespace game::wordings

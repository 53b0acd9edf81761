// The level loader on mutated valid levels: the mutator parses the input as JSON and changes one
// node (a number, a string swapped for another id of the level, an element removed or copied, a
// member dropped), so most inputs stay well-formed and reach the checks past the parser.
#include <nlohmann/json.hpp>

#include <random>

#include "fuzz/LevelTarget.hpp"

namespace {

using nlohmann::json;

// Every node of the document, in document order.
void Collect(json& j, std::vector<json*>& out) {
  // A parent goes in before its children, so the list is never empty and its first entry is the
  // document itself. The pointers go stale once the tree changes, which is why MutateOnce collects
  // them anew on each call.
  out.push_back(&j);
  if (j.is_object() || j.is_array())
    for (auto& child : j) Collect(child, out);
}

// Gathers copies of string values only; the member names of objects are not included.
void Strings(const json& j, std::vector<std::string>& out) {
  if (j.is_string()) out.push_back(j.get<std::string>());
  if (j.is_object() || j.is_array())
    for (const auto& child : j) Strings(child, out);
}

// Returns false when the chosen kind does not fit the chosen node. True means it was applied, even
// if the value came out the same, as when kind 1 adds 0.
bool MutateOnce(json& doc, std::mt19937& rng) {
  std::vector<json*> nodes;
  Collect(doc, nodes);
  std::vector<std::string> strings;
  Strings(doc, strings);
  json& n = *nodes[std::uniform_int_distribution<size_t>(0, nodes.size() - 1)(rng)];
  const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
  static const double kNumbers[] = {0,    -1,  1,   2,    3,     4,          5,
                                    -0.0, 0.5, 1e9, -1e9, 1e300, 2147483647, -2147483648.0};
  switch (kind) {
    case 0:
      // The table holds doubles, so an integer node also turns into a floating-point one: 2 is
      // written back as 2.0.
      n = kNumbers[std::uniform_int_distribution<size_t>(0, std::size(kNumbers) - 1)(rng)];
      return true;
    case 1:
      if (n.is_number_integer()) {
        n = n.get<long long>() + std::uniform_int_distribution<int>(-3, 3)(rng);
        return true;
      }
      if (n.is_number_float()) {
        n = n.get<double>() * std::uniform_real_distribution<double>(-2, 2)(rng);
        return true;
      }
      return false;
    case 2:
      if (strings.empty()) return false;
      // The target can be a node of any type, so this also puts strings where numbers, arrays or
      // objects belong.
      n = strings[std::uniform_int_distribution<size_t>(0, strings.size() - 1)(rng)];
      return true;
    case 3:
      if (!n.is_array() || n.empty()) return false;
      n.erase(std::uniform_int_distribution<size_t>(0, n.size() - 1)(rng));
      return true;
    case 4:
      if (!n.is_array() || n.empty()) return false;
      n.push_back(n[std::uniform_int_distribution<size_t>(0, n.size() - 1)(rng)]);
      return true;
    case 5:
      if (!n.is_object() || n.empty()) return false;
      {
        auto it = n.begin();
        // Object iterators have no random access, so the position is reached by stepping from the
        // start.
        std::advance(it, std::uniform_int_distribution<long>(0, long(n.size()) - 1)(rng));
        n.erase(it);
      }
      return true;
    case 6:
      // A boolean flips; a node of any other type becomes null.
      n = n.is_boolean() ? json(!n.get<bool>()) : json(nullptr);
      return true;
    case 7:
      n = json::array();
      return true;
    case 8:
      if (!n.is_array()) return false;
      std::shuffle(n.begin(), n.end(), rng);
      return true;
    default:
      n = json::object();
      return true;
  }
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  // The last argument turns exceptions off: malformed input gives a discarded value, which is
  // tested below.
  json doc = json::parse(data, data + size, nullptr, false);
  std::mt19937 rng(seed);
  // Input that is not a JSON object, and about one in 16 of the rest, goes to libFuzzer's byte
  // mutator, so broken text is still tried.
  if (doc.is_discarded() || !doc.is_object() || std::uniform_int_distribution<int>(0, 15)(rng) == 0)
    return LLVMFuzzerMutate(data, size, maxSize);
  // Aims for one to three applied mutations: seed 7 gives 1 + 7 % 3 = 2. The limit of 16 tries
  // ends the loop when the kinds drawn keep failing to fit.
  for (int tries = 0, done = 0; tries < 16 && done < 1 + int(seed % 3); ++tries) done += MutateOnce(doc, rng);
  const std::string text = doc.dump();
  // The buffer holds at most maxSize bytes. Nothing has been written to it yet, so the fallback
  // still mutates the original input.
  if (text.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
  std::copy(text.begin(), text.end(), data);
  return text.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::CheckLevelText(data, size);
  return 0;
}

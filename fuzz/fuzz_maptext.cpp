// The map text of the player record ("Boosters", "LevelAttempts"): reading never fails loudly, and
// a map that was read writes back to text that reads as the same map.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "game/player/Serialization.hpp"

namespace {
template <class TKey>
void RoundTrip(const std::string& text) {
  std::map<TKey, int> map;
  std::string error;
  if (!game::TextToMap(text, map, error)) return;
  std::string written;
  if (!game::MapToText(map, written, error)) __builtin_trap();
  std::map<TKey, int> again;
  if (!game::TextToMap(written, again, error) || again != map) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  RoundTrip<std::string>(text);
  RoundTrip<int>(text);
  return 0;
}

/*
 * Logs each preset and keeps it in a mutex-guarded list, which PlayedCount measures and TakePlayed
 * empties.
 */
#include "engine/platform/Haptics.hpp"

#include <mutex>

#include "engine/core/Log.hpp"

namespace eng {
namespace {
std::mutex gMutex;
std::vector<HapticPreset> gPlayed;
constexpr size_t kMaxKept = 10000;
}  // namespace

const char* Haptics::Name(HapticPreset preset) {
  switch (preset) {
    case HapticPreset::Selection:
      return "Selection";
    case HapticPreset::Success:
      return "Success";
  }
  // Reached only by a value outside the named presets, such as a cast integer.
  return "Unknown";
}

void Haptics::Play(HapticPreset preset) {
  Log::Info(Str("Haptic: ", Name(preset)));
  std::lock_guard lock(gMutex);
  // Once 10000 presets are kept the oldest is dropped, so PlayedCount stops rising there until
  // TakePlayed is called.
  if (gPlayed.size() >= kMaxKept) gPlayed.erase(gPlayed.begin());
  gPlayed.push_back(preset);
}

std::vector<HapticPreset> Haptics::TakePlayed() {
  std::lock_guard lock(gMutex);
  std::vector<HapticPreset> out;
  out.swap(gPlayed);
  return out;
}

size_t Haptics::PlayedCount() {
  std::lock_guard lock(gMutex);
  return gPlayed.size();
}

}  // namespace eng

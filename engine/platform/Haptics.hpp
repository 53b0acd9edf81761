#pragma once
// Haptic feedback. The desktop build has no motor: it logs each preset and remembers it for tests.
#include <string>
#include <vector>

namespace eng {

enum class HapticPreset { Selection, Success };

class Haptics {
 public:
  // Plays a preset pattern; logs "Haptic: <name>" at info level. Thread-safe.
  static void Play(HapticPreset preset);
  // Every preset played since the last call, oldest first.
  static std::vector<HapticPreset> TakePlayed();
  // Presets played since the last TakePlayed, without clearing them.
  static size_t PlayedCount();
  static const char* Name(HapticPreset preset);
};

}  // namespace eng

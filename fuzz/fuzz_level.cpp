// The level loader on raw bytes, seeded with the authored levels and a dictionary of the format.
#include "fuzz/LevelTarget.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::CheckLevelText(data, size);
  return 0;
}

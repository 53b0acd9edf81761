#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  // Tests never open a window or a sound device.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // Never the player's own cache folder: the tests (and the games they start) share one of their own.
  static const std::string cache = (std::filesystem::temp_directory_path() / "seatmates-test-cache").string();
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// The real game on a disk that fills up while it plays: a small tmpfs in a mount namespace of the
// test's own (skipped where the machine gives no right to make one). Play goes on past the point of
// failure, the player is told once that progress cannot be saved and once that it is saved again,
// and once space is freed everything reaches the file: the level, the wins and every coin.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/platform/Prefs.hpp"
#include "support/RunGame.hpp"
#include "support/SmallDisk.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kFillAt = 2;  // levels cleared when the disk fills up
constexpr int kFreeAt = 5;  // levels cleared when the space is freed again
constexpr int kStopAt = 7;  // levels cleared when the player quits
constexpr int kCoinsPerWin = 75;

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// On the small disk at root/disk: the autoplay on it, the disk filled and freed as the levels are
// cleared, then a quit. The store is copied to root/out (the disk goes with its mount namespace). Exit
// code 0, another code for a failure.
int PlayOnTheDisk(const fs::path& root) {
  const fs::path disk = root / "disk";
  int out[2];
  if (pipe(out) != 0) return 10;
  const pid_t game = fork();
  if (game == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    if (!std::freopen((root / "stderr.txt").c_str(), "w", stderr)) _exit(126);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    const std::string bin = testsupport::GameBinary(), data = (disk / "data").string();
    execl(bin.c_str(), bin.c_str(), "--headless", "--autoplay", "--verbose", "--seed", "5", "--data-dir",
          data.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::FILE* lines = fdopen(out[0], "r");
  char buf[1 << 16];
  int cleared = 0;
  while (cleared < kStopAt && std::fgets(buf, sizeof buf, lines)) {
    const auto j = nlohmann::json::parse(buf, nullptr, false);
    if (!j.is_object() || !j.contains("levelsCleared")) continue;
    cleared = j["levelsCleared"].get<int>();
    if (cleared == kFillAt) testsupport::FillDisk(disk / "filler");
    if (cleared == kFreeAt) fs::remove(disk / "filler");
  }
  kill(game, SIGTERM);  // the player quits; the game saves on the way out
  while (std::fgets(buf, sizeof buf, lines)) {
  }
  std::fclose(lines);
  int status = 0;
  waitpid(game, &status, 0);
  std::ofstream(root / "cleared.txt") << cleared;
  std::error_code ec;
  fs::create_directories(root / "out");
  fs::copy_file(disk / "data" / "prefs.sqlite", root / "out" / "prefs.sqlite", ec);
  return ec ? 11 : 0;
}

}  // namespace

TEST(DiskFull, PlayGoesOnThePlayerIsToldAndEverythingIsSavedOnceSpaceIsFreed) {
  const fs::path root = testsupport::TempDir("diskfull");
  const int code = testsupport::OnASmallDisk(root / "disk", 512, [&] { return PlayOnTheDisk(root); });
  if (code == 77) GTEST_SKIP() << "no right to mount a small disk here (needs a mount namespace)";
  ASSERT_EQ(code, 0);
  const std::string errors = testsupport::ReadFile(root / "stderr.txt");
  const int cleared = std::stoi(testsupport::ReadFile(root / "cleared.txt"));
  ASSERT_EQ(cleared, kStopAt) << errors.substr(errors.size() > 3000 ? errors.size() - 3000 : 0);

  // Saving failed past the fill, was said once to the log and once to the player, and came back.
  EXPECT_EQ(Count(errors, "could not save"), 1) << "one error line per stretch of failures";
  EXPECT_NE(errors.find("disk is full"), std::string::npos);
  EXPECT_LE(Count(errors, "Failed to save user data"), 1);
  EXPECT_EQ(Count(errors, "Save notice: Storage Full"), 1) << "the player is told once";
  EXPECT_EQ(Count(errors, "Save notice: Progress Saved"), 1) << "and once that saving works again";
  EXPECT_EQ(errors.find("read-only"), std::string::npos);

  // Everything of the levels played on the full disk reached the file once there was room.
  ASSERT_TRUE(eng::Prefs::Open((root / "out").string()));
  const int wins = eng::Prefs::GetInt("TotalLevelsCompleted", 0);
  // The last level's win is saved 2 s after its clear, so the quit may come before it.
  EXPECT_GE(wins, kStopAt - 1) << "every won level was saved";
  EXPECT_EQ(eng::Prefs::GetInt("CurrentLevel", 1), wins + 1);
  EXPECT_EQ(eng::Prefs::GetInt("Coin", 0) + eng::Prefs::GetInt("UnclaimedReward", 0), kCoinsPerWin * wins)
      << "every win's coins, paid or owed";
  eng::Prefs::Close();
  if (!::testing::Test::HasFailure()) fs::remove_all(root);
}

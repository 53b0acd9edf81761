// The real game killed with SIGKILL while it plays and saves: inside the store's syncs, in the
// middle of its writes (a torn write) and at random moments. After every kill the store must open as
// it is, nothing may be set aside, and the record must be one state the game passed through: the
// level number, the wins, the layout, the coins and the replay order agree with each other, no win
// is lost that an earlier check had seen, and every win is paid exactly once: its coins are either
// in the balance or still owed (stored with the win until its claim), and the next start pays what
// is owed.
//
// Kills come in four kinds: at the N-th sync, at the N-th write (half written), after a random
// delay, and right after a win is stored (before its reward is claimed).
//
// SEATMATES_CRASH_KILLS sets the number of kills (default 16); SEATMATES_CRASH_SEED the random
// seed; SEATMATES_BIN the binary. tools/crash_kills.sh runs the long version.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Content.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"
#include "game/data/LevelFile.hpp"
#include "support/RunGame.hpp"

namespace fs = std::filesystem;

namespace {

// The authored layouts in content/levels/order.json.
const int kLayouts = [] {
  std::vector<std::string> files;
  std::vector<game::LevelProblem> problems;
  game::LoadLevelOrder(eng::Content::Path("levels"), files, problems);
  return static_cast<int>(files.size());
}();
constexpr int kCoinsPerWin = 75;

long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// Starts the headless autoplay on `dataDir`; `killAt` ("sync:N", "write:N" or "") goes to the shim.
pid_t StartGame(const std::string& dataDir, const std::string& killAt, const fs::path& errFile, int seed) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("ASAN_OPTIONS", "detect_leaks=0:verify_asan_link_order=0", 1);
  if (!killAt.empty()) {
    setenv("LD_PRELOAD", SEATMATES_KILLSHIM, 1);
    setenv("SEATMATES_KILL_AT", killAt.c_str(), 1);
  }
  FILE* out = std::freopen("/dev/null", "w", stdout);
  FILE* err = std::freopen(errFile.c_str(), "w", stderr);
  (void)out;
  (void)err;
  const std::string bin = testsupport::GameBinary();
  const std::string seedText = std::to_string(seed);
  execl(bin.c_str(), bin.c_str(), "--headless", "--autoplay", "--data-dir", dataDir.c_str(), "--seed",
        seedText.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

// Waits for the child at most `seconds`; kills it with SIGKILL when it is still running then.
// True when it died by SIGKILL (the shim's or ours).
bool WaitOrKill(pid_t pid, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The wins the store holds, read as another program would while the game runs; 0 before the first
// save, -1 when it cannot be read at this moment.
int StoredWins(const std::string& dataDir) {
  sqlite3* db = nullptr;
  int wins = -1;
  if (!fs::exists(dataDir + "/prefs.sqlite")) return 0;
  if (sqlite3_open_v2((dataDir + "/prefs.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 50);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT int_value FROM prefs WHERE key = 'TotalLevelsCompleted'", -1, &st,
                           nullptr) == SQLITE_OK) {
      const int rc = sqlite3_step(st);
      wins = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : rc == SQLITE_DONE ? 0 : -1;
    }
    sqlite3_finalize(st);
  }
  sqlite3_close_v2(db);
  return wins;
}

// Kills the game as soon as the store holds one more win than when it started: after the win is
// saved and before its reward is claimed. True when it died by the kill.
bool KillRightAfterAWin(pid_t pid, const std::string& dataDir, int winsBefore) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    if (StoredWins(dataDir) > winsBefore) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

struct Record {
  int level = 1, wins = 0, layout = 1, coins = 0, owed = 0, shuffleIndex = 0;
  std::vector<int> permutation;
  bool hasPermutation = false;
};

bool ParsePermutation(const std::string& text, std::vector<int>& out) {
  std::stringstream in(text);
  std::string piece;
  while (std::getline(in, piece, ',')) {
    char* stop = nullptr;
    const long v = std::strtol(piece.c_str(), &stop, 10);
    if (piece.empty() || *stop != '\0') return false;
    out.push_back(static_cast<int>(v));
  }
  return true;
}

// What is wrong with the record, or "" when it is one consistent state.
std::string Inconsistency(const Record& r) {
  std::ostringstream why;
  if (r.wins != r.level - 1) why << "level " << r.level << " after " << r.wins << " wins; ";
  if (r.hasPermutation) {
    std::vector<int> sorted = r.permutation;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < int(sorted.size()); ++i)
      if (sorted.size() != size_t(kLayouts) || sorted[size_t(i)] != i + 1) {
        why << "replay order is not a permutation of 1.." << kLayouts << "; ";
        break;
      }
  }
  if (r.level <= kLayouts) {
    if (r.layout != r.level) why << "layout " << r.layout << " at sequential level " << r.level << "; ";
  } else if (!r.hasPermutation || r.shuffleIndex < 1 || r.shuffleIndex > int(r.permutation.size())) {
    why << "replay level " << r.level << " with cursor " << r.shuffleIndex << "; ";
  } else if (r.permutation[size_t(r.shuffleIndex - 1)] != r.layout) {
    why << "layout " << r.layout << " is not the dealt replay layout "
        << r.permutation[size_t(r.shuffleIndex - 1)] << "; ";
  }
  // The autoplay claims the plain reward of every win: paid, or owed until the next start.
  if (r.owed != 0 && r.owed != kCoinsPerWin) why << r.owed << " coins owed; ";
  if (r.coins + r.owed != kCoinsPerWin * r.wins)
    why << r.coins << " coins and " << r.owed << " owed after " << r.wins << " wins; ";
  return why.str();
}

}  // namespace

TEST(CrashKills, EveryKillDuringPlayAndSavesLeavesOneConsistentRecord) {
  const int kills = static_cast<int>(EnvNumber("SEATMATES_CRASH_KILLS", 16));
  const unsigned seed = static_cast<unsigned>(EnvNumber("SEATMATES_CRASH_SEED", 7));
  const fs::path root = testsupport::TempDir("crash");
  const std::string dataDir = (root / "data").string();
  std::mt19937 rng(seed);
  // About 22 syncs and 76 writes happen per level (each save syncs its rollback journal, then the
  // file): the kills fall over the first six levels a run plays.
  std::uniform_int_distribution<int> syncAt(1, 130), writeAt(1, 450), mode(0, 3);
  std::uniform_real_distribution<double> delay(0.05, 4.0);

  int killed = 0, bySync = 0, byWrite = 0, atRandom = 0, afterWin = 0, checked = 0, corrupt = 0, mixed = 0,
      lost = 0;
  int bestWins = 0, bestCoins = 0;
  for (int i = 0; i < kills; ++i) {
    SCOPED_TRACE("kill " + std::to_string(i));
    const int m = mode(rng);
    std::string killAt;
    if (m == 0) killAt = "sync:" + std::to_string(syncAt(rng));
    if (m == 1) killAt = "write:" + std::to_string(writeAt(rng));
    const fs::path errFile = root / ("stderr-" + std::to_string(i) + ".txt");
    const int winsBefore = m == 3 ? std::max(0, StoredWins(dataDir)) : 0;
    const pid_t pid = StartGame(dataDir, killAt, errFile, static_cast<int>(seed) + i);
    ASSERT_GT(pid, 0);
    bool died;
    if (m == 2) {
      std::this_thread::sleep_for(std::chrono::duration<double>(delay(rng)));
      kill(pid, SIGKILL);
      int status = 0;
      waitpid(pid, &status, 0);
      died = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    } else if (m == 3) {
      died = KillRightAfterAWin(pid, dataDir, winsBefore);
    } else {
      died = WaitOrKill(pid, 120);
    }
    killed += died;
    bySync += died && m == 0;
    byWrite += died && m == 1;
    atRandom += died && m == 2;
    afterWin += died && m == 3;

    // The game's own start found the store whole.
    const std::string errors = testsupport::ReadFile(errFile);
    const bool startFailed = errors.find("Preference store") != std::string::npos &&
                             (errors.find("cannot be read") != std::string::npos ||
                              errors.find("cannot be opened") != std::string::npos);
    EXPECT_FALSE(startFailed) << errors.substr(0, 2000);

    // The store opens as it is: no error, nothing set aside.
    eng::LogCapture log;
    const bool opened = eng::Prefs::Open(dataDir);
    bool setAside = false;
    for (const auto& e : fs::directory_iterator(dataDir))
      setAside |= e.path().filename().string().find(".broken-") != std::string::npos;
    const bool logged = log.Contains("Preference store", eng::LogLevel::Warning);
    if (!opened || setAside || logged || startFailed) {
      ++corrupt;
      ADD_FAILURE() << "the store did not open cleanly after " << (killAt.empty() ? "a kill" : killAt);
      eng::Prefs::Close();
      break;
    }
    ++checked;
    Record r;
    r.level = eng::Prefs::GetInt("CurrentLevel", 1);
    r.wins = eng::Prefs::GetInt("TotalLevelsCompleted", 0);
    r.layout = eng::Prefs::GetInt("LastLevelToLoad", 1);
    r.coins = eng::Prefs::GetInt("Coin", 0);
    r.owed = eng::Prefs::GetInt("UnclaimedReward", 0);
    r.shuffleIndex = eng::Prefs::GetInt("ShuffleIndex", 0);
    r.hasPermutation = eng::Prefs::HasKey("ShuffledLevelIndices");
    const bool permutationReads =
        !r.hasPermutation || ParsePermutation(eng::Prefs::GetString("ShuffledLevelIndices"), r.permutation);
    eng::Prefs::Close();

    const std::string why = permutationReads ? Inconsistency(r) : "the replay order does not read; ";
    if (!why.empty()) {
      ++mixed;
      ADD_FAILURE() << "mixed record after "
                    << (m == 3           ? "a kill right after a win"
                        : killAt.empty() ? "a random kill"
                                         : killAt)
                    << ": " << why;
    }
    if (r.wins < bestWins || r.coins < bestCoins) {
      ++lost;
      ADD_FAILURE() << "progress went back: " << r.wins << " wins, " << r.coins << " coins after " << bestWins
                    << " wins, " << bestCoins << " coins";
    }
    bestWins = std::max(bestWins, r.wins);
    bestCoins = std::max(bestCoins, r.coins);
  }
  std::printf(
      "crash kills: %d of %d runs died by SIGKILL (%d in a sync, %d in a torn write, %d at random, %d right "
      "after a win); %d records checked: %d corrupt, %d mixed, %d with lost progress; %d wins reached, %d "
      "coins\n",
      killed, kills, bySync, byWrite, atRandom, afterWin, checked, corrupt, mixed, lost, bestWins, bestCoins);
  EXPECT_GT(killed, kills / 2) << "most runs must have been killed, not finished";
  EXPECT_GT(bestWins, 0) << "the runs must have got far enough to save wins";

  // The game restarts at the stored level and layout, and pays what the last win still owed.
  eng::Prefs::Open(dataDir);
  const int level = eng::Prefs::GetInt("CurrentLevel", 1);
  const int layout = eng::Prefs::GetInt("LastLevelToLoad", 1);
  const int wins = eng::Prefs::GetInt("TotalLevelsCompleted", 0);
  eng::Prefs::Close();
  auto run = testsupport::RunGame("wait 2\nstate\nquit\n", "--data-dir " + dataDir);
  auto state = run.First("level");
  ASSERT_FALSE(state.is_null()) << run.errors;
  EXPECT_EQ(state["level"], level);
  EXPECT_EQ(state["layout"], layout);
  EXPECT_EQ(state["coins"], kCoinsPerWin * wins) << "every win paid exactly once";
  eng::Prefs::Open(dataDir);
  EXPECT_EQ(eng::Prefs::GetInt("Coin", 0), kCoinsPerWin * wins);
  EXPECT_FALSE(eng::Prefs::HasKey("UnclaimedReward")) << "nothing owed once paid";
  eng::Prefs::Close();
  if (!::testing::Test::HasFailure()) fs::remove_all(root);  // kept for a look when something failed
}

/*
 * Runs the player record component in a real world on a real preference store, and checks what it
 * loads, when it writes and how it guards its values. Loaded values are checked straight after
 * Create(), so a test must store its values before that call or ask for another load. RunFor()
 * steps the world to drive the delayed save, and saves are recognised by their line in the
 * captured log. Tests that care about what reached storage reopen the store before reading it. The
 * MapText tests at the end need no world or store: they turn maps into text and back directly.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/Clock.hpp"
#include "engine/platform/Prefs.hpp"
#include "game/player/Serialization.hpp"
#include "game/player/UserManager.hpp"
#include "support/TempStore.hpp"

using namespace game;
using eng::LogLevel;
using eng::Prefs;
namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.f / 60;

// A preference store on a fresh folder and a world to run the record in.
class PlayerRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp makes the test framework skip the test body, so no test runs on a
    // store that did not open.
    ASSERT_TRUE(store_.Open());
    // Captured lines outlive a single test, so without this the save and warning counts would
    // include those of earlier tests.
    eng::Log::ClearCaptured();
  }
  void TearDown() override {
    // The world goes first, so the component is destroyed while the store is still open.
    world_.reset();
    store_.Close();
  }
  // The world owns the component; the pointer is good only until world_ is replaced or reset.
  UserManager* Create() { return world_->CreateObject("UserManager")->AddComponent<UserManager>(); }
  void RunFor(float seconds) {
    // Adding 0.5 rounds to the nearest whole step: 1.9 s is 114 steps even if the float division
    // lands just under 114, where plain truncation would lose a frame.
    for (int i = 0, n = int(seconds / kFrame + 0.5f); i < n; ++i) world_->Step(kFrame);
  }
  // Counts exact matches since the last ClearCaptured(), at whatever level they were logged.
  static int Count(const std::string& line) {
    const auto lines = eng::Log::Captured();
    return int(
        std::count_if(lines.begin(), lines.end(), [&](const eng::LogLine& l) { return l.text == line; }));
  }
  // Tied to the exact wording of the log line: if that text changes, the checks that expect no
  // save would pass without proving anything.
  static int Saves() { return Count("Game progress saved successfully"); }
  static bool Logged(const std::string& line, LogLevel level) {
    for (const auto& l : eng::Log::Captured())
      if (l.text == line && l.level == level) return true;
    return false;
  }
  // The line must be longer than the prefix, so an error such as "Failed to load Boosters, using
  // defaults: " passes only if a reason follows it.
  static bool LoggedStart(const std::string& prefix, LogLevel level) {
    for (const auto& l : eng::Log::Captured())
      if (l.text.rfind(prefix, 0) == 0 && l.text.size() > prefix.size() && l.level == level) return true;
    return false;
  }
  // Reopens the file so only what reached storage is seen.
  void Reopen() { ASSERT_TRUE(store_.Reopen()); }
  // Level, coins, music, both maps and both booster counts differ from the defaults, so a test can
  // tell a loaded record from a fallback. Sound and vibration are on in both and prove nothing
  // here.
  void StoreValidRecord() {
    Prefs::SetInt("SaveVersion", 1);
    Prefs::SetInt("CurrentLevel", 7);
    Prefs::SetInt("Coin", 120);
    Prefs::SetInt("isSound", 1);
    Prefs::SetInt("isMusic", 0);
    Prefs::SetInt("VibrateOn", 1);
    Prefs::SetString("Boosters", R"({"keys":["magnet"],"values":[2]})");
    Prefs::SetString("LevelAttempts", R"({"keys":[3,4],"values":[5,1]})");
    Prefs::SetInt("BoosterTimeCount", 1);
    Prefs::SetInt("BoosterHintCount", 0);
  }

  // Declared before world_ because members are destroyed in reverse order: the store must outlast
  // the world.
  testsupport::TempStore store_{"player"};
  // Held by pointer so that a test can replace the world and so act out a new launch on the same
  // store.
  std::unique_ptr<eng::World> world_ = std::make_unique<eng::World>();
};

}  // namespace

TEST_F(PlayerRecord, FirstLaunchHoldsDefaultsAndWritesNothingUntilSaved) {
  UserManager* um = Create();
  EXPECT_EQ(UserManager::Instance.Get(), um);
  EXPECT_TRUE(Logged("No save data found, using defaults", LogLevel::Info));
  EXPECT_EQ(um->CurrentLevel, 1);
  EXPECT_EQ(um->Coin, 0);
  EXPECT_TRUE(um->SoundOn && um->BgmOn && um->VibrateOn);
  EXPECT_EQ(um->BoosterTimeCount, 3);
  EXPECT_EQ(um->BoosterHintCount, 3);
  EXPECT_TRUE(um->Boosters->empty());
  EXPECT_TRUE(um->LevelAttempts->empty());
  // Three seconds outlasts the two-second save delay, so a save wrongly scheduled by loading would
  // show up.
  RunFor(3);
  EXPECT_FALSE(Prefs::HasKey("SaveVersion"));
  EXPECT_EQ(Saves(), 0);
}

TEST_F(PlayerRecord, LoadTakesStoredValuesAndRepairsNegativeOnes) {
  Prefs::SetInt("SaveVersion", 1);
  Prefs::SetInt("CurrentLevel", 3);
  Prefs::SetInt("Coin", 40);
  Prefs::SetInt("isSound", 2);  // anything but 1 is off
  Prefs::SetInt("isMusic", 1);
  Prefs::SetInt("VibrateOn", 0);
  // Keys and values pair up by position: "a" gets -4, which is mended to 0, and "b" gets 2, which
  // is kept.
  Prefs::SetString("Boosters", R"({"keys":["a","b"],"values":[-4,2]})");
  Prefs::SetString("LevelAttempts", R"({"keys":[2,9],"values":[3,-1]})");
  Prefs::SetInt("BoosterTimeCount", -2);
  Prefs::SetInt("BoosterHintCount", 5);

  UserManager* um = Create();
  EXPECT_EQ(um->CurrentLevel, 3);
  EXPECT_EQ(um->Coin, 40);
  EXPECT_FALSE(um->SoundOn);
  EXPECT_TRUE(um->BgmOn);
  EXPECT_FALSE(um->VibrateOn);
  EXPECT_EQ(um->Boosters(), (std::map<std::string, int>{{"a", 0}, {"b", 2}}));
  EXPECT_EQ(um->LevelAttempts(), (std::map<int, int>{{2, 3}, {9, 0}}));
  EXPECT_EQ(um->BoosterTimeCount, 0);
  EXPECT_EQ(um->BoosterHintCount, 5);
  EXPECT_TRUE(Logged("Fixed negative booster count for a", LogLevel::Warning));
  EXPECT_TRUE(Logged("Fixed negative attempt count for level 9", LogLevel::Warning));
  EXPECT_TRUE(Logged("Game progress loaded successfully", LogLevel::Info));
  // Repairs stay in memory: loading marks nothing dirty.
  RunFor(3);
  EXPECT_EQ(Saves(), 0);
}

// A stored level below 1 follows the levels won (never back to level 1 after many wins), coins below
// 0 start from 0, each with a warning; numbers stored as text are read as the numbers.
TEST_F(PlayerRecord, OutOfRangeLevelsAndCoinsAreMendedAndNumbersAsTextRead) {
  struct Case {
    const char* name;
    std::function<void()> store;
    int level, coins;
    const char* warning;  // the start of the warning, or null for none
  };
  // The expected level is the wins plus one, with missing or negative wins counted as none: six
  // wins give level 7, and -3 wins give level 1.
  const Case cases[] = {
      {"level 0 after six wins",
       [] {
         Prefs::SetInt("CurrentLevel", 0);
         Prefs::SetInt("TotalLevelsCompleted", 6);
       },
       7, 0, "Stored level 0 is below 1: playing level 7"},
      {"level -5, no wins stored", [] { Prefs::SetInt("CurrentLevel", -5); }, 1, 0,
       "Stored level -5 is below 1: playing level 1"},
      {"level 0, wins below 0",
       [] {
         Prefs::SetInt("CurrentLevel", 0);
         Prefs::SetInt("TotalLevelsCompleted", -3);
       },
       1, 0, "Stored level 0 is below 1: playing level 1"},
      {"the last level number",
       [] {
         // One more than INT_MAX wins would overflow, so the expected level stops at INT_MAX. The
         // warning has to print INT_MIN in full as well.
         Prefs::SetInt("CurrentLevel", INT_MIN);
         Prefs::SetInt("TotalLevelsCompleted", INT_MAX);
       },
       INT_MAX, 0, "Stored level -2147483648 is below 1"},
      {"coins below 0", [] { Prefs::SetInt("Coin", -50); }, 1, 0, "Stored coins -50 are below 0"},
      {"coins and level as text",
       [] {
         // Stored through SetString, so the entries are text; the blanks around 12 must not spoil
         // the reading.
         Prefs::SetString("Coin", "450");
         Prefs::SetString("CurrentLevel", " 12 ");
       },
       12, 450, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Keys and log lines left by the previous case would otherwise leak into this one, such as its
    // TotalLevelsCompleted or its warning.
    Prefs::DeleteAll();
    eng::Log::ClearCaptured();
    Prefs::SetInt("SaveVersion", 1);
    c.store();
    // The assignment destroys the previous world and its component, so each case loads into a new
    // component as on a new launch.
    world_ = std::make_unique<eng::World>();
    UserManager* um = Create();
    EXPECT_EQ(um->CurrentLevel, c.level);
    EXPECT_EQ(um->Coin, c.coins);
    if (c.warning) {
      EXPECT_TRUE(LoggedStart(c.warning, LogLevel::Warning)) << c.warning;
      um->LoadUserData();  // loaded again at every scene start: warned once
      // Counts warnings with any text, so the total of 1 covers both loads: Create() gave the
      // warning, and the reload of the still unmended store must add none.
      int warnings = 0;
      for (const auto& l : eng::Log::Captured()) warnings += l.level == LogLevel::Warning;
      EXPECT_EQ(warnings, 1);
    } else {
      for (const auto& l : eng::Log::Captured()) EXPECT_NE(l.level, LogLevel::Warning) << l.text;
    }
    // The next save writes the mended values as numbers.
    um->ForceSave();
    EXPECT_EQ(Prefs::GetInt("CurrentLevel"), c.level);
    EXPECT_EQ(Prefs::GetInt("Coin"), c.coins);
  }
}

// Coins or a level stored as a number too wide for the game (another build's store) are clamped to
// the largest the game counts, with a warning, and written back so: neither is lost to a 0.
TEST_F(PlayerRecord, CoinsAndLevelTooWideForTheGameAreClampedNotLost) {
  Prefs::SetInt("SaveVersion", 1);
  // Writes the store to its file before another connection opens that file and inserts into its
  // table.
  ASSERT_TRUE(Prefs::Save());
  // Closed so that the direct connection works on the file alone, and opened again below so that
  // the new rows are read.
  store_.Close();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((store_.DataDir() / "prefs.sqlite").c_str(), &db), SQLITE_OK);
  // Both numbers exceed 2147483647, so they cannot pass through an int and are inserted with SQL.
  // Coins go in as a number and the level as text, to cover both ways of reading.
  EXPECT_EQ(sqlite3_exec(db,
                         "INSERT INTO prefs VALUES('Coin', 'int', 99999999999999, NULL),"
                         "('CurrentLevel', 'int', NULL, '88888888888')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  ASSERT_TRUE(store_.Open());
  eng::Log::ClearCaptured();
  UserManager* um = Create();
  EXPECT_EQ(um->Coin, INT_MAX);
  EXPECT_EQ(um->CurrentLevel, INT_MAX);
  EXPECT_TRUE(LoggedStart("Stored coins 99999999999999 is beyond what the game counts", LogLevel::Warning));
  EXPECT_TRUE(LoggedStart("Stored level 88888888888 is beyond what the game counts", LogLevel::Warning));
  um->ForceSave();
  // Reading back from the reopened file shows that the clamped values were written, not just held
  // in memory.
  Reopen();
  EXPECT_EQ(Prefs::GetInt("Coin"), INT_MAX);
  EXPECT_EQ(Prefs::GetInt("CurrentLevel"), INT_MAX);
}

TEST_F(PlayerRecord, BrokenMapTextCostsOnlyThatMap) {
  struct Case {
    const char* key;
    const char* text;
    const char* error;  // start of the logged error
  };
  // Covers fewer values than keys, a key that is not a number, text that is not JSON, and JSON
  // that is not an object.
  const Case cases[] = {
      {"LevelAttempts", R"({"keys":[1,2,3],"values":[4,5]})",
       "Failed to load LevelAttempts, using defaults: "},
      {"LevelAttempts", R"({"keys":["one"],"values":[1]})", "Failed to load LevelAttempts, using defaults: "},
      {"Boosters", "not json", "Failed to load Boosters, using defaults: "},
      {"Boosters", "[1,2]", "Failed to load Boosters, using defaults: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.text);
    eng::Log::ClearCaptured();
    // Rewrites the whole record, which also heals the map broken by the previous case; only the
    // key set next is broken now.
    StoreValidRecord();
    Prefs::SetString(c.key, c.text);
    UserManager* um = Create();
    // Exactly one map may be empty: the broken one falls back to its empty default while the other
    // still loads.
    const bool boostersBroken = std::string(c.key) == "Boosters";
    EXPECT_EQ(um->Boosters->empty(), boostersBroken);
    EXPECT_EQ(um->LevelAttempts->empty(), !boostersBroken);
    EXPECT_EQ(um->CurrentLevel, 7);
    EXPECT_EQ(um->Coin, 120);
    EXPECT_FALSE(um->BgmOn);
    EXPECT_EQ(um->BoosterTimeCount, 1);
    EXPECT_TRUE(LoggedStart(c.error, LogLevel::Error));
    EXPECT_TRUE(Logged("Game progress loaded successfully", LogLevel::Info));
  }
}

TEST_F(PlayerRecord, EmptyMapTextKeepsTheMapsInMemory) {
  StoreValidRecord();
  UserManager* um = Create();
  Prefs::SetString("Boosters", "");
  Prefs::SetString("LevelAttempts", "");
  // A new coin count proves that the second load really ran; without it, unchanged maps could just
  // mean that nothing was read.
  Prefs::SetInt("Coin", 5);
  um->LoadUserData();
  EXPECT_EQ(um->Coin, 5);
  EXPECT_EQ(um->Boosters(), (std::map<std::string, int>{{"magnet", 2}}));
  EXPECT_EQ(um->LevelAttempts(), (std::map<int, int>{{3, 5}, {4, 1}}));
}

TEST_F(PlayerRecord, AnotherSaveVersionFallsBackToDefaultsAndIsOverwrittenByTheNextSave) {
  StoreValidRecord();
  Prefs::SetInt("SaveVersion", 2);
  UserManager* um = Create();
  EXPECT_TRUE(Logged("Save version mismatch: Found 2, expected 1. Using defaults.", LogLevel::Warning));
  EXPECT_EQ(um->CurrentLevel, 1);
  EXPECT_EQ(um->Coin, 0);
  EXPECT_TRUE(um->BgmOn);
  EXPECT_TRUE(um->Boosters->empty());
  EXPECT_EQ(um->BoosterTimeCount, 3);
  EXPECT_EQ(Prefs::GetInt("Coin"), 120);  // nothing deleted

  um->ForceSave();
  Reopen();
  EXPECT_EQ(Prefs::GetInt("SaveVersion"), 1);
  // The expected value is 0: the default coins have replaced the stored 120.
  EXPECT_EQ(Prefs::GetInt("Coin"), 120 - 120);
  // An empty map is written as two empty lists, not as empty text. Empty text would leave the maps
  // in memory alone on a later load instead of clearing them.
  EXPECT_EQ(Prefs::GetString("Boosters"), R"({"keys":[],"values":[]})");
}

// Each change restarts the delay. Changes at 0, 1.5 and 3.0 s put the single save at 5.0 s, so
// there is none at 4.9 s and one at 5.1 s. If only the first change counted, a save would already
// appear at 2.0 s.
TEST_F(PlayerRecord, ChangesAreWrittenTwoSecondsAfterTheLastOfABurst) {
  UserManager* um = Create();
  um->AddCoin(10);  // t = 0
  RunFor(1.5f);
  um->AddCoin(10);  // t = 1.5
  RunFor(1.5f);
  um->SetLevel(4);  // t = 3.0
  RunFor(1.9f);
  EXPECT_EQ(Saves(), 0);
  EXPECT_FALSE(Prefs::HasKey("SaveVersion"));
  RunFor(0.2f);  // t = 5.1
  EXPECT_EQ(Saves(), 1);
  // A longer wait shows that the save cleared the pending mark and does not repeat.
  RunFor(3);
  EXPECT_EQ(Saves(), 1);

  Reopen();
  EXPECT_EQ(Prefs::GetInt("Coin"), 20);
  EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 4);
  eng::DateTime saved;
  EXPECT_TRUE(eng::DateTime::ParseRegional(Prefs::GetString("LastSaveTime"), saved));
}

// At half speed, 3.9 s of frames are 1.95 s of game time, just short of the delay; 0.2 s more
// makes 2.05 s and the save comes.
TEST_F(PlayerRecord, DelayFollowsGameTime) {
  UserManager* um = Create();
  world_->time().timeScale = 0.5f;
  um->AddCoin(1);
  RunFor(3.9f);
  EXPECT_EQ(Saves(), 0);
  RunFor(0.2f);
  EXPECT_EQ(Saves(), 1);
}

TEST_F(PlayerRecord, ImmediateWritesAndWhatTheyLeavePending) {
  UserManager* um = Create();
  // SaveUserData writes but leaves the delayed save pending.
  um->AddCoin(3);
  um->SaveUserData();
  EXPECT_EQ(Saves(), 1);
  // The change is still marked as pending, so the delay runs out and the same data is written a
  // second time.
  RunFor(2.1f);
  EXPECT_EQ(Saves(), 2);

  // ForceSave, pause and focus loss write and leave nothing pending.
  const std::function<void()> immediate[] = {
      [&] { um->ForceSave(); },
      [&] { world_->SendApplicationPause(true); },
      [&] { world_->SendApplicationFocus(false); },
  };
  for (const auto& write : immediate) {
    eng::Log::ClearCaptured();
    // The change starts a delayed save, so a write that failed to cancel it would show as a second
    // save within the 2.5 s that follow.
    um->AddCoin(1);
    write();
    EXPECT_EQ(Saves(), 1);
    RunFor(2.5f);
    EXPECT_EQ(Saves(), 1);
  }
  Reopen();
  // Three coins from the first part plus one for each of the three immediate writes.
  EXPECT_EQ(Prefs::GetInt("Coin"), 6);
}

TEST_F(PlayerRecord, ResumeAndFocusReloadFromTheStore) {
  UserManager* um = Create();
  const std::function<void()> reloads[] = {
      [&] { world_->SendApplicationPause(false); },
      [&] { world_->SendApplicationFocus(true); },
  };
  int coins = 200;
  for (const auto& reload : reloads) {
    StoreValidRecord();
    // Gives 201 and then 202, so the second reload cannot pass on values left by the first.
    Prefs::SetInt("Coin", ++coins);
    reload();
    EXPECT_EQ(um->CurrentLevel, 7);
    EXPECT_FALSE(um->BgmOn);
    EXPECT_EQ(um->Coin, coins);
  }
}

TEST_F(PlayerRecord, RecordSurvivesASaveAndANewInstance) {
  UserManager* um = Create();
  um->SetLevel(12);
  um->SetCoin(345);
  um->SetSound(false);
  um->SetBgm(true);
  um->SetVibrate(false);
  um->SetBooster("magnet", 4);
  // A booster with count 0 must stay in the map as an entry, not be dropped; the stored text and
  // the reloaded map both check this.
  um->SetBooster("bomb", 0);
  um->IncrementLevelAttempts(3);
  um->IncrementLevelAttempts(3);
  um->SetLevelAttempts(7, 1);
  um->SetBoosterCounts(2, 5);
  um->ForceSave();

  // The map is ordered by key, so "bomb" comes before "magnet" although it was set later, and each
  // value keeps its key's position.
  EXPECT_EQ(Prefs::GetString("Boosters"), R"({"keys":["bomb","magnet"],"values":[0,4]})");
  EXPECT_EQ(Prefs::GetString("LevelAttempts"), R"({"keys":[3,7],"values":[2,1]})");
  EXPECT_EQ(Prefs::GetInt("isSound"), 0);
  EXPECT_EQ(Prefs::GetInt("VibrateOn"), 0);

  Reopen();
  // A new world on the reopened store stands in for a new launch, so nothing can be carried over
  // in memory.
  world_ = std::make_unique<eng::World>();
  UserManager* next = Create();
  EXPECT_EQ(UserManager::Instance.Get(), next);
  EXPECT_EQ(next->CurrentLevel, 12);
  EXPECT_EQ(next->Coin, 345);
  EXPECT_FALSE(next->SoundOn);
  EXPECT_TRUE(next->BgmOn);
  EXPECT_FALSE(next->VibrateOn);
  EXPECT_EQ(next->Boosters(), (std::map<std::string, int>{{"bomb", 0}, {"magnet", 4}}));
  EXPECT_EQ(next->LevelAttempts(), (std::map<int, int>{{3, 2}, {7, 1}}));
  EXPECT_EQ(next->GetLevelAttempts(3), 2);
  // A level with no entry reads as 0 attempts.
  EXPECT_EQ(next->GetLevelAttempts(99), 0);
  EXPECT_EQ(next->BoosterTimeCount, 2);
  EXPECT_EQ(next->BoosterHintCount, 5);
}

TEST_F(PlayerRecord, ChangesGuardTheirValues) {
  UserManager* um = Create();
  um->SetCoin(30);
  // 30 - 50 would be -20; the balance stops at 0.
  um->AddCoin(-50);
  EXPECT_EQ(um->Coin, 0);
  um->SetCoin(-5);
  EXPECT_EQ(um->Coin, 0);

  um->SetLevel(0);
  EXPECT_EQ(um->CurrentLevel, 1);
  EXPECT_TRUE(Logged("Attempted to set invalid level: 0. Setting to level 1.", LogLevel::Warning));

  um->SetLevelAttempts(5, -3);
  EXPECT_EQ(um->GetLevelAttempts(5), 0);
  EXPECT_TRUE(Logged("Attempted to set negative level attempts (-3) for level 5. Setting to 0 instead.",
                     LogLevel::Warning));

  // An empty name is refused and adds no entry, whereas a negative count below is accepted and
  // stored as 0.
  um->SetBooster("", 3);
  EXPECT_TRUE(um->Boosters->empty());
  EXPECT_TRUE(Logged("Attempted to set booster with null or empty name", LogLevel::Error));
  um->SetBooster("magnet", -2);
  EXPECT_EQ(um->Boosters->at("magnet"), 0);

  // The negative time count becomes 0 and the hint count is 1, so one booster is usable and the
  // other is not; a single use then brings the hint count to 0 as well.
  um->SetBoosterCounts(-1, 1);
  EXPECT_EQ(um->BoosterTimeCount, 0);
  EXPECT_FALSE(um->CanUseTimeBooster());
  EXPECT_TRUE(um->CanUseHintBooster());
  um->UseHintBooster();
  EXPECT_EQ(um->BoosterHintCount, 0);
  EXPECT_FALSE(um->CanUseHintBooster());
}

TEST_F(PlayerRecord, SpendingAnEmptyBoosterMarksNothing) {
  UserManager* um = Create();
  um->SetBoosterCounts(0, 0);
  // Clears the pending save left by SetBoosterCounts, so a later save could come only from the two
  // attempts to spend.
  um->ForceSave();
  eng::Log::ClearCaptured();
  um->UseTimeBooster();
  um->UseHintBooster();
  RunFor(3);
  EXPECT_EQ(Saves(), 0);
  EXPECT_EQ(um->BoosterTimeCount, 0);
}

TEST_F(PlayerRecord, ResetToDefaultsNeitherMarksNorWrites) {
  StoreValidRecord();
  UserManager* um = Create();
  um->ResetToDefaults();
  EXPECT_EQ(um->CurrentLevel, 1);
  EXPECT_TRUE(um->LevelAttempts->empty());
  RunFor(3);
  EXPECT_EQ(Saves(), 0);
  // The stored level is still 7: a reset touches memory alone, so the old record would come back
  // on the next load.
  EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 7);
}

TEST_F(PlayerRecord, DeleteAllSaveDataRemovesOnlyTheRecordsKeys) {
  UserManager* um = Create();
  um->SetCoin(50);
  um->ForceSave();
  // A key that is not part of the record, to show that the deletion does not empty the whole
  // store.
  Prefs::SetInt("LastLevelToLoad", 4);
  um->DeleteAllSaveData();
  EXPECT_TRUE(Logged("All save data deleted successfully", LogLevel::Info));
  EXPECT_EQ(um->Coin, 0);
  Reopen();
  // Comparing the full list of keys catches both a record key left behind and the foreign key
  // being lost.
  std::vector<std::string> keys;
  for (const auto& [key, value] : Prefs::All()) keys.push_back(key);
  EXPECT_EQ(keys, std::vector<std::string>{"LastLevelToLoad"});
}

// ---------------------------------------------------------------- map text

TEST(MapText, WritesCompactParallelArrays) {
  std::string text, error;
  ASSERT_TRUE(MapToText(std::map<std::string, int>{{"b", 2}, {"a", 1}}, text, error));
  EXPECT_EQ(text, R"({"keys":["a","b"],"values":[1,2]})");
  ASSERT_TRUE(MapToText(std::map<int, int>{}, text, error));
  EXPECT_EQ(text, R"({"keys":[],"values":[]})");
  // Text beyond ASCII must come back unchanged after a write and a read.
  ASSERT_TRUE(MapToText(std::map<std::string, int>{{"gói quà", 3}}, text, error));
  std::map<std::string, int> back;
  ASSERT_TRUE(TextToMap(text, back, error));
  EXPECT_EQ(back, (std::map<std::string, int>{{"gói quà", 3}}));
}

TEST(MapText, ReadsByKeyIndex) {
  struct Case {
    const char* text;
    bool ok;
    std::map<int, int> map;
  };
  // 4294967297 is 2^32 + 1, which a plain cast to a 32-bit int would turn into 1, while
  // -2147483648 is the lowest int and must still be accepted.
  const Case cases[] = {
      {R"({"keys":[1,2],"values":[10,20]})", true, {{1, 10}, {2, 20}}},
      {R"({"keys":[1,1],"values":[10,20]})", true, {{1, 20}}},   // later duplicate wins
      {R"({"keys":[1],"values":[10,20,30]})", true, {{1, 10}}},  // extra values ignored
      {R"({"values":[5]})", true, {}},                           // missing member: empty list
      {R"({"keys":[1,2,3],"values":[10,20]})", false, {}},       // too few values
      {R"({"keys":[1],"values":["x"]})", false, {}},             // wrong type
      {R"({"keys":[1],"values":[2.5]})", false, {}},             // a fraction is no count
      {R"({"keys":[true],"values":[1]})", false, {}},
      {R"({"keys":[1],"values":[1e20]})", false, {}},  // beyond int: no wrap-round
      {R"({"keys":[1],"values":[4294967297]})", false, {}},
      {R"({"keys":[1],"values":[-2147483648]})", true, {{1, -2147483648}}},
      {R"(["keys"])", false, {}},      // not an object
      {R"({"keys":[1],)", false, {}},  // not JSON
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The entry already in the map tests both outcomes: success must replace it rather than merge
    // with it, and failure must leave it alone.
    std::map<int, int> map{{99, 99}};
    std::string error;
    EXPECT_EQ(TextToMap(c.text, map, error), c.ok);
    if (c.ok)
      EXPECT_EQ(map, c.map);
    else {
      EXPECT_EQ(map, (std::map<int, int>{{99, 99}}));  // untouched
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(MapText, KeyThatJsonCannotHoldFailsToWrite) {
  std::string text = "before", error;
  // The bytes ff and fe never occur in UTF-8, so this key cannot be written as JSON text; the call
  // must report that and leave its output as it was.
  EXPECT_FALSE(MapToText(std::map<std::string, int>{{"\xff\xfe", 1}}, text, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(text, "before");
}

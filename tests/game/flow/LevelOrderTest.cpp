// Which layout is played at which level number, across wins and app restarts, and the one-time grant
// of the starting boosters.
#include <algorithm>
#include <limits>
#include <numeric>
#include <set>
#include <sstream>

#include "tests/game/flow/FlowFixture.hpp"

using namespace flowtest;
using game::GameManager;

namespace {

// Splits the stored text at its commas. std::stoi throws on a piece that doesn't start with a
// number, so this helper suits only text the game wrote itself, not the broken samples fed to
// LoadShuffleState further down.
std::vector<int> StoredPermutation() {
  std::vector<int> out;
  std::stringstream in(eng::Prefs::GetString("ShuffledLevelIndices"));
  std::string piece;
  while (std::getline(in, piece, ',')) out.push_back(std::stoi(piece));
  return out;
}

bool IsPermutationOf1ToN(std::vector<int> v, int n) {
  std::sort(v.begin(), v.end());
  std::vector<int> want(static_cast<size_t>(n));
  std::iota(want.begin(), want.end(), 1);
  return v == want;
}

class LevelOrder : public FlowFixture {
 protected:
  // Wins the level in play the way the level container does, then waits for the next level to start.
  void WinAndContinue() { WinAndClaim(); }
  // The 1-based position of the level in play within the authored order, or 0 if its id isn't
  // there, which no expected layout number equals.
  int LayoutPlaying() const {
    auto ids = AuthoredLevelIds();
    auto it = std::find(ids.begin(), ids.end(), PlayingLevelId());
    return it == ids.end() ? 0 : int(it - ids.begin()) + 1;
  }
};

TEST_F(LevelOrder, FirstLaunchMakesAPermutationAndGrantsTheStartingBoostersOnce) {
  LaunchAndStart();
  int n = gm()->LevelCount();
  ASSERT_EQ(n, int(AuthoredLevelIds().size()));
  EXPECT_TRUE(IsPermutationOf1ToN(StoredPermutation(), n)) << eng::Prefs::GetString("ShuffledLevelIndices");
  // The default of -1 tells a missing key from a stored 0.
  EXPECT_EQ(eng::Prefs::GetInt("ShuffleIndex", -1), 0);
  EXPECT_EQ(eng::Prefs::GetInt("InitialBoostersGiven"), 1);
  EXPECT_EQ(user()->BoosterTimeCount(), 3);
  EXPECT_EQ(user()->BoosterHintCount(), 3);

  // Both counts differ from the granted 3, so a second grant would show in either one, even if it
  // only refilled an empty count.
  user()->SetBoosterCounts(1, 0);
  user()->SaveUserData();
  Restart();
  Run(GameManager::START_DELAY + 0.1f);
  EXPECT_EQ(user()->BoosterTimeCount(), 1) << "granted only once per installation";
  EXPECT_EQ(user()->BoosterHintCount(), 0);
}

TEST_F(LevelOrder, SequentialThenEachLayoutOnceFromTheStoredPermutationAcrossRestarts) {
  LaunchAndStart();
  int n = gm()->LevelCount();
  ASSERT_GE(n, 2);
  EXPECT_EQ(LayoutPlaying(), 1);
  WinAndContinue();
  EXPECT_EQ(user()->CurrentLevel(), 2);
  EXPECT_EQ(LayoutPlaying(), 2);

  // Jumps over the middle levels to the last win that still leads to a sequential layout.
  GoToLevel(n - 1);
  WinAndContinue();
  EXPECT_EQ(LayoutPlaying(), n) << "winning level N - 1 plays layout N";

  // Copied before the replay starts, because the win after the loop replaces the stored text.
  std::vector<int> permutation = StoredPermutation();
  std::vector<int> played;
  // The first pass wins level n, which leads to level n + 1, cursor 1 and the first entry. The
  // last pass leaves the cursor at n, with every entry dealt.
  for (int i = 0; i < n; ++i) {
    WinAndContinue();
    EXPECT_EQ(user()->CurrentLevel(), n + 1 + i);
    EXPECT_EQ(eng::Prefs::GetInt("ShuffleIndex"), i + 1);
    EXPECT_EQ(eng::Prefs::GetInt("LastLevelToLoad"), LayoutPlaying());
    played.push_back(LayoutPlaying());
    // The restart must bring back the layout already dealt, not deal another. The cursor check in
    // the next pass would also show a skipped entry.
    if (i == n / 2) {
      Restart();  // the replay goes on at the stored cursor
      Run(GameManager::START_DELAY + 0.1f);
      EXPECT_EQ(LayoutPlaying(), played.back());
    }
  }
  EXPECT_EQ(played, permutation);
  EXPECT_TRUE(IsPermutationOf1ToN(played, n));

  eng::LogCapture log;
  WinAndContinue();  // the permutation is used up: a new one is made and dealt from
  std::vector<int> next = StoredPermutation();
  EXPECT_TRUE(IsPermutationOf1ToN(next, n));
  // The cursor is 1, not 0, because the first entry of the new permutation has already been dealt.
  EXPECT_EQ(eng::Prefs::GetInt("ShuffleIndex"), 1);
  EXPECT_EQ(LayoutPlaying(), next.front());
  bool logged = false;
  for (const auto& l : log.Lines())
    logged |= l.text == "Completed all levels in current shuffle. Creating new shuffle.";
  EXPECT_TRUE(logged);
}

TEST_F(LevelOrder, LayoutOutOfRangePlaysLayoutOneWithAWarning) {
  for (int stored : {0, 99}) {
    // Stored before the launch, since the value is read while the level starts. The 99 case needs
    // fewer than 99 authored layouts to be out of range.
    eng::Prefs::SetInt("LastLevelToLoad", stored);
    eng::Prefs::Save();
    eng::LogCapture log;
    LaunchAndStart();
    EXPECT_EQ(LayoutPlaying(), 1) << stored;
    EXPECT_EQ(gm()->lastLevelToLoad, 1);
    bool warned = false;
    for (const auto& l : log.Lines())
      warned |=
          l.level == eng::LogLevel::Warning && l.text == eng::Str("Level index ", stored == 0 ? 1 : stored,
                                                                  " out of range, defaulting to level 1");
    // A stored 0 is first replaced by the player's level number, which is in range.
    EXPECT_EQ(warned, stored == 99) << stored;
  }
}

// Empty and non-numeric pieces are skipped, while spaces and signs are accepted. Loading applies
// no range check: -1 is kept, and the cursor stays 1 even when the list comes out empty.
TEST_F(LevelOrder, StoredPermutationTextIsReadPieceByPiece) {
  LaunchAndStart();
  struct Case {
    const char* text;
    std::vector<int> levels;
  } cases[] = {{"3,,x,1", {3, 1}}, {" 2 ,+4,-1", {2, 4, -1}}, {"x,y", {}}, {"5", {5}}};
  for (const Case& c : cases) {
    eng::Prefs::SetString("ShuffledLevelIndices", c.text);
    eng::Prefs::SetInt("ShuffleIndex", 1);
    gm()->LoadShuffleState();
    EXPECT_EQ(gm()->shuffledLevelIndices, c.levels) << c.text;
    EXPECT_EQ(gm()->shuffleIndex, 1) << c.text;
  }
}

TEST_F(LevelOrder, LevelNavigationWrapsAtBothEnds) {
  LaunchAndStart();
  auto* nav = world_->FindObjectOfType<game::LevelNavigationController>();
  ASSERT_NE(nav, nullptr);
  int n = gm()->LevelCount();
  EXPECT_EQ(nav->maxLevel, n);
  struct Case {
    int from;
    bool next;
    int to;
  } cases[] = {{n, true, 1}, {1, false, n}, {2, true, 3}, {3, false, 2}};
  // Each case loads its own starting level, so none depends on where the one before ended. The
  // fixed cases 2 to 3 and 3 to 2 need at least three layouts.
  for (const Case& c : cases) {
    nav->LoadLevel(c.from);
    c.next ? nav->GoToNextLevel() : nav->GoToPreviousLevel();
    EXPECT_EQ(user()->CurrentLevel(), c.to) << c.from;
    EXPECT_EQ(gm()->lastLevelToLoad, c.to);
    EXPECT_EQ(eng::Prefs::GetInt("LastLevelToLoad"), c.to);
    EXPECT_EQ(LayoutPlaying(), c.to);
  }
}

}  // namespace

TEST_F(LevelOrder, TheHighestLevelNumberIsKeptThroughAWin) {
  LaunchAndStart();
  // Adding 1 to this value would overflow a signed int, which is undefined behaviour in C++.
  constexpr int kTop = std::numeric_limits<int>::max();
  GoToLevel(kTop);
  eng::LogCapture log;
  WinAndContinue();
  EXPECT_EQ(user()->CurrentLevel(), kTop) << "the level number stops at the top instead of wrapping";
  EXPECT_EQ(eng::Prefs::GetInt("CurrentLevel"), kTop);
  EXPECT_GE(LayoutPlaying(), 1) << "a replay layout is dealt as for any level past the last layout";
  // The win deals one entry although the level number can't rise, so replay moves on by the cursor
  // and not by the level number.
  EXPECT_EQ(eng::Prefs::GetInt("ShuffleIndex"), 1);
  EXPECT_TRUE(log.Contains("is the highest level number", eng::LogLevel::Warning));
  Restart();
  Run(GameManager::START_DELAY + 0.1f);
  EXPECT_EQ(user()->CurrentLevel(), kTop) << "and kept across a restart";
}

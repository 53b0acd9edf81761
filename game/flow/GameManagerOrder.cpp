// GameManager: which layout is played at which level number, kept across restarts.
#include "engine/core/Log.hpp"
#include "engine/core/Saturate.hpp"
#include "engine/platform/Prefs.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/LevelList.hpp"
#include "game/player/UserManager.hpp"

namespace game {

void GameManager::LoadLevelProgress() {
  if (eng::Prefs::HasKey(LAST_LEVEL_TO_LOAD_KEY)) {
    lastLevelToLoad = eng::Prefs::GetInt(LAST_LEVEL_TO_LOAD_KEY, lastLevelToLoad);
    eng::Log::Info(eng::Str("Loaded lastLevelToLoad: ", lastLevelToLoad));
  }
  if (eng::Prefs::HasKey(TOTAL_LEVELS_COMPLETED_KEY)) {
    totalLevelsCompleted = eng::Prefs::GetInt(TOTAL_LEVELS_COMPLETED_KEY, totalLevelsCompleted);
    eng::Log::Info(eng::Str("Loaded totalLevelsCompleted: ", totalLevelsCompleted));
  }
}

void GameManager::SaveLevelProgress() {
  eng::Prefs::SetInt(LAST_LEVEL_TO_LOAD_KEY, lastLevelToLoad);
  eng::Prefs::SetInt(TOTAL_LEVELS_COMPLETED_KEY, totalLevelsCompleted);
  eng::Prefs::Save();
  eng::Log::Info(eng::Str("Saved level progress: lastLevelToLoad=", lastLevelToLoad,
                          ", totalLevelsCompleted=", totalLevelsCompleted));
}

void GameManager::LoadShuffleState() {
  shuffledLevelIndices.clear();
  std::string stored = eng::Prefs::GetString(SHUFFLED_INDICES_KEY, "");
  if (stored.empty()) {
    ShuffleLevels();
    return;
  }
  shuffledLevelIndices = ParseLevelList(stored);
  shuffleIndex = eng::Prefs::GetInt(SHUFFLE_INDEX_KEY, 0);
  eng::Log::Info(eng::Str("Loaded shuffle state: Index=", shuffleIndex,
                          ", Levels=", JoinLevelList(shuffledLevelIndices, ", ")));
}

void GameManager::SaveShuffleState() {
  eng::Prefs::SetString(SHUFFLED_INDICES_KEY, JoinLevelList(shuffledLevelIndices, ","));
  eng::Prefs::SetInt(SHUFFLE_INDEX_KEY, shuffleIndex);
  eng::Prefs::Save();
  eng::Log::Info(eng::Str("Saved shuffle state: Index=", shuffleIndex,
                          ", Levels=", JoinLevelList(shuffledLevelIndices, ", ")));
}

void GameManager::ShuffleLevels() {
  shuffledLevelIndices = ShuffledLevelList(LevelCount(), world().random());
  shuffleIndex = 0;
  SaveShuffleState();
  eng::Log::Info("Shuffled levels for replay: " + JoinLevelList(shuffledLevelIndices, ", "));
}

int GameManager::DealReplayLayout(int level, int fallback) {
  LoadShuffleState();
  if (shuffledLevelIndices.empty() || shuffleIndex >= static_cast<int>(shuffledLevelIndices.size())) {
    eng::Log::Info("Completed all levels in current shuffle. Creating new shuffle.");
    ShuffleLevels();
    shuffleIndex = 0;
  }
  // A permutation of no layouts (no levels at all) leaves the layout as it was.
  if (shuffledLevelIndices.empty()) return fallback;
  if (shuffleIndex < 0) shuffleIndex = 0;
  int layout = shuffledLevelIndices[static_cast<size_t>(shuffleIndex)];
  eng::Log::Info(eng::Str("Using shuffled level ", layout, " at index ", shuffleIndex, " for level ", level));
  shuffleIndex += 1;
  SaveShuffleState();
  return layout;
}

// Layout k is the k-th file of the order file whatever is broken, so a refused layout is passed over
// where play reaches it: while the level number names the layout (the authored run), the level number
// moves on with it, so "Level k" always shows the k-th file; past the authored run the permutation
// deals its next layout under the same level number; a layout reached otherwise gives way to the next
// one in order. Saved at once; nothing the player won is taken back.
int GameManager::PassRefusedLayouts(int layout) {
  if (levelContainers.IsPlayable(layout)) return layout;
  UserManager* user = UserManager::Instance.Get();
  const int n = LevelCount();
  if (n == 0) return layout;
  // Each layout at most once in the authored run and twice through the permutations.
  for (int tries = 0; tries <= 3 * n && !levelContainers.IsPlayable(layout); ++tries) {
    int level = PlayerLevel();
    eng::Log::Warning(eng::Str("Layout ", layout, " (", levelContainers.File(layout),
                               ") cannot be played; passing it over"));
    if (level == layout && user) {
      int next = eng::SaturatingAdd(level, 1);
      user->SetLevel(next);
      layout = next <= n ? next : DealReplayLayout(next, layout);
    } else if (level > n) {
      layout = DealReplayLayout(level, layout);
    } else {
      layout = layout % n + 1;
    }
  }
  lastLevelToLoad = layout;
  eng::Prefs::Batch batch;  // level number and layout in one transaction
  if (user) user->SaveUserData();
  SaveLevelProgress();
  return layout;
}

void GameManager::ChooseNextLayout() {
  // Everything the win changes (level number, layout, totals, replay order, and whatever the win
  // screen's caller saves inside its own batch) reaches the store in one transaction.
  eng::Prefs::Batch batch;
  UserManager* user = UserManager::Instance.Get();
  int level = PlayerLevel();
  totalLevelsCompleted = eng::SaturatingAdd(totalLevelsCompleted, 1);
  eng::Log::Info(eng::Str("Total levels completed: ", totalLevelsCompleted));
  UpdateCoinDisplay();

  // The level number has no natural end; at the last int it stays there rather than wrapping to a
  // negative number (which would reset the player to level 1).
  int next = eng::SaturatingAdd(level, 1);
  if (next == level)
    eng::Log::Warning(eng::Str("Level ", level, " is the highest level number; it stays at ", level));
  eng::Log::Info(eng::Str("GameClear: Current level ", level, ", Next level would be ", next));
  int layout = next;
  if (next <= LevelCount()) {
    eng::Log::Info(eng::Str("Using sequential level ", layout));
  } else {
    layout = DealReplayLayout(next, layout);
  }
  eng::Log::Info(eng::Str("Setting lastLevelToLoad to ", layout));
  lastLevelToLoad = layout;
  if (user) {
    user->SetLevel(next);
    user->SaveUserData();
  }
  SaveLevelProgress();
}

eng::Routine GameManager::NextLevelRoutine() {
  if (WinScreen* screen = features_.winPopup.Get(); screen && screen->gameObject().activeInHierarchy()) {
    auto hidden = std::make_shared<bool>(false);
    eng::WaitUntil reported = screen->HideAndWait(HIDE_WAIT_LIMIT, hidden);
    co_await reported;
    if (!*hidden) eng::Log::Warning("Next level: the win screen did not report its hide; going on");
  }
  UserManager* user = UserManager::Instance.Get();
  int level = PlayerLevel();
  OnLevelCompleted.Raise(level);
  int next = level >= LevelCount() ? 1 : level + 1;
  if (user) user->SetLevel(next);
  lastLevelToLoad = next;
  {
    eng::Prefs::Batch batch;
    if ((user = UserManager::Instance.Get())) user->SaveUserData();
    SaveLevelProgress();
  }
  StartLevel();
  UpdateTimer(timeLeft);
}

}  // namespace game

// GameManager: which layout is played at which level number, kept across restarts.
#include <cerrno>
#include <cstdlib>

#include "engine/core/Log.hpp"
#include "engine/core/Saturate.hpp"
#include "engine/platform/Prefs.hpp"
#include "game/flow/GameManager.hpp"
#include "game/player/UserManager.hpp"
#include "game/scene/Features.hpp"

namespace game {

namespace {
// A decimal integer with surrounding blanks and a sign allowed; false for anything else.
bool ParseInt(const std::string& piece, int& out) {
  size_t begin = piece.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return false;
  size_t end = piece.find_last_not_of(" \t\r\n");
  std::string core = piece.substr(begin, end - begin + 1);
  errno = 0;
  char* stop = nullptr;
  long value = std::strtol(core.c_str(), &stop, 10);
  if (stop == core.c_str() || *stop != '\0' || errno == ERANGE) return false;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return false;
  // strtol also skips leading blanks inside; the trimmed text must start with a sign or a digit.
  char first = core[0];
  if (first != '+' && first != '-' && (first < '0' || first > '9')) return false;
  out = static_cast<int>(value);
  return true;
}
}  // namespace

std::string GameManager::JoinLevels(const std::vector<int>& levels, const char* separator) {
  std::string out;
  for (size_t i = 0; i < levels.size(); ++i) {
    if (i) out += separator;
    out += std::to_string(levels[i]);
  }
  return out;
}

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
  size_t start = 0;
  for (;;) {
    size_t comma = stored.find(',', start);
    std::string piece = stored.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    int value = 0;
    if (ParseInt(piece, value)) shuffledLevelIndices.push_back(value);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  shuffleIndex = eng::Prefs::GetInt(SHUFFLE_INDEX_KEY, 0);
  eng::Log::Info(eng::Str("Loaded shuffle state: Index=", shuffleIndex,
                          ", Levels=", JoinLevels(shuffledLevelIndices, ", ")));
}

void GameManager::SaveShuffleState() {
  eng::Prefs::SetString(SHUFFLED_INDICES_KEY, JoinLevels(shuffledLevelIndices, ","));
  eng::Prefs::SetInt(SHUFFLE_INDEX_KEY, shuffleIndex);
  eng::Prefs::Save();
  eng::Log::Info(eng::Str("Saved shuffle state: Index=", shuffleIndex,
                          ", Levels=", JoinLevels(shuffledLevelIndices, ", ")));
}

void GameManager::ShuffleLevels() {
  int n = LevelCount();
  shuffledLevelIndices.clear();
  for (int i = 1; i <= n; ++i) shuffledLevelIndices.push_back(i);
  for (int i = 0; i < n; ++i) {
    int j = world().random().Range(i, n);
    std::swap(shuffledLevelIndices[static_cast<size_t>(i)], shuffledLevelIndices[static_cast<size_t>(j)]);
  }
  shuffleIndex = 0;
  SaveShuffleState();
  eng::Log::Info("Shuffled levels for replay: " + JoinLevels(shuffledLevelIndices, ", "));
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
    LoadShuffleState();
    if (shuffledLevelIndices.empty() || shuffleIndex >= static_cast<int>(shuffledLevelIndices.size())) {
      eng::Log::Info("Completed all levels in current shuffle. Creating new shuffle.");
      ShuffleLevels();
      shuffleIndex = 0;
    }
    // A permutation of no layouts (no levels at all) leaves the layout as it was.
    if (!shuffledLevelIndices.empty()) {
      if (shuffleIndex < 0) shuffleIndex = 0;
      layout = shuffledLevelIndices[static_cast<size_t>(shuffleIndex)];
      eng::Log::Info(
          eng::Str("Using shuffled level ", layout, " at index ", shuffleIndex, " for level ", next));
      shuffleIndex += 1;
      SaveShuffleState();
    }
  }
  eng::Log::Info(eng::Str("Setting lastLevelToLoad to ", layout));
  lastLevelToLoad = layout;
  if (user) {
    user->SetLevel(next);
    user->SaveUserData();
  }
  SaveLevelProgress();
}

void GameManager::RequestNextLevelFromPopup() { StartRoutine(NextLevelRoutine()); }

eng::Routine GameManager::NextLevelRoutine() {
  eng::Ref<WinScreen> screen = features_->winPopup;
  if (screen && screen->gameObject().activeInHierarchy()) {
    // The wait ends when the hide animation reports back, and also when the screen is destroyed or
    // switched off, or its animation was killed and never reports (after HIDE_WAIT_LIMIT real seconds).
    auto hidden = std::make_shared<bool>(false);
    screen->Hide([hidden] { *hidden = true; });
    double giveUpAt = world().time().unscaledTime + HIDE_WAIT_LIMIT;
    eng::World* w = &world();
    eng::WaitUntil reported{[hidden, screen, giveUpAt, w] {
      return *hidden || !screen || !screen->gameObject().activeInHierarchy() ||
             w->time().unscaledTime >= giveUpAt;
    }};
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

/*
 * Keeps the player's record in memory and mirrors it in the preference store. Setters change a
 * field, clamping numbers to their range, and call MarkDirty; Update then saves once changes have
 * paused for SAVE_DELAY, while pause and focus loss save at once and the return from them loads
 * again. LoadStored accepts only a record of the current version and mends values out of range.
 * Balance changes raise OnCoinsChanged, and coinsInFlight_ lowers only what the counter shows, not
 * the saved balance.
 */
#include "game/player/UserManager.hpp"

#include <algorithm>
#include <exception>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Saturate.hpp"
#include "engine/core/SceneService.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/Clock.hpp"
#include "engine/platform/Prefs.hpp"
#include "game/player/Serialization.hpp"

namespace game {

using eng::Log;
using eng::Prefs;
using eng::Str;

namespace {

// A stored map of counts (by booster name, by level): none when the store holds no text for `key`; an
// empty map, with an error naming `name`, when the text cannot be read; otherwise the counts, a negative
// one mended to 0 with a warning ("Fixed negative " `negative` and the entry's key).
template <class Key>
std::optional<std::map<Key, int>> LoadCounts(const char* key, const char* name, const char* negative) {
  const std::string text = Prefs::GetString(key, "");
  if (text.empty()) return std::nullopt;
  std::map<Key, int> counts;
  std::string error;
  if (!TextToMap(text, counts, error)) {
    Log::Error(Str("Failed to load ", name, ", using defaults: ", error));
    return std::map<Key, int>();
  }
  for (auto& [entry, count] : counts) {
    if (count >= 0) continue;
    Log::Warning(Str("Fixed negative ", negative, entry));
    count = 0;
  }
  return counts;
}

}  // namespace

eng::Ref<UserManager> UserManager::Instance;
eng::OwnedEvent<UserManager, int> UserManager::OnCoinsChanged;

UserManager::UserManager() {
  BoosterTimeCount = 3;
  BoosterHintCount = 3;
}

void UserManager::Awake() {
  // Registered before loading, because the load raises OnCoinsChanged and a listener that goes
  // through Instance must find this object.
  eng::RegisterInstance(Instance, this, eng::InstanceStyle::Latest);
  LoadUserData();
}

void UserManager::Update() {
  if (!_isDirty) return;
  // MarkDirty sets the timer back to 0, so a change every second keeps putting the save off; a
  // burst of changes ends in one write.
  _saveDelayTimer += world().time().deltaTime;
  if (_saveDelayTimer >= SAVE_DELAY) SaveNowAndClean();
}

void UserManager::OnApplicationPause(bool paused) {
  if (paused)
    SaveNowAndClean();
  else
    LoadUserData();
}

void UserManager::OnApplicationFocus(bool focused) {
  if (!focused)
    SaveNowAndClean();
  else
    LoadUserData();
}

void UserManager::MarkDirty() {
  _isDirty = true;
  _saveDelayTimer = 0;
}

void UserManager::SaveNowAndClean() {
  SaveUserData();
  _isDirty = false;
  _saveDelayTimer = 0;
}

void UserManager::ForceSave() { SaveNowAndClean(); }

void UserManager::RefreshCoinDisplay() { OnCoinsChanged.Raise(Coin()); }

// ---------------------------------------------------------------- loading

void UserManager::LoadUserData() {
  try {
    LoadStored();
  } catch (const std::exception& e) {
    Log::Error(Str("Failed to load user data, using defaults: ", e.what()));
    // The exception may have come halfway through the fields, so the whole record is reset rather
    // than left partly stored and partly old.
    ResetToDefaults();
  }
}

void UserManager::LoadStored() {
  if (!Prefs::HasKey(KEY_SAVE_VERSION)) {
    Log::Info("No save data found, using defaults");
    ResetToDefaults();
    return;
  }
  const int version = Prefs::GetInt(KEY_SAVE_VERSION, 0);
  if (version != SAVE_VERSION) {
    Log::Warning(
        Str("Save version mismatch: Found ", version, ", expected ", SAVE_VERSION, ". Using defaults."));
    // Only memory is reset: the other version's record stays in the store until the next save
    // overwrites it.
    ResetToDefaults();
    return;
  }

  // A level below 1 or coins below 0 cannot come from play: the level follows the levels won (kept
  // by the level order), the coins start from 0 again.
  // A number too wide for the game (another build's store) is clamped rather than lost.
  auto clampedWide = [](const char* key, const char* what, int fallback) {
    const std::optional<long long> wide = Prefs::StoredWideInt(key);
    if (!wide) return Prefs::GetInt(key, fallback);
    // 3000000000 reads as 2147483647 and -3000000000 as -2147483648; the low clamp then falls into
    // the branches below that mend a negative level or balance.
    const int clamped = *wide > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    Log::Warning(Str("Stored ", what, " ", *wide, " is beyond what the game counts: read as ", clamped));
    return clamped;
  };
  const int storedLevel = clampedWide(KEY_CURRENT_LEVEL, "level", 1);
  CurrentLevel = storedLevel;
  // Writes the clamped top value back so that the next load finds an int and does not warn again;
  // a bottom clamp is written back by the branch below.
  if (storedLevel == std::numeric_limits<int>::max()) Prefs::SetInt(KEY_CURRENT_LEVEL, storedLevel);
  if (storedLevel < 1) {
    const int won = Prefs::GetInt(KEY_LEVELS_COMPLETED, 0);
    // With 7 levels won the player resumes at level 8. A missing count gives 1, a count of -4
    // gives max(1, -3) = 1, and a count at the int maximum stays there instead of wrapping.
    CurrentLevel = std::max(1, eng::SaturatingAdd(won, 1));
    Log::Warning(Str("Stored level ", storedLevel, " is below 1: playing level ", CurrentLevel(), " (",
                     std::max(0, won), " levels completed)"));
    Prefs::SetInt(KEY_CURRENT_LEVEL, CurrentLevel);  // mended in the store too: warned once, saved next
  }
  const int storedCoins = clampedWide(KEY_COIN, "coins", 0);
  Coin = std::max(0, storedCoins);
  if (storedCoins == std::numeric_limits<int>::max()) Prefs::SetInt(KEY_COIN, storedCoins);
  if (storedCoins < 0) {
    Log::Warning(Str("Stored coins ", storedCoins, " are below 0: starting from 0"));
    Prefs::SetInt(KEY_COIN, 0);
  }
  // A switch is on only when stored as exactly 1.
  SoundOn = Prefs::GetInt(KEY_SOUND, 1) == 1;
  BgmOn = Prefs::GetInt(KEY_MUSIC, 1) == 1;
  VibrateOn = Prefs::GetInt(KEY_VIBRATE, 1) == 1;

  // An empty map text keeps the map in memory; a broken one costs only that map.
  if (auto boosters = LoadCounts<std::string>(KEY_BOOSTERS, "Boosters", "booster count for "))
    Boosters = std::move(*boosters);
  if (auto attempts = LoadCounts<int>(KEY_LEVEL_ATTEMPTS, "LevelAttempts", "attempt count for level "))
    LevelAttempts = std::move(*attempts);

  BoosterTimeCount = std::max(0, Prefs::GetInt(KEY_BOOSTER_TIME_COUNT, 3));
  BoosterHintCount = std::max(0, Prefs::GetInt(KEY_BOOSTER_HINT_COUNT, 3));

  Log::Info("Game progress loaded successfully");
  // Raised last so that listeners see the complete record; on the early returns ResetToDefaults
  // has already raised it.
  RefreshCoinDisplay();
}

// ---------------------------------------------------------------- saving

void UserManager::SaveUserData() {
  try {
    Prefs::SetInt(KEY_SAVE_VERSION, SAVE_VERSION);
    Prefs::SetInt(KEY_CURRENT_LEVEL, CurrentLevel);
    Prefs::SetInt(KEY_COIN, Coin);
    Prefs::SetInt(KEY_SOUND, SoundOn ? 1 : 0);
    Prefs::SetInt(KEY_MUSIC, BgmOn ? 1 : 0);
    Prefs::SetInt(KEY_VIBRATE, VibrateOn ? 1 : 0);

    std::string text;
    std::string error;
    // A map that cannot be written as JSON is skipped with an error: its earlier text stays in the
    // store and the other fields are still saved.
    if (MapToText(Boosters(), text, error))
      Prefs::SetString(KEY_BOOSTERS, text);
    else
      Log::Error(Str("Failed to save Boosters: ", error));
    if (MapToText(LevelAttempts(), text, error))
      Prefs::SetString(KEY_LEVEL_ATTEMPTS, text);
    else
      Log::Error(Str("Failed to save LevelAttempts: ", error));

    Prefs::SetInt(KEY_BOOSTER_TIME_COUNT, BoosterTimeCount);
    Prefs::SetInt(KEY_BOOSTER_HINT_COUNT, BoosterHintCount);
    Prefs::SetString(KEY_LAST_SAVE_TIME, eng::Clock::Now().ToRegionalString());

    // A failing store fails every save until it works again: said once per stretch.
    static bool failureLogged = false;
    if (!Prefs::Save()) {
      if (!failureLogged) Log::Error("Failed to save user data: the preference store could not be written");
      failureLogged = true;
      return;
    }
    if (!Prefs::InBatch()) failureLogged = false;  // inside a batch the write is still to come
    Log::Info("Game progress saved successfully");
  } catch (const std::exception& e) {
    Log::Error(Str("Failed to save user data: ", e.what()));
  }
}

// ---------------------------------------------------------------- changes

void UserManager::SetLevel(int level) {
  if (level <= 0) {
    Log::Warning(Str("Attempted to set invalid level: ", level, ". Setting to level 1."));
    level = 1;
  }
  MarkDirty();
  CurrentLevel = level;
}

void UserManager::AddCoin(int amount) {
  // Summed wide so a huge amount cannot wrap round.
  const long long sum = static_cast<long long>(Coin()) + amount;
  // 100 coins with an amount of -250 gives 0, not a refusal, so whether the player can afford a
  // price must be checked before the call. A balance at the int maximum stays there.
  Coin = static_cast<int>(std::clamp<long long>(sum, 0, std::numeric_limits<int>::max()));
  MarkDirty();
  RefreshCoinDisplay();
}

// Raises no event itself. Called before AddCoin, it keeps the counter still: with 500 coins,
// holding 50 and then adding 50 shows 550 - 50 = 500. Called after, it would come too late for
// AddCoin's event, which would show 550.
void UserManager::HoldCoinsForFlight(int coins) {
  coinsInFlight_ = std::max(0, coinsInFlight_ + std::max(0, coins));
}

void UserManager::LandCoins(int coins) {
  // Landing more than is held stops at 0: 60 landed of 50 held leaves none. The balance itself
  // does not change, so the record is not marked dirty.
  coinsInFlight_ = std::max(0, coinsInFlight_ - std::max(0, coins));
  RefreshCoinDisplay();
}

// Coins spent during a flight can leave the balance below the held amount: 20 less 50 in flight
// shows 0.
int UserManager::DisplayedCoins() const { return std::max(0, Coin() - coinsInFlight_); }

void UserManager::SetCoin(int coin) {
  Coin = std::max(0, coin);
  MarkDirty();
  RefreshCoinDisplay();
}

void UserManager::SetBooster(const std::string& boosterName, int count) {
  if (boosterName.empty()) {
    Log::Error("Attempted to set booster with null or empty name");
    return;
  }
  Boosters.Mutable()[boosterName] = std::max(0, count);
  MarkDirty();
}

void UserManager::SetSound(bool on) {
  SoundOn = on;
  MarkDirty();
}

void UserManager::SetBgm(bool on) {
  BgmOn = on;
  MarkDirty();
}

void UserManager::SetVibrate(bool on) {
  VibrateOn = on;
  MarkDirty();
}

void UserManager::UseTimeBooster() {
  // An empty stock is left alone and the caller is not told, so CanUseTimeBooster has to be asked
  // first.
  if (BoosterTimeCount() <= 0) return;
  BoosterTimeCount = BoosterTimeCount() - 1;
  MarkDirty();
}

void UserManager::UseHintBooster() {
  if (BoosterHintCount() <= 0) return;
  BoosterHintCount = BoosterHintCount() - 1;
  MarkDirty();
}

void UserManager::SetBoosterCounts(int timeCount, int hintCount) {
  BoosterTimeCount = std::max(0, timeCount);
  BoosterHintCount = std::max(0, hintCount);
  MarkDirty();
}

void UserManager::GrantStartingBoosters(const char* givenKey) {
  if (eng::Prefs::GetInt(givenKey, 0) != 0) return;
  eng::Prefs::Batch batch;  // the grant and its mark in one transaction
  // Replaces the stocks rather than adding to them: 5 becomes 3. This changes memory only, so
  // SaveUserData has to run before the batch closes, or the mark could be stored without the
  // boosters.
  SetBoosterCounts(3, 3);
  eng::Prefs::SetInt(givenKey, 1);
  eng::Prefs::Save();
  SaveUserData();
  eng::Log::Info("Starting boosters granted: 3 time, 3 hint");
}

int UserManager::GetLevelAttempts(int level) const {
  const auto it = LevelAttempts->find(level);
  return it == LevelAttempts->end() ? 0 : it->second;
}

void UserManager::SetLevelAttempts(int level, int attempts) {
  if (attempts < 0) {
    Log::Warning(Str("Attempted to set negative level attempts (", attempts, ") for level ", level,
                     ". Setting to 0 instead."));
    attempts = 0;
  }
  LevelAttempts.Mutable()[level] = attempts;
  MarkDirty();
}

void UserManager::IncrementLevelAttempts(int level) {
  // Going through SetLevelAttempts marks the record dirty. Saturating keeps a count at the int
  // maximum from wrapping to a negative, which would be set to 0 there.
  SetLevelAttempts(level, eng::SaturatingAdd(GetLevelAttempts(level), 1));
}

void UserManager::ResetToDefaults() {
  SoundOn = true;
  BgmOn = true;
  VibrateOn = true;
  CurrentLevel = 1;
  Coin = 0;
  Boosters = std::map<std::string, int>();
  LevelAttempts = std::map<int, int>();
  BoosterTimeCount = 3;
  BoosterHintCount = 3;
  RefreshCoinDisplay();
}

void UserManager::DeleteAllSaveData() {
  // With the version key gone, the next load takes the defaults. The count of won levels is not in
  // this list because it belongs to the level order.
  for (const char* key :
       {KEY_SAVE_VERSION, KEY_CURRENT_LEVEL, KEY_COIN, KEY_SOUND, KEY_MUSIC, KEY_VIBRATE, KEY_BOOSTERS,
        KEY_LEVEL_ATTEMPTS, KEY_BOOSTER_TIME_COUNT, KEY_BOOSTER_HINT_COUNT, KEY_LAST_SAVE_TIME})
    Prefs::DeleteKey(key);
  Prefs::Save();
  ResetToDefaults();
  Log::Info("All save data deleted successfully");
}

int PlayerLevel() {
  UserManager* user = UserManager::Instance.Get();
  return user ? user->CurrentLevel() : 1;
}

}  // namespace game

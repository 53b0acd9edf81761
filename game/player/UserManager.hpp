#pragma once
// The player's persistent record: level number, coins, the sound / music / vibration switches, the two
// booster stocks, named counters and attempts per level. Lives in the game scene (a fresh instance per
// load of "Game") and is mirrored in the preference store. Ordinary changes are written 2 s of game
// time after the last one; level starts, wins, booster uses, settings changes, pause and focus loss
// write at once. Main thread only; nothing throws to a caller.
#include <map>
#include <ostream>
#include <string>
#include <utility>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Object.hpp"
#include "game/data/StatePart.hpp"

namespace game {

// A value anyone may read but only Owner may change: reads as `x.Coin`, `x.Coin()` or `x.Boosters->`.
template <class T, class Owner>
class ReadOnly {
 public:
  const T& operator()() const { return value_; }
  operator const T&() const { return value_; }  // NOLINT: reads like the plain value
  const T* operator->() const { return &value_; }

 private:
  friend Owner;
  ReadOnly() = default;
  ReadOnly& operator=(const ReadOnly&) = default;
  ReadOnly& operator=(T v) {
    value_ = std::move(v);
    return *this;
  }
  T& Mutable() { return value_; }
  T value_{};
};

template <class T, class Owner>
std::ostream& operator<<(std::ostream& os, const ReadOnly<T, Owner>& r) {
  return os << r();
}

class UserManager : public eng::Component {
 public:
  // The most recently created store; empty once its object is gone.
  static eng::Ref<UserManager> Instance;
  // The balance changed (or must be shown again, when a coin flight lands); carries the balance. The
  // level controller listens and refreshes the HUD's counter.
  static eng::OwnedEvent<UserManager, int> OnCoinsChanged;

  static constexpr int SAVE_VERSION = 1;
  static constexpr float SAVE_DELAY = 2.0f;  // seconds of game time after the last change

  // Preference keys of the record.
  static constexpr const char* KEY_SAVE_VERSION = "SaveVersion";
  static constexpr const char* KEY_CURRENT_LEVEL = "CurrentLevel";
  static constexpr const char* KEY_COIN = "Coin";
  static constexpr const char* KEY_SOUND = "isSound";
  static constexpr const char* KEY_MUSIC = "isMusic";
  static constexpr const char* KEY_VIBRATE = "VibrateOn";
  static constexpr const char* KEY_BOOSTERS = "Boosters";
  static constexpr const char* KEY_LEVEL_ATTEMPTS = "LevelAttempts";
  static constexpr const char* KEY_BOOSTER_TIME_COUNT = "BoosterTimeCount";
  static constexpr const char* KEY_BOOSTER_HINT_COUNT = "BoosterHintCount";
  static constexpr const char* KEY_LAST_SAVE_TIME = "LastSaveTime";
  // The level order's count of won levels, read to mend a stored level below 1.
  static constexpr const char* KEY_LEVELS_COMPLETED = "TotalLevelsCompleted";

  // The player's level number (the HUD's "Level {0}"); at least 1 when set through SetLevel.
  ReadOnly<int, UserManager> CurrentLevel;
  ReadOnly<int, UserManager> Coin;                             // never below 0
  ReadOnly<std::map<std::string, int>, UserManager> Boosters;  // named counters, never below 0
  ReadOnly<bool, UserManager> SoundOn;
  ReadOnly<bool, UserManager> BgmOn;
  ReadOnly<bool, UserManager> VibrateOn;
  // Starts per level number the caller passes; never below 0.
  ReadOnly<std::map<int, int>, UserManager> LevelAttempts;
  ReadOnly<int, UserManager> BoosterTimeCount;  // free time-booster uses left
  ReadOnly<int, UserManager> BoosterHintCount;  // free hint-booster uses left

  UserManager();

  // Replaces the record with the stored one (defaults when none or another format version). Never
  // marks the record dirty.
  void LoadUserData();
  // Writes the whole record and flushes the store; a pending delayed save still follows.
  void SaveUserData();
  // Writes now and clears the pending delayed save.
  void ForceSave();

  void SetLevel(int level);
  // Adds (or, negative, spends) coins; the balance stops at 0. Refreshes the coin counter.
  void AddCoin(int amount);
  void SetCoin(int coin);
  // Coins paid (and saved) whose coins are still flying to the counter: the counter shows the balance
  // without them and counts up as each coin lands (LandCoins). Nothing of it is saved.
  void HoldCoinsForFlight(int coins);
  // Part of the held coins has landed: the counter shows them now.
  void LandCoins(int coins);
  int CoinsInFlight() const { return coinsInFlight_; }
  // What the counter shows: the balance less the coins still in flight.
  int DisplayedCoins() const;
  void SetBooster(const std::string& boosterName, int count);
  void SetSound(bool on);
  void SetBgm(bool on);
  void SetVibrate(bool on);
  bool CanUseTimeBooster() const { return BoosterTimeCount() > 0; }
  bool CanUseHintBooster() const { return BoosterHintCount() > 0; }
  void UseTimeBooster();
  void UseHintBooster();
  void SetBoosterCounts(int timeCount, int hintCount);
  // Once per install: 3 time and 3 hint boosters, saved in one transaction with `givenKey` set to 1 in the
  // store (nothing when it is already 1).
  void GrantStartingBoosters(const char* givenKey);
  int GetLevelAttempts(int level) const;
  void SetLevelAttempts(int level, int attempts);
  void IncrementLevelAttempts(int level);
  // Defaults in memory only (not dirty, not written); refreshes the coin counter.
  void ResetToDefaults();
  // Deletes this record's keys from the store (others' keys stay), flushes, resets to defaults.
  void DeleteAllSaveData();

  // Registers as Instance, then loads.
  void Awake() override;
  // The delayed save: counts scaled time while dirty.
  void Update() override;
  // Raises OnCoinsChanged with the balance: every change of it does, and so does a coin flight landing.
  void RefreshCoinDisplay();
  // Paused: save at once; resumed: load again.
  void OnApplicationPause(bool paused) override;
  // Focus lost: save at once; regained: load again.
  void OnApplicationFocus(bool focused) override;

 private:
  void MarkDirty();
  void SaveNowAndClean();
  void LoadStored();

  bool _isDirty = false;
  float _saveDelayTimer = 0;  // game seconds since the last change while dirty
  int coinsInFlight_ = 0;
};

// The player's level number: CurrentLevel of the live store, 1 when there is none.
int PlayerLevel();

// The runner's state: "level", "coins", "boosters" and the floating "coinLabels".
void DescribePlayerState(const StateContext& context, nlohmann::json& state);

}  // namespace game

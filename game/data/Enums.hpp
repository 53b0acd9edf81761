#pragma once
// The board's shared enumerations. The numbers are fixed: emotions index a person's emoji sprites and
// the wish rules compare against the wish numbers. Components expose them as Requirement::WishType and
// EmotionState.
#include <string>
#include <string_view>

namespace game {

enum class EmotionState : int { Neutral = 0, Happy = 1, Angry = 2 };

enum class WishType : int { Alone = 0, NextTo = 1, NotNextTo = 2, Special = 3, NextToAll = 4 };

// What a booster or a payment spends: shown by the resource-use effect.
enum class ResourceType : int { Coin = 0, Time = 1, Hint = 2 };

// The names used in level files ("Neutral", "NextToAll", ...); "?" for a value outside the enumeration.
inline const char* EmotionStateName(EmotionState e) {
  switch (e) {
    case EmotionState::Neutral:
      return "Neutral";
    case EmotionState::Happy:
      return "Happy";
    case EmotionState::Angry:
      return "Angry";
  }
  return "?";
}

inline const char* WishTypeName(WishType w) {
  switch (w) {
    case WishType::Alone:
      return "Alone";
    case WishType::NextTo:
      return "NextTo";
    case WishType::NotNextTo:
      return "NotNextTo";
    case WishType::Special:
      return "Special";
    case WishType::NextToAll:
      return "NextToAll";
  }
  return "?";
}

// Exact, case-sensitive names; false leaves `out` untouched.
inline bool ParseEmotionState(std::string_view name, EmotionState& out) {
  for (EmotionState e : {EmotionState::Neutral, EmotionState::Happy, EmotionState::Angry}) {
    if (name == EmotionStateName(e)) {
      out = e;
      return true;
    }
  }
  return false;
}

inline bool ParseWishType(std::string_view name, WishType& out) {
  for (WishType w :
       {WishType::Alone, WishType::NextTo, WishType::NotNextTo, WishType::Special, WishType::NextToAll}) {
    if (name == WishTypeName(w)) {
      out = w;
      return true;
    }
  }
  return false;
}

}  // namespace game

#pragma once
// Integer arithmetic that stops at the ends of int instead of wrapping round: counters of the
// player's progress (level number, coins, attempts) grow without a natural bound.
#include <algorithm>
#include <climits>

namespace eng {

// a + b, held at INT_MIN or INT_MAX.
[[nodiscard]] constexpr int SaturatingAdd(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

}  // namespace eng

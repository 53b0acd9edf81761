#pragma once
// The stored text of a list of layout numbers, as the replay order keeps it: "3,1,2", and the shuffle
// that makes a replay order.
#include <string>
#include <vector>

#include "engine/core/Random.hpp"

namespace game {

// 1..n in an order drawn from `random` (each order equally likely; one Range draw per position).
std::vector<int> ShuffledLevelList(int n, eng::Random& random);

// The numbers of a comma-separated list in order. A piece that is not a whole decimal int (blanks around
// it and a sign allowed) is left out.
std::vector<int> ParseLevelList(const std::string& text);
// The numbers joined with `separator`: "3,1,2" for the store, "3, 1, 2" for the log.
std::string JoinLevelList(const std::vector<int>& levels, const char* separator);

}  // namespace game
